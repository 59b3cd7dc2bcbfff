/*
 * Builds the scenes for contact generation tests and reads back what was generated. A builder
 * fills a resource record, wraps it in a shape and attaches that to a new object in the shared
 * world, handing back the object's id. Two such ids go to `Contact`, which computes once and keeps
 * the result until teardown. The remaining helpers walk the contact's byte stream into typed
 * points and turn their node indices and weights back into world positions for comparison.
 */
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "../instances/TrussFixture.h"
#include "engine/contacts/KvContact.h"
#include "engine/instances/KvShapeInstance.h"
#include "engine/math/KvVec.h"
#include "engine/records/KvConvex.h"
#include "engine/records/KvMatter.h"
#include "engine/records/KvMesh.h"
#include "engine/records/KvShape.h"
#include "engine/records/KvTerrain.h"

namespace LattixTest {

// Objects in one world at the origin, each with one shape, and contacts between them
// computed as the contact rebuild does.
class GenerationTest : public TrussTest {
protected:
    // The contacts were created on `world`, so they are disposed of before the base fixture's own
    // teardown runs.
    void TearDown() override {
        for (KvContact* c : m_contacts) {
            c->Dispose();
            delete c;
        }
        TrussTest::TearDown();
    }

    // Returns the ID because shapes list their matters by ID. A contact takes the root of the
    // product of both sides' values: static 0.81 against 0.49 gives 0.63.
    uint32_t Matter(float _static, float _sliding) {
        KvMatter* m = Record(KvGlobals::Get()->matters);
        m->staticFriction = _static;
        m->slidingFriction = _sliding;
        return m->ID;
    }

    KvShape* Shape(uint32_t _type, uint32_t _resource, float _margin, const std::vector<uint32_t>& _matters) {
        KvShape* shape = Record(KvGlobals::Get()->shapes);
        shape->margin = _margin;
        shape->AllocateMatters(int32_t(_matters.size()));
        shape->SetMatters(_matters.data(), 0, int32_t(_matters.size()));
        // An unbound shape still gets its margin and matters, but `_resource` is ignored.
        if (_type != KvShapeUnbound) shape->Bind(_type, _resource);
        return shape;
    }

    // A soft body with its nodes at world positions; `_slots` per face (0 when empty).
    uint32_t Soft(const std::vector<Vec3>& _nodes, const std::vector<uint32_t>& _faces, float _margin,
                  const std::vector<uint32_t>& _slots = {}, const std::vector<uint32_t>& _matters = {}) {
        KvTruss* t = Record(KvGlobals::Get()->trusses);
        Nodes(t, _nodes);
        const int32_t n = int32_t(_faces.size() / 3);
        // When given, `_slots` needs one entry per face, since `SetFaces` is passed the count n
        // and not the vector's size.
        std::vector<uint32_t> slots = _slots.empty() ? std::vector<uint32_t>(size_t(n), 0) : _slots;
        std::vector<float> envelope(size_t(n), 0.0f);
        t->AllocateFaces(n);
        t->SetFaces(_faces.data(), slots.data(), envelope.data(), 0, n);
        const uint32_t o = SoftObject(t, At(0, 0, 0));
        KvWorldOps::AttachShape(world, o, Shape(KvShapeTruss, t->ID, _margin, _matters));
        return o;
    }

    uint32_t MeshObject(const std::vector<Vec3>& _p, const std::vector<uint32_t>& _faces, float _margin,
                        const std::vector<uint32_t>& _slots = {}, const std::vector<uint32_t>& _matters = {}) {
        KvMesh* mesh = Record(KvGlobals::Get()->meshes);
        const int32_t n = int32_t(_p.size()), f = int32_t(_faces.size() / 3);
        // Every normal points up whatever the winding, so a test that turns a face round does it
        // through the index order alone.
        std::vector<Vec3> normals(_p.size(), Vec3{0, 1, 0});
        std::vector<uint32_t> slots = _slots.empty() ? std::vector<uint32_t>(size_t(f), 0) : _slots;
        mesh->AllocateVertices(n);
        mesh->SetVertices(_p.data(), normals.data(), nullptr, 0, n);
        mesh->AllocateFaces(f);
        mesh->SetFaces(_faces.data(), slots.data(), 0, f);
        const uint32_t o = KvWorldOps::CreateObject(world, At(0, 0, 0));
        KvWorldOps::AttachShape(world, o, Shape(KvShapeMesh, mesh->ID, _margin, _matters));
        return o;
    }

