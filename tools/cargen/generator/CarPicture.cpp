/*
 * Renders a generated car into a fixed-size picture with the software raster. Build measures a box
 * around the body mesh, aims the raster's camera at it, then sends the body, the wheels and, if
 * there is one, the bucket through Draw, which places a mesh and hands its triangles to the raster
 * one by one. All the drawing gathers in that one raster, so it must be framed before the first
 * Draw and read out after the last.
 */
#include "tools/cargen/generator/CarPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/Quat.h"
#include "tools/cargen/generator/CarGenerator.h"
#include "tools/cargen/generator/CarLooks.h"
#include "tools/raster/Raster.h"

using Platform::Vec3;

namespace {

Platform::Color ColorOf(const CarLook& _look) { return {_look.red, _look.green, _look.blue, 1.0f}; }

// Draws _mesh turned by _rotation and moved to _offset; `_own` replaces the table's look of its slot.
void Draw(Raster& _raster, const CarMesh& _mesh, Platform::Quat _rotation, Vec3 _offset, const CarLook& _own) {
    // The look is chosen by slot name, so two sub-meshes that share the name in `_own` both take
    // its colour.
    for (const CarMesh::SubMesh& subMesh : _mesh.subMeshes) {
        const Platform::Color colour = ColorOf(subMesh.name == _own.slot ? _own : CarLook::Of(subMesh.name));
        // Turned first, then moved: a wheel spins about its own centre and not about the car's
        // origin.
        const auto at = [&](int32_t _index) { return _rotation * _mesh.positions[static_cast<std::size_t>(_index)] + _offset; };
        for (std::size_t i = 0; i + 2 < subMesh.triangles.size(); i += 3)
            _raster.Triangle(at(subMesh.triangles[i]), at(subMesh.triangles[i + 1]), at(subMesh.triangles[i + 2]), colour);
    }
}

} // namespace

Platform::Image CarPicture::Build(const GeneratedCar& _car) {
    const CarDescription& car = _car.description;
    // Seeded inside out, low at the largest float and high at its negative, so the first position
    // replaces both.
    Vec3 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec3 high{-low.x, -low.y, -low.z};
    for (const Vec3& p : _car.bodyMesh.positions) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // The box is measured from the body alone, whose lowest point may be above y = 0.
    low.y = std::min(low.y, 0.0f); // the wheels reach the ground

    Raster::Look look;
    look.clear = true;
    look.sunDirection = {0.45f, -1.0f, -0.4f};
    Raster raster(Width, Height, look);
    // A wide picture of a long box: framed a fifth tighter than the box's sphere.
    const Vec3 centre = (low + high) * 0.5f;
    // Both corners move towards the centre: a box from -2 to 2 along an axis is framed as -1.6 to
    // 1.6.
    raster.Frame(centre + (low - centre) * 0.8f, centre + (high - centre) * 0.8f, {-1.0f, 0.42f, 1.1f}, 24.0f);

    const Platform::Quat none = Platform::Quat::Identity();
    Draw(raster, _car.bodyMesh, none, {0.0f, 0.0f, 0.0f}, CarLook::Recoloured("Paint", car.paint));
    // The first wheel set gives the rim colour; a car that lists no sets gets a plain grey.
    const CarLook rim = CarLook::Recoloured("Rim", car.wheelSets.empty() ? std::array<float, 3>{0.62f, 0.64f, 0.66f}
                                                                         : car.wheelSets.front().rim);
    for (const CarLayout::Wheel& wheel : _car.wheels)
        Draw(raster, _car.wheelMesh, Platform::Quat::Euler(0.0f, wheel.yaw, 0.0f), wheel.position, rim);
    // A bucket length of 0 means the car has none, the same test as in the car's template.
    if (car.bucket.length > 0.0f)
        Draw(raster, _car.bucketMesh, none, car.BucketHinge(), CarLook::Recoloured("Paint", car.bucket.colour));
    return raster.Picture();
}
