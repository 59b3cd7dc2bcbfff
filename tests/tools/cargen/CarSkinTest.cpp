/*
 * Builds a car with Zizi() and checks that the engine can skin its two render meshes, body and
 * wheel, onto their trusses. Each pass turns the generated mesh into a Platform::Mesh, uploads it
 * with its truss, binds a skin to the pair and reads back bone and vertex data. The skin then goes
 * into a world without gravity, which is stepped once, and the computed positions are compared
 * with the generated ones. A log capture spans the whole pass, so a message from any engine call
 * in it fails the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "CarFixture.h"
#include "platform/base/Log.h"
#include "platform/base/Mesh.h"
#include "runtime/native/KvNative.h"

using Platform::Vec3;
using namespace CargenTest;

namespace {

// The render mesh the OBJ file becomes: its vertices and one sub-mesh per slot.
Platform::Mesh RenderMesh(const CarMesh& _mesh) {
    Platform::Mesh mesh(_mesh.name);
    EXPECT_TRUE(mesh.SetVertices(_mesh.positions));
    EXPECT_TRUE(mesh.SetNormals(_mesh.normals));
    EXPECT_TRUE(mesh.SetUVs(0, _mesh.uvs));
    // The count is set before the loop so that each index i handed to SetTriangles names an
    // existing sub-mesh.
    mesh.setSubMeshCount(static_cast<int>(_mesh.subMeshes.size()));
    for (std::size_t i = 0; i < _mesh.subMeshes.size(); ++i) {
        const std::vector<uint32_t> triangles(_mesh.subMeshes[i].triangles.begin(), _mesh.subMeshes[i].triangles.end());
        EXPECT_TRUE(mesh.SetTriangles(triangles, static_cast<int>(i)));
    }
    return mesh;
}

} // namespace

// The engine binds the meshes to their trusses as the soft-body component
// will: every surface face a bone, every vertex weighted, and at rest the
// skinned vertices land where the mesh has them.
TEST(CarSkin, BothMeshesBindToTheirTrussesAndSkinToThemselvesAtRest) {
    const GeneratedCar& car = Zizi();
    const std::pair<const CarMesh*, const KvTruss*> pairs[] = {{&car.bodyMesh, car.body.get()},
                                                               {&car.wheelMesh, car.wheel.get()}};
    for (const auto& [carMesh, truss] : pairs) {
        // Opened before the first engine call of the pass, so that the check for an empty log
        // further down covers upload, binding and skinning alike.
        Platform::LogCapture log;
        const Platform::Mesh mesh = RenderMesh(*carMesh);
        const int32_t meshID = KvNative::CreateMesh(mesh);
        const int32_t trussID = KvNative::CreateTruss(truss);
        const int32_t skin = KvNative::CreateSkin();
        KvNative::SkinSetup(skin, trussID, meshID, true);

        int32_t bones = 0, vertices = 0;
        KvNative::SkinGetBoneCount(skin, bones);
        KvNative::SkinGetVertexCount(skin, vertices);
        EXPECT_EQ(bones, truss->faceCount()) << truss->name;
        // Asserted, not just expected: this count sizes the buffers below and bounds the loop that
        // indexes the generated positions.
        ASSERT_EQ(vertices, mesh.vertexCount()) << truss->name;
        // Four bone and weight slots per vertex, stored flat: vertex 2 owns entries 8 to 11.
        std::vector<int32_t> boneOf(static_cast<std::size_t>(4 * vertices));
        std::vector<float> weight(boneOf.size());
        KvNative::SkinGetVertices(skin, boneOf, weight, 0, vertices);
        for (int32_t v = 0; v < vertices; ++v) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += weight[static_cast<std::size_t>(4 * v + k)];
            EXPECT_NEAR(sum, 1.0f, 1e-5f) << truss->name << " vertex " << v;
        }

        // A still world: the truss at rest and awake (a sleeping body is not skinned), the skin on it.
        const int32_t world = KvNative::CreateWorld();
        // Without gravity the step below has no fall to add, so a difference in position points at
        // the binding.
        KvNative::WorldSetGlobalGravity(world, Vec3{0.0f, 0.0f, 0.0f});
        const int32_t object =
            KvNative::WorldCreateObject(world, Platform::Mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
        KvNative::WorldObjectSetEnabled(world, object, true);
        KvNative::WorldObjectAttachTruss(world, object, trussID);
        KvNative::WorldObjectAttachSkin(world, object, skin);
        KvNative::WorldObjectSetActive(world, object, true);
        KvNative::WorldAdvance(world);
        KvNative::WorldInterpolate(world, 1.0f);
        std::vector<Vec3> positions(static_cast<std::size_t>(vertices)), normals(positions.size());
        KvNative::WorldObjectComputeSkinning(world, object, positions, normals, {}, 0, vertices);
        // Only the largest offset is kept, so a bad binding gives one failure per mesh instead of
        // one per vertex.
        float worst = 0.0f;
        for (std::size_t v = 0; v < positions.size(); ++v)
            worst = std::max(worst, Distance(positions[v], carMesh->positions[v]));
        EXPECT_LT(worst, 0.001f) << truss->name;
        EXPECT_TRUE(log.lines().empty()) << truss->name;

        // The world goes first because its object still has the skin and truss attached; the skin
        // goes before the mesh and truss it was set up from.
        KvNative::DestroyWorld(world);
        KvNative::DestroySkin(skin);
        KvNative::ReleaseMesh(meshID);
        KvNative::ReleaseTruss(trussID);
    }
}
