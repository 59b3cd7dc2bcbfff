#pragma once

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "engine/records/KvRecordLife.h"
#include "platform/base/Mat4.h"

namespace Lattix {

struct KvTruss;
struct KvMesh;

// A skin binding: bones that follow truss faces, and up to four weighted bones
// per render-mesh vertex.
struct KvSkin {
    uint32_t ID;
    KvArray<uint32_t> boneFace;          // truss face each bone follows
    KvArray<float> boneWidth;            // rest length of the face's first edge
    KvArray<float> boneHeight;           // rest distance of corner 2 from the first edge's line
    KvArray<float> boneSkew;             // rest projection of corner 2 on the first edge
    KvArray<Platform::Mat4> boneBinding; // inverse rest frame per bone
    KvArray<uint32_t> vertexBones;       // four bone slots per vertex, KvNone when empty
    KvArray<float> vertexWeights;        // four weights per vertex
    uint32_t trussID;                    // truss the bones come from
    uint32_t meshID;                     // mesh whose vertices are skinned
    KvRecordLife life;

    int32_t BoneCount() const { return boneFace.Length; }
    int32_t VertexCount() const { return vertexBones.Length / 4; }

    void Init() {
        trussID = 0xFFFFFFFFu;
        meshID = 0xFFFFFFFFu;
    }

    void AllocateBones(int32_t _count) {
        boneFace.Resize(_count);
        boneWidth.Resize(_count);
        boneHeight.Resize(_count);
        boneSkew.Resize(_count);
        boneBinding.Resize(_count);
    }

    void AllocateVertices(int32_t _count) {
        vertexBones.Resize(4 * _count);
        vertexWeights.Resize(4 * _count);
    }

    // Stores the truss and mesh handles; with `_build` derives bones and
    // weights from them, when both records are live.
    void Setup(uint32_t _trussID, uint32_t _meshID, bool _build);
    // A bone per enveloped face of the truss at rest, in face order; faces
    // without width or height have no frame and are left out.
    void BuildBones(const KvTruss& _truss);
    // Up to four bones per mesh vertex, weighted by the distance from the
    // bone's face against the face's envelope, heaviest first.
    void BuildWeights(const KvTruss& _truss, const KvMesh& _mesh);

    void Dispose() {
        boneFace.Dispose();
        boneWidth.Dispose();
        boneHeight.Dispose();
        boneSkew.Dispose();
        boneBinding.Dispose();
        vertexBones.Dispose();
        vertexWeights.Dispose();
    }
};

} // namespace Lattix
