#include "tools/cargen/generator/BucketMesh.h"

using Platform::Vec3;

CarMesh BucketMesh::Build(const CarDescription& _car) {
    const CarDescription::Bucket& bucket = _car.bucket;
    CarMesh mesh("Bucket", {"Paint"});
    const float wall = 0.05f;
    const float x = 0.5f * bucket.width, z = bucket.length, y = bucket.height;
    mesh.Box(0, Vec3{-x, 0.0f, 0.0f}, Vec3{x, wall, z});
    mesh.Box(0, Vec3{-x, wall, 0.0f}, Vec3{-x + wall, y, z});
    mesh.Box(0, Vec3{x - wall, wall, 0.0f}, Vec3{x, y, z});
    mesh.Box(0, Vec3{-x + wall, wall, z - wall}, Vec3{x - wall, y, z});
    // The tailgate is lower, so the load slides out when the bucket tips back.
    mesh.Box(0, Vec3{-x + wall, wall, 0.0f}, Vec3{x - wall, 0.6f * y, wall});
    return mesh;
}
