#pragma once

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "engine/records/KvRecordLife.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

// A joint's snaps: nodes of the joined truss held to a point, a node or an edge
// of the base object.
struct KvJoint {
    // One list of snaps, as parallel arrays.
    struct Snaps {
        KvArray<uint32_t> nodeA;         // node of the joined truss
        KvArray<float> limits;           // limit0, limit1 per snap: distance range
        KvArray<float> strength;         // per snap
        KvArray<uint32_t> flags;         // SnapBreaksJoint, SnapInert
        KvArray<Platform::Vec4> pointB;  // point snaps: target in the base frame, w = 1
        KvArray<uint32_t> nodesB;        // one base node per node snap, two per edge snap

        int32_t Count() const { return nodeA.Length; }

        void Add(uint32_t _node, float _limit0, float _limit1, float _strength, uint32_t _flags) {
            nodeA.Add(_node);
            limits.Add(_limit0);
            limits.Add(_limit1);
            strength.Add(_strength);
            flags.Add(_flags);
        }

        void Dispose() {
            nodeA.Dispose();
            limits.Dispose();
            strength.Dispose();
            flags.Dispose();
            pointB.Dispose();
            nodesB.Dispose();
        }
    };

    // Bits of `flags`.
    static constexpr uint32_t NoCollision = 1u; // the two objects don't collide while the joint holds
    // Bits of a snap's flags (and of an instance's snap state).
    static constexpr uint32_t SnapBreaksJoint = 1u; // the snap's breaking breaks the whole joint
    static constexpr uint32_t SnapInert = 2u;       // the snap does not act

    uint32_t ID;
    uint32_t flags; // NoCollision
    Snaps psnaps;   // to a point
    Snaps nsnaps;   // to a node
    Snaps esnaps;   // to an edge
    KvRecordLife life;

    void AddPSnap(uint32_t _nodeA, float _limit0, float _limit1, float _strength, uint32_t _flags,
                  const Platform::Vec3& _pointB) {
        psnaps.Add(_nodeA, _limit0, _limit1, _strength, _flags);
        psnaps.pointB.Add(Platform::Vec4{_pointB.x, _pointB.y, _pointB.z, 1.0f});
    }

    void AddNSnap(uint32_t _nodeA, float _limit0, float _limit1, float _strength, uint32_t _flags, uint32_t _nodeB) {
        nsnaps.Add(_nodeA, _limit0, _limit1, _strength, _flags);
        nsnaps.nodesB.Add(_nodeB);
    }

    void AddESnap(uint32_t _nodeA, float _limit0, float _limit1, float _strength, uint32_t _flags, uint32_t _nodeB0,
                  uint32_t _nodeB1) {
        esnaps.Add(_nodeA, _limit0, _limit1, _strength, _flags);
        esnaps.nodesB.Add(_nodeB0);
        esnaps.nodesB.Add(_nodeB1);
    }

    void Dispose() {
        psnaps.Dispose();
        nsnaps.Dispose();
        esnaps.Dispose();
    }
};

} // namespace Lattix
