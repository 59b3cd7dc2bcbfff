#pragma once

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "platform/base/Mat4.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

struct KvSkin;
struct KvMesh;
struct KvWorld;
struct KvTrussInstance;
struct KvSkinChunk;

// The bone frames and skinned vertices of one object's skin, in the object's
// frame. Per rendered frame the world's interpolation rebuilds the bones at the
// frame's fraction of a step (UpdateBones), blends the vertices in chunks
// (AppendChunks, BlendChunk, or Blend directly) and merges the chunk boxes
// (MergeChunks). With a stream copy the blend also writes the engine mesh's
// vertex records, ready for one bulk upload.
struct KvSkinInstance {
    static constexpr int32_t ChunkSize = 1024; // vertices per blend chunk

    KvWorld* world; // owning world, not owned
    KvSkin* skin;   // shared record, not owned
    uint32_t objectID;
    KvArray<Platform::Mat4> boneTransform; // per bone: current frame times its binding
    KvArray<Platform::Vec4> positions;     // skinned positions, w = 0
    KvArray<Platform::Vec4> normals;       // skinned normals, not renormalised
    KvArray<Platform::Vec4> tangents;      // skinned tangents, w the handedness; empty without mesh tangents
    uint8_t* stream;                       // own copy of an engine mesh vertex stream, or null
    int32_t streamBytes;
    int32_t streamIndex;                                 // the engine mesh stream it was copied from
    int32_t streamStride;                                // bytes per vertex record
    int32_t streamPosition, streamNormal, streamTangent; // byte offsets in a record; tangent -1 for none
    Platform::Vec3 boundsMin, boundsMax;                 // box of the last blend's positions
    int32_t blended;                                     // 1 once a blend's box was merged

    static KvSkinInstance* Spawn(KvSkin* _skin, KvWorld* _world, uint32_t _objectID);
    static void Destroy(KvSkinInstance* _instance);

    // Bones at fraction `_t` between the previous and the current step; the
    // number of vertices to blend, or -1 when the object has no soft body.
    int32_t UpdateBones(float _t);
    // The same from given transforms and node arrays (the snapshot's copies).
    int32_t UpdateBonesFrom(const KvTrussInstance& _ti, float _t, const Platform::Mat4& _cur,
                            const Platform::Mat4& _prev, const KvArray<Platform::Vec4>& _pos,
                            const KvArray<Platform::Vec4>& _ppos);
    // A node's object-local position blended between the two steps (`_it` = 1 - `_t`).
    static Platform::Vec3 Interp(const KvArray<Platform::Vec4>& _pos, const KvArray<Platform::Vec4>& _ppos,
                                 uint32_t _node, const Platform::Mat4& _prev, const Platform::Mat4& _cur, float _t,
                                 float _it);
    // `_p` on the axes of `_m`: four-component dot products with its first three columns.
    static Platform::Vec3 Local(const Platform::Vec4& _p, const Platform::Mat4& _m);
    // a.c0 p.x + a.c1 p.y + a.c2 p.z + a.c3 p.w.
    static Platform::Vec4 Apply(const Platform::Mat4& _a, const Platform::Vec4& _p);
    // Skins vertices [`_start`, `_end`) and answers the box of their positions
    // (inverted when no vertex moved). Only each vertex's own entries are written.
    void Blend(int32_t _start, int32_t _end, Platform::Vec3& _mn, Platform::Vec3& _mx);
    // Bones, then every vertex, the box discarded.
    void Update(float _t);
    // Copies skinned data of vertices `_offset` onward; tangents only when
    // `_outTangents` is given and the instance has them.
    void Compute(Platform::Vec3* _outPositions, Platform::Vec3* _outNormals, Platform::Vec4* _outTangents,
                 int32_t _offset, int32_t _count) const;

    // The number of vertices a blend covers: the smallest of the mesh's, the
    // binding's and the output arrays' counts.
    int32_t BlendCount() const;
    // The skin's mesh while its record is live, else null.
    KvMesh* GetMesh() const;

    // Appends chunks [0, 1024), [1024, 2048), ... up to `_count` vertices.
    static void AppendChunks(KvArray<KvSkinChunk>& _chunks, KvSkinInstance* _skin, int32_t _count);
    // Blends one chunk and keeps its box in the chunk.
    static void BlendChunk(KvSkinChunk& _chunk);
    // Chunks of one skin lie together: the first sets the skin's box and marks
    // it blended, the rest widen it.
    static void MergeChunks(const KvArray<KvSkinChunk>& _chunks);
};

} // namespace Lattix
