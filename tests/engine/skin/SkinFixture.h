/*
 * Builds the small worlds the skin tests run in. Truss, Mesh and Skin create records in the global
 * pools and queue their removal, and Skinned then places a truss and a skin on a new object in the
 * fixture's world. Soft reaches the soft body of the object made last, so Skinned has to run
 * before it.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/containers/KvGlobals.h"
#include "engine/instances/KvSkinInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/records/KvMesh.h"
#include "engine/records/KvSkin.h"
#include "engine/records/KvTruss.h"
#include "engine/world/KvWorldOps.h"

namespace LattixTest {

using namespace Lattix;
using Platform::Mat4;
using Platform::Vec3;
using Platform::Vec4;

// The braces list columns, so the translation is the fourth one.
inline Mat4 At(float _x, float _y, float _z) { return Mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {_x, _y, _z, 1}}; }

// The tolerance applies to each axis, so the distance between the points may reach about 1.7 times
// as much.
inline void ExpectNear(const Vec3& _a, const Vec3& _b, float _tolerance, const std::string& _what = "") {
    EXPECT_NEAR(_a.x, _b.x, _tolerance) << _what;
    EXPECT_NEAR(_a.y, _b.y, _tolerance) << _what;
    EXPECT_NEAR(_a.z, _b.z, _tolerance) << _what;
}

inline Vec3 Xyz(const Vec4& _v) { return Vec3{_v.x, _v.y, _v.z}; }

// Three node indices and the face's envelope; with an envelope of 0 the face gets no bone.
struct FaceSpec {
    uint32_t a, b, c;
    float envelope;
};

// A world plus the trusses, meshes and skins a test makes; records go after the world.
class SkinTest : public ::testing::Test {
protected:
    KvWorld* world = nullptr;

    void SetUp() override { world = KvWorldOps::Create(); }
    void TearDown() override {
        KvWorldOps::Destroy(world);
        // Runs in order of creation, so a skin goes after the truss and mesh it was set up from.
        for (auto& destroy : m_records) destroy();
    }

    template <typename R> R* Record(KvPool<KvPtr<R>>& _pool) {
        R* record = KvRecordCreate(_pool);
        // Init is called just for record types that have one.
        if constexpr (requires { record->Init(); }) record->Init();
        const uint32_t id = record->ID;
        // Keeps the id, not the pointer, and refers to the pool, which must outlive the test.
        m_records.push_back([&_pool, id] { KvRecordDestroy(_pool, id); });
        return record;
    }

    KvTruss* Truss(const std::vector<Vec3>& _nodes, const std::vector<FaceSpec>& _faces) {
        KvTruss* t = Record(KvGlobals::Get()->trusses);
        // Every node weighs 1.
        std::vector<float> mass(_nodes.size(), 1.0f);
        t->AllocateNodes(int32_t(_nodes.size()));
        t->SetNodes(_nodes.data(), mass.data(), 0, int32_t(_nodes.size()));
        std::vector<uint32_t> nodes, matter;
        std::vector<float> envelope;
        for (const FaceSpec& f : _faces) {
            // Faces are flattened to three indices each, so face i starts at 3 * i.
            nodes.insert(nodes.end(), {f.a, f.b, f.c});
            matter.push_back(0);
            envelope.push_back(f.envelope);
        }
        t->AllocateFaces(int32_t(_faces.size()));
        t->SetFaces(nodes.data(), matter.data(), envelope.data(), 0, int32_t(_faces.size()));
        return t;
    }

    // Normals default to +z; tangents are stored only when given.
    KvMesh* Mesh(const std::vector<Vec3>& _positions, const std::vector<Vec4>& _tangents = {}) {
        KvMesh* m = Record(KvGlobals::Get()->meshes);
        std::vector<Vec3> normals(_positions.size(), Vec3{0, 0, 1});
        m->AllocateVertices(int32_t(_positions.size()));
        m->SetVertices(_positions.data(), normals.data(), _tangents.empty() ? nullptr : _tangents.data(), 0,
                       int32_t(_positions.size()));
        return m;
    }

    KvSkin* Skin(KvTruss* _truss, KvMesh* _mesh) {
        KvSkin* s = Record(KvGlobals::Get()->skins);
        // Binds to the truss and mesh as they stand, so fill both first; vertices added later need
        // another Setup.
        s->Setup(_truss->ID, _mesh->ID, true);
        return s;
    }

    // An object carrying a soft body of `_truss` and the skin.
    KvSkinInstance& Skinned(KvTruss* _truss, KvSkin* _skin, const Mat4& _at = At(0, 0, 0)) {
        // A second call redirects Soft to the newer object, while the earlier one stays in the
        // world.
        object = KvWorldOps::CreateObject(world, _at);
        KvWorldOps::AttachTruss(world, object, _truss);
        return *world->skins.Get(KvWorldOps::AttachSkin(world, object, _skin)).instance;
    }

    KvTrussInstance& Soft() { return *world->trusses.Get(world->objects.Get(object).trussID).instance; }

    uint32_t object = KvNone;

private:
    std::vector<std::function<void()>> m_records;
};

// One face in the z = 0 plane: a = (0, 0, 0), b = (2, 0, 0), c = (0.5, 1, 0).
inline const std::vector<Vec3> TriangleNodes = {{0, 0, 0}, {2, 0, 0}, {0.5f, 1, 0}};

} // namespace LattixTest
