/*
 * Deforms a mesh with a soft body by giving each bone the shape of one truss face and blending up
 * to four bones per vertex. UpdateBones hands the live transforms and node arrays to
 * UpdateBonesFrom, which turns interpolated face corners into boneTransform; Blend reads those
 * matrices and writes positions, normals, tangents and the optional stream. Bones therefore have
 * to be rebuilt before a blend. Blending runs either over the whole range through Update or in
 * chunks, whose boxes stay apart until MergeChunks joins them in the instance's bounds.
 */
#include "engine/instances/KvSkinInstance.h"

#include <cstring>

#include "engine/containers/KvGlobals.h"
#include "engine/containers/KvMemory.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/math/KvMath.h"
#include "engine/math/KvVec.h"
#include "engine/records/KvMesh.h"
#include "engine/records/KvSkin.h"
#include "engine/records/KvTruss.h"
#include "engine/world/KvWorld.h"

namespace Lattix {

using Platform::Mat4;
using Platform::Vec3;
using Platform::Vec4;

namespace {

constexpr float FloatMax = 3.4028235e38f;

int32_t Smaller(int32_t _a, int32_t _b) { return _b < _a ? _b : _a; }

// Widens a box by a point per axis; a NaN component changes nothing.
void Widen(Vec3& _mn, Vec3& _mx, const Vec3& _lo, const Vec3& _hi) {
    if (_lo.x < _mn.x) _mn.x = _lo.x;
    if (_lo.y < _mn.y) _mn.y = _lo.y;
    if (_lo.z < _mn.z) _mn.z = _lo.z;
    if (_hi.x > _mx.x) _mx.x = _hi.x;
    if (_hi.y > _mx.y) _mx.y = _hi.y;
    if (_hi.z > _mx.z) _mx.z = _hi.z;
}

// Copies bytes instead of storing through a float pointer, because a record offset need not be
// aligned for a float.
void Put(uint8_t* _record, int32_t _offset, const float* _values, std::size_t _count) {
    std::memcpy(_record + _offset, _values, _count * sizeof(float));
}

} // namespace

KvSkinInstance* KvSkinInstance::Spawn(KvSkin* _skin, KvWorld* _world, uint32_t _objectID) {
    KvSkinInstance* instance = KvMemory::New<KvSkinInstance>();
    instance->skin = _skin;
    instance->world = _world;
    instance->objectID = _objectID;
    // The outputs are sized from the skin alone; tangents wait until UpdateBonesFrom sees a mesh
    // that has them.
    instance->boneTransform.Resize(_skin->BoneCount());
    instance->positions.Resize(_skin->VertexCount());
    instance->normals.Resize(_skin->VertexCount());
    instance->streamIndex = -1;
    instance->streamTangent = -1;
    // Takes a reference on the shared skin, which Destroy gives back through KvRecordRelease.
    KvRecordRetain(_skin);
    return instance;
}

void KvSkinInstance::Destroy(KvSkinInstance* _instance) {
    if (!_instance) return;
    _instance->boneTransform.Dispose();
    _instance->positions.Dispose();
    _instance->normals.Dispose();
    _instance->tangents.Dispose();
    if (_instance->stream) KvMemory::Free(_instance->stream);
    KvRecordRelease(KvGlobals::Get()->skins, _instance->skin);
    KvMemory::Delete(_instance);
}

// Looks the mesh up by id on each call instead of keeping a pointer, so a mesh that is no longer
// live reads as null.
KvMesh* KvSkinInstance::GetMesh() const {
    KvPool<KvPtr<KvMesh>>& meshes = KvGlobals::Get()->meshes;
    return KvRecordLive(meshes, skin->meshID) ? meshes.Get(skin->meshID).P : nullptr;
}

// Arrays sized from one count and blended over another would overrun.
int32_t KvSkinInstance::BlendCount() const {
    const KvMesh* mesh = GetMesh();
    if (!mesh) return 0;
    return Smaller(Smaller(mesh->VertexCount(), skin->VertexCount()), Smaller(positions.Length, normals.Length));
}

int32_t KvSkinInstance::UpdateBones(float _t) {
    const uint32_t trussID = world->objects.Get(objectID).trussID;
    // A missing truss answers -1, distinct from the 0 that BlendCount gives for a missing mesh;
    // Update stops on both.
    if (!world->trusses.Exists(trussID)) return -1;
    const KvTrussInstance& ti = *world->trusses.Get(trussID).instance;
    return UpdateBonesFrom(ti, _t, world->ObjectTransform(objectID), ti.previous, ti.position, ti.pposition);
}

int32_t KvSkinInstance::UpdateBonesFrom(const KvTrussInstance& _ti, float _t, const Mat4& _cur, const Mat4& _prev,
                                        const KvArray<Vec4>& _pos, const KvArray<Vec4>& _ppos) {
    const KvTruss& truss = *_ti.truss;
    const float it = 1.0f - _t;
    // The binding may have been rebuilt since the spawn.
    boneTransform.Resize(skin->BoneCount());
    for (int32_t j = 0; j < boneTransform.Length; ++j) {
        const uint32_t f = skin->boneFace[j];
        // A face index beyond the truss skips the bone, whose matrix then keeps what it held.
        if (f >= uint32_t(truss.FaceCount())) continue;
        const Vec3 a = Interp(_pos, _ppos, truss.faceNodes[3 * f], _prev, _cur, _t, it);
        const Vec3 b = Interp(_pos, _ppos, truss.faceNodes[3 * f + 1], _prev, _cur, _t, it);
        const Vec3 c = Interp(_pos, _ppos, truss.faceNodes[3 * f + 2], _prev, _cur, _t, it);

        const Vec3 e1 = b - a, e2 = c - a;
        const float lsq = e1.z * e1.z + (e1.x * e1.x + e1.y * e1.y);
        const float u = KvMath::rsqrt_est(lsq);
        const Vec3 n = KvMath::cross(e1, e2);
        const float v = KvMath::rsqrt_est(n.z * n.z + (n.x * n.x + n.y * n.y));

        const float l = lsq * KvMath::rsqrt(lsq);
        const float il2 = KvMath::rcp(l * l);
        const float d = e1.z * e2.z + (e1.x * e2.x + e1.y * e2.y);
        // Fraction along edge ab where the perpendicular from c lands. With a = (0,0,0), b =
        // (2,0,0), c = (1,3,0): lsq = 4, d = 2, k = 0.5, so perp = (0,3,0) and the height hcur is
        // 3.
        const float k = d * il2;
        const Vec3 perp{c.x - (a.x + e1.x * k), c.y - (a.y + e1.y * k), c.z - (a.z + e1.z * k)};
        const float psq = perp.z * perp.z + (perp.x * perp.x + perp.y * perp.y);
        const float hcur = psq * KvMath::rsqrt(psq);

        const float ih = KvMath::rcp(skin->boneHeight[j]);
        const float iw = KvMath::rcp(skin->boneWidth[j]);
        const Vec3 x = e1 * u;
        const Vec3 y = n * v;
        const float skewNow = e2.z * x.z + (e2.x * x.x + e2.y * x.y);
        const float ws = l * iw;
        const float hr = hcur * ih;

        // The third axis points away from c, scaled by current over bound height and sheared by
        // the change in skew. For the triangle above with boneHeight 1.5 and boneSkew 1, hr is 2
        // and skewNow is 1, which gives z = (0,-2,0) without shear.
        const Vec3 z = KvMath::cross(x, y) * hr - x * (skewNow - skin->boneSkew[j]);
        const Vec3 centre = ((a + b) + c) * 0.33333334f;
        const Mat4 frame{KvDirection(x * ws), KvDirection(y), KvDirection(z), Vec4{centre.x, centre.y, centre.z, 1.0f}};
        // The binding is the right-hand factor, so it acts on a mesh vertex first and the deformed
        // face frame second.
        boneTransform[j] = KvMath::mul(frame, skin->boneBinding[j]);
    }
    const KvMesh* mesh = GetMesh();
    if (mesh && mesh->HasTangents()) tangents.Resize(mesh->VertexCount());
    return BlendCount();
}

Vec3 KvSkinInstance::Interp(const KvArray<Vec4>& _pos, const KvArray<Vec4>& _ppos, uint32_t _node, const Mat4& _prev,
                            const Mat4& _cur, float _t, float _it) {
    // Each step's node is brought into that step's own object frame before mixing, so the object's
    // rotation between the steps does not distort the blend. At _t = 0.25 the result is 0.75 of
    // the previous and 0.25 of the current position.
    return Local(_ppos[_node], _prev) * _it + Local(_pos[_node], _cur) * _t;
}

Vec3 KvSkinInstance::Local(const Vec4& _p, const Mat4& _m) {
    // Dotting with the columns multiplies by the transpose, which undoes the rotation when the
    // axes are orthonormal. No translation is subtracted, because node positions are already
    // offsets from the object's origin.
    return Vec3{Platform::Dot(_m.c0, _p), Platform::Dot(_m.c1, _p), Platform::Dot(_m.c2, _p)};
}

Vec4 KvSkinInstance::Apply(const Mat4& _a, const Vec4& _p) { return KvMath::mul(_a, _p); }

void KvSkinInstance::Blend(int32_t _start, int32_t _end, Vec3& _mn, Vec3& _mx) {
    // Starting inverted lets the first vertex set both corners, and an untouched box changes
    // nothing when MergeChunks widens with it.
    _mn = Vec3{FloatMax, FloatMax, FloatMax};
    _mx = Vec3{-FloatMax, -FloatMax, -FloatMax};
    const KvMesh* mesh = GetMesh();
    if (!mesh) return;
    const int32_t end = Smaller(_end, BlendCount());
    // Tangents are sized separately in UpdateBonesFrom, so their length is checked on its own
    // before they are written.
    const bool withTangents = mesh->HasTangents() && tangents.Length >= end;
    const uint32_t bones = uint32_t(boneTransform.Length);
    for (int32_t i = _start; i < end; ++i) {
        const uint32_t* slot = &skin->vertexBones[4 * i];
        const float* weight = &skin->vertexWeights[4 * i];
        // A vertex without bones keeps its last values, here and in the stream.
        if (slot[0] >= bones) continue;
        Mat4 m{};
        // The slot list ends at the first index out of range. With 10 bones and slots 3, 7, 12, 1
        // only bones 3 and 7 count; the 1 after 12 is ignored. Weights are used as stored, without
        // rescaling to a sum of one.
        for (int k = 0; k < 4 && slot[k] < bones; ++k) {
            const Mat4& bt = boneTransform[slot[k]];
            const float w = weight[k];
            m = Mat4{bt.c0 * w + m.c0, bt.c1 * w + m.c1, bt.c2 * w + m.c2, bt.c3 * w + m.c3};
        }
        const Vec4 p = Apply(m, mesh->position[i]);
        positions[i] = Vec4{p.x, p.y, p.z, 0.0f};
        normals[i] = Apply(m, mesh->normal[i]);
        if (withTangents) {
            const Vec4 rest = mesh->tangent[i];
            // A zero w keeps the matrix's translation column out of a direction; the rest
            // tangent's own w is added back below.
            const Vec4 r = Apply(m, Vec4{rest.x, rest.y, rest.z, 0.0f});
            tangents[i] = Vec4{r.x, r.y, r.z, rest.w + r.w};
        }
        const Vec3 q = KvXyz(p);
        Widen(_mn, _mx, q, q);
        if (stream) {
            // The product is formed in 64 bits: vertex 40,000,000 at a stride of 64 lies at byte
            // 2,560,000,000, past the int32_t range.
            uint8_t* record = stream + int64_t(i) * int64_t(streamStride);
            Put(record, streamPosition, &positions[i].x, 3);
            Put(record, streamNormal, &normals[i].x, 3);
            if (withTangents && streamTangent >= 0) Put(record, streamTangent, &tangents[i].x, 4);
        }
    }
}

void KvSkinInstance::Update(float _t) {
    const int32_t count = UpdateBones(_t);
    if (count <= 0) return;
    Vec3 mn, mx;
    Blend(0, count, mn, mx);
}

void KvSkinInstance::Compute(Vec3* _outPositions, Vec3* _outNormals, Vec4* _outTangents, int32_t _offset,
                             int32_t _count) const {
    for (int32_t i = 0; i < _count; ++i) {
        _outPositions[i] = KvXyz(positions[_offset + i]);
        _outNormals[i] = KvXyz(normals[_offset + i]);
    }
    if (!_outTangents || tangents.Length == 0) return;
    for (int32_t i = 0; i < _count; ++i) _outTangents[i] = tangents[_offset + i];
}

void KvSkinInstance::AppendChunks(KvArray<KvSkinChunk>& _chunks, KvSkinInstance* _skin, int32_t _count) {
    for (int32_t start = 0; start < _count; start += ChunkSize) {
        KvSkinChunk chunk{};
        chunk.skin = _skin;
        chunk.start = start;
        // The last chunk takes the remainder: for 2500 vertices it starts at 2048, where 452 are
        // left, and ends at 2500.
        chunk.end = _count - start > ChunkSize ? start + ChunkSize : _count;
        _chunks.Add(chunk);
    }
}

void KvSkinInstance::BlendChunk(KvSkinChunk& _chunk) {
    Vec3 mn, mx;
    _chunk.skin->Blend(_chunk.start, _chunk.end, mn, mx);
    // The box stays in the chunk rather than going to the instance, so chunks of one skin do not
    // write the same bounds.
    _chunk.min = KvDirection(mn);
    _chunk.max = KvDirection(mx);
}

void KvSkinInstance::MergeChunks(const KvArray<KvSkinChunk>& _chunks) {
    const KvSkinInstance* current = nullptr;
    for (int32_t i = 0; i < _chunks.Length; ++i) {
        const KvSkinChunk& chunk = _chunks[i];
        KvSkinInstance* s = chunk.skin;
        // A change of skin starts a new box. Chunks ordered A, A, B set A, widen A, then set B; in
        // the order A, B, A the last one would replace A's box instead of widening it.
        if (s != current) {
            s->boundsMin = KvXyz(chunk.min);
            s->boundsMax = KvXyz(chunk.max);
            s->blended = 1;
            current = s;
        } else {
            Widen(s->boundsMin, s->boundsMax, KvXyz(chunk.min), KvXyz(chunk.max));
        }
    }
}

} // namespace Lattix
