/*
 * Gives engine tests a fresh world and an empty soft body record, with helpers that fill the
 * record, put it into the world and step it. A test fills nodes, links and faces first, then calls
 * Spawn, which creates, attaches and activates an object and returns its live instance. Extra
 * records are noted as they are made, so teardown can destroy them after the world. A unit cube
 * serves as a ready-made shape.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/containers/KvGlobals.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/records/KvRigid.h"
#include "engine/records/KvTruss.h"
#include "engine/world/KvWorldOps.h"

namespace LattixTest {

using namespace Lattix;
using Platform::Mat3;
using Platform::Mat4;
using Platform::Vec3;
using Platform::Vec4;

// The braces list columns, so the translation sits in the fourth one.
inline Mat4 At(float _x, float _y, float _z) {
    return Mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {_x, _y, _z, 1}};
}

struct LinkSpec {
    uint32_t a, b;
    float length, stiffness, damping, elastic, stretching;
};

// A world and one soft body built from nodes, links and faces, plus any
// further records a test makes; all freed after the test.
class TrussTest : public ::testing::Test {
protected:
    KvWorld* world = nullptr;
    KvTruss* truss = nullptr;
    uint32_t object = KvNone;

    void SetUp() override {
        world = KvWorldOps::Create();
        truss = KvRecordCreate(KvGlobals::Get()->trusses);
    }

    void TearDown() override {
        // The world goes first because the bodies in it were attached from these records; the
        // records must outlast it.
        KvWorldOps::Destroy(world);
        KvRecordDestroy(KvGlobals::Get()->trusses, truss->ID);
        for (auto& destroy : m_records) destroy();
    }

    // A new record of any family with its defaults, destroyed after the world.
    template <typename R>
    R* Record(KvPool<KvPtr<R>>& _pool) {
        R* record = KvRecordCreate(_pool);
        // Init runs only for record types that have one, so the same helper serves each family.
        if constexpr (requires { record->Init(); }) record->Init();
        const uint32_t id = record->ID;
        // The closure runs after this call has returned, so it copies the id but keeps a reference
        // to the pool, which must outlive the test.
        m_records.push_back([&_pool, id] { KvRecordDestroy(_pool, id); });
        return record;
    }

    static void Nodes(KvTruss* _truss, const std::vector<Vec3>& _p, float _mass = 1.0f) {
        std::vector<float> m(_p.size(), _mass);
        _truss->AllocateNodes(int32_t(_p.size()));
        _truss->SetNodes(_p.data(), m.data(), 0, int32_t(_p.size()));
    }

    void Nodes(const std::vector<Vec3>& _p, float _mass = 1.0f) { Nodes(truss, _p, _mass); }

    // An active object carrying a soft body of `_truss`.
    uint32_t SoftObject(KvTruss* _truss, const Mat4& _transform) {
        const uint32_t o = KvWorldOps::CreateObject(world, _transform);
        KvWorldOps::AttachTruss(world, o, _truss);
        KvWorldOps::Activate(world, o);
        return o;
    }

    // The object must already carry a soft body. The reference points into the world and ends with
    // it.
    KvTrussInstance& SoftOf(uint32_t _object) {
        return *world->trusses.Get(world->objects.Get(_object).trussID).instance;
    }

    KvRigid* Rigid(uint32_t _type, float _mass = 2.0f, Vec3 _com = {0.5f, 0.0f, 0.0f},
                   Mat3 _inertia = {{1, 0, 0}, {0, 2, 0}, {0, 0, 4}}) {
        // Record may run Init, so the fields are set after it. The default centre of mass is off
        // the origin and the three moments differ, so swapped axes change a result.
        KvRigid* r = Record(KvGlobals::Get()->rigids);
        r->type = _type;
        r->mass = _mass;
        r->com = _com;
        r->inertia = _inertia;
        return r;
    }

    // Gives an object a rigid body and activates it.
    KvRigidInstance& AttachRigid(uint32_t _object, KvRigid* _rigid) {
        const uint32_t item = KvWorldOps::AttachRigid(world, _object, _rigid);
        KvWorldOps::Activate(world, _object);
        return *world->rigids.Get(item).instance;
    }

    void Links(const std::vector<LinkSpec>& _links) {
        const int32_t n = int32_t(_links.size());
        std::vector<uint32_t> nodes;
        std::vector<float> l, k, c, e, s;
        for (const LinkSpec& x : _links) {
            // Node indices go in flat, two per link: link i owns entries 2i and 2i + 1.
            nodes.push_back(x.a);
            nodes.push_back(x.b);
            l.push_back(x.length);
            k.push_back(x.stiffness);
            c.push_back(x.damping);
            e.push_back(x.elastic);
            s.push_back(x.stretching);
        }
        truss->AllocateLinks(n);
        truss->SetLinks(nodes.data(), l.data(), k.data(), c.data(), e.data(), s.data(), 0, n);
    }

    static void Faces(KvTruss* _truss, const std::vector<uint32_t>& _triples) {
        // Three indices make one face; a remainder is dropped, so 7 indices give 2 faces.
        const int32_t n = int32_t(_triples.size() / 3);
        std::vector<uint32_t> matter(size_t(n), 0);
        std::vector<float> envelope(size_t(n), 0.0f);
        _truss->AllocateFaces(n);
        _truss->SetFaces(_triples.data(), matter.data(), envelope.data(), 0, n);
    }

    void Faces(const std::vector<uint32_t>& _triples) { Faces(truss, _triples); }

    KvTrussInstance& Spawn(const Mat4& _transform = At(0, 0, 0)) {
        // A second Spawn overwrites `object`, while the earlier object stays in the world.
        object = SoftObject(truss, _transform);
        return SoftOf(object);
    }

    // One substep as the world step runs it, without contacts.
    static void Substep(KvTrussInstance& _b, float _dT, int _iterations, const Vec3& _gravity, float _external) {
        _b.Gravity(_gravity, _dT);
        _b.Pressure(_dT, _external);
        _b.Prepare();
        // Prepare runs once per substep and Solve once per iteration; with zero iterations Solve
        // is skipped.
        for (int i = 0; i < _iterations; ++i) _b.Solve(_dT);
        _b.Integrate(_dT);
    }

private:
    std::vector<std::function<void()>> m_records;
};

// The unit cube's nodes and outward faces.
inline const std::vector<Vec3> CubeNodes = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Two triangles per side, twelve in all. The winding sets the normal: 0, 3, 2 on the side z = 0
// gives -z, which points out of the cube.
inline const std::vector<uint32_t> CubeFaces = {0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                                2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 3, 0, 4, 3, 4, 7};

// Every pair of cube nodes joined, rest lengths from the rest positions.
inline std::vector<LinkSpec> CubeLinks(float _stiffness, float _damping, float _elastic) {
    std::vector<LinkSpec> links;
    for (uint32_t i = 0; i < CubeNodes.size(); ++i) {
        // Starting at i + 1 takes each pair once: 8 * 7 / 2 = 28 links, of which 12 are edges of
        // length 1, 12 are side diagonals of sqrt(2) and 4 are space diagonals of sqrt(3).
        for (uint32_t j = i + 1; j < CubeNodes.size(); ++j) {
            Vec3 d = CubeNodes[j] - CubeNodes[i];
            links.push_back({i, j, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), _stiffness, _damping, _elastic, 1.0f});
        }
    }
    return links;
}

} // namespace LattixTest