    // A terrain of `_sizeX` by `_sizeZ` samples over `_extents`, its origin at `_origin`.
    uint32_t TerrainObject(uint32_t _sizeX, uint32_t _sizeZ, const std::vector<float>& _heights, Vec3 _extents,
                           Vec3 _origin, float _margin, const std::vector<uint32_t>& _matters = {}) {
        KvTerrain* terrain = Record(KvGlobals::Get()->terrains);
        terrain->AllocateHeightmap(_sizeX, _sizeZ);
        // Heights run along x first: in a 3 x 3 grid, samples 0, 3 and 6 form the first x column.
        // `_heights` must hold `_sizeX` * `_sizeZ` values.
        terrain->SetHeightmap(_heights.data(), 0, 0, _sizeX, _sizeZ);
        terrain->extents = _extents;
        const uint32_t o = KvWorldOps::CreateObject(world, At(_origin.x, _origin.y, _origin.z));
        KvWorldOps::AttachShape(world, o, Shape(KvShapeTerrain, terrain->ID, _margin, _matters));
        return o;
    }

    uint32_t ConvexObject(const std::vector<Vec3>& _p, float _convexMargin, float _margin,
                          const std::vector<uint32_t>& _matters = {}) {
        KvConvex* convex = Record(KvGlobals::Get()->convexes);
        convex->AllocateVertices(int32_t(_p.size()));
        convex->SetVertices(_p.data(), 0, int32_t(_p.size()));
        // This margin belongs to the convex record and is separate from the shape's. With shape
        // margins 0.002 and 0.003 and a convex margin of 0.001, a gap of 0.008 is expected to give
        // 0.008 - 0.9 * 0.005 - 0.001 = 0.0025.
        convex->margin = _convexMargin;
        const uint32_t o = KvWorldOps::CreateObject(world, At(0, 0, 0));
        KvWorldOps::AttachShape(world, o, Shape(KvShapeConvex, convex->ID, _margin, _matters));
        return o;
    }

    // Puts a rigid body on a shape's object, so its contacts take the rigid kinds.
    void CarryOnRigid(uint32_t _object) { AttachRigid(_object, Rigid(2)); }

    // Gives the live instance, so a test can alter its shift between computes. The object must
    // have a shape.
    KvShapeInstance& ShapeOf(uint32_t _object) {
        return *world->shapes.Get(world->objects.Get(_object).shapeID).instance;
    }

    // A contact between two objects, computed once; freed after the test.
    KvContact& Contact(uint32_t _a, uint32_t _b) {
        KvContact* c = new KvContact(KvContact::Create(world, _a, _b));
        // The list holds pointers, so references returned earlier stay valid when it grows.
        m_contacts.push_back(c);
        c->Compute(0.005f);
        return *c;
    }

    // Every record in stream order: its kind and payload offset.
    struct Entry {
        int16_t kind;
        int32_t at;
    };
    static std::vector<Entry> Records(const KvContact& _c) {
        std::vector<Entry> out;
        // `at` stands on a header here, and the walk ends once a whole header no longer fits.
        for (int32_t at = 0; at + KvContact::HeaderSize <= _c.data.Length;
             at += KvContact::HeaderSize + _c.SizeAt(at)) {
            out.push_back({_c.KindAt(at), at + KvContact::HeaderSize});
        }
        return out;
    }
    static std::vector<int16_t> Kinds(const KvContact& _c) {
        std::vector<int16_t> out;
        for (const Entry& e : Records(_c)) out.push_back(e.kind);
        return out;
    }
    // `T` must be the payload type that belongs to `_kind`; nothing here checks it. A negative
    // offset from `Find` ends the search.
    template <typename T> static std::vector<T> All(const KvContact& _c, int16_t _kind) {
        std::vector<T> out;
        for (int32_t at = _c.Find(_kind, 0); at >= 0; at = _c.Find(_kind, _c.Next(at))) out.push_back(_c.Read<T>(at));
        return out;
    }

    // World position of a node of an object's shape.
    Vec3 P(uint32_t _object, uint32_t _i) { return KvXyz(ShapeOf(_object).vertices[_i]); }
    Vec3 EdgePoint(uint32_t _object, uint32_t _i0, uint32_t _i1, float _s) {
        return P(_object, _i0) + (P(_object, _i1) - P(_object, _i0)) * _s;
    }
    // `_s` weights the second node and `_t` the third, leaving 1 - s - t for the first: 0.25 and
    // 0.5 leave 0.25.
    Vec3 FacePoint(uint32_t _object, uint32_t _i0, uint32_t _i1, uint32_t _i2, float _s, float _t) {
        return (P(_object, _i0) + (P(_object, _i1) - P(_object, _i0)) * _s) + (P(_object, _i2) - P(_object, _i0)) * _t;
    }

private:
    std::vector<KvContact*> m_contacts;
};

// The tolerance applies to each axis separately, so the points may lie up to about 1.7 times that
// far apart.
inline void ExpectNear(const Vec3& _a, const Vec3& _b, float _tolerance) {
    EXPECT_NEAR(_a.x, _b.x, _tolerance);
    EXPECT_NEAR(_a.y, _b.y, _tolerance);
    EXPECT_NEAR(_a.z, _b.z, _tolerance);
}

} // namespace LattixTest
