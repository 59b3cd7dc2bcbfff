#pragma once

#include <cstdint>

#include "engine/api/KvTypes.h"
#include "engine/containers/KvArray.h"
#include "engine/records/KvRecordLife.h"
#include "engine/trees/KvBounds.h"

namespace Lattix {

// A collision shape bound once to a truss, mesh, terrain or convex record.
struct KvShape {
    uint32_t ID;
    uint32_t type;                          // KvShapeType
    uint32_t resourceID;                    // bound record, KvNone while unbound
    float margin;                           // collision margin, m
    KvArray<uint32_t> matters;              // matter handles; a face's matter index picks entry index % length
    KvArray<uint32_t> edgeNeighbs;          // per face edge: far corner of the face across it, or KvNone
    KvArray<uint32_t> vertexNeighbs;        // per face corner: vertices joined to it, each list ended by KvNone
    KvArray<uint32_t> vertexNeighbsOffset;  // per face corner: start of its list in vertexNeighbs
    KvRecordLife life;
    void* resource; // the bound record, held until the shape goes (its pool may be emptied first)

    void Init() {
        type = KvShapeUnbound;
        resourceID = 0xFFFFFFFFu;
    }

    void AllocateMatters(int32_t _count) { matters.Resize(_count); }
    void SetMatters(const uint32_t* _matter, int32_t _offset, int32_t _count) {
        matters.Write(_offset, _matter, _count);
    }
    void GetMatters(uint32_t* _matter, int32_t _offset, int32_t _count) const {
        matters.Read(_offset, _matter, _count);
    }

    // Binds the shape for good and builds its neighbour tables from the faces
    // the resource holds now. The resource must be live and the shape unbound.
    void Bind(uint32_t _type, uint32_t _resourceID);
    void BuildAdjacency();
    void BuildAdjacency(const uint32_t* _faces, int32_t _faceCount);

    // The bound resource's box in its object's frame.
    KvBounds ResourceBounds() const;

    // Releases the tables and the hold on the bound resource.
    void Dispose();
};

} // namespace Lattix
