/*
 * Derives a skin binding from a truss and a mesh at rest. BuildBones turns usable truss faces into
 * bones with a rest frame, and BuildWeights then gives each mesh vertex its nearest bones by
 * distance. The order matters, because the weights are computed over the bone list and store
 * indices into it. Both passes read the same truss, since boneFace holds its face numbers.
 */
#include "engine/records/KvSkin.h"

#include <cmath>

#include "engine/collision/KvGeom.h"
#include "engine/containers/KvGlobals.h"
#include "engine/math/KvEpsilon.h"
#include "engine/math/KvMath.h"
#include "engine/math/KvVec.h"
#include "engine/records/KvMesh.h"
#include "engine/records/KvTruss.h"

namespace Lattix {

using Platform::Mat4;
using Platform::Vec3;

namespace {

constexpr float FloatMax = 3.4028235e38f;

Vec3 Corner(const KvTruss& _truss, uint32_t _face, int _k) {
    return KvXyz(_truss.nodePosition[_truss.faceNodes[3 * _face + uint32_t(_k)]]);
}

} // namespace

void KvSkin::Setup(uint32_t _trussID, uint32_t _meshID, bool _build) {
    trussID = _trussID;
    meshID = _meshID;
    // On either early return the handles are already stored, while bones and weights stay as they
    // were.
    if (!_build) return;
    KvGlobals* g = KvGlobals::Get();
    // Deriving from a record that is not there would read freed memory.
    if (!KvRecordLive(g->trusses, _trussID) || !KvRecordLive(g->meshes, _meshID)) return;
    const KvTruss& truss = *g->trusses.Get(_trussID).P;
    BuildBones(truss);
    BuildWeights(truss, *g->meshes.Get(_meshID).P);
}

void KvSkin::BuildBones(const KvTruss& _truss) {
    boneFace.Clear();
    boneWidth.Clear();
    boneHeight.Clear();
    boneSkew.Clear();
    boneBinding.Clear();
    for (int32_t f = 0; f < _truss.FaceCount(); ++f) {
        // A zero envelope means the face makes no bone, which also keeps BuildWeights from
        // dividing by zero. Bone indices therefore can differ from face indices, and boneFace maps
        // one to the other.
        if (_truss.faceEnvelop[f] == 0.0f) continue;
        const uint32_t face = uint32_t(f);
        const Vec3 a = Corner(_truss, face, 0), b = Corner(_truss, face, 1), c = Corner(_truss, face, 2);
        const Vec3 e1 = b - a, e2 = c - a;
        const float width = std::sqrt((e1.x * e1.x + e1.y * e1.y) + e1.z * e1.z);
        const float d = (e1.x * e2.x + e1.y * e2.y) + e1.z * e2.z;
        const float k = 1.0f / (width * width);
        // Subtracts from c its foot on the line through a and b. For a = (0,0,0), b = (2,0,0), c =
        // (1,0,3): width 2, d = 2, k = 0.25, foot (1,0,0), so height is 3 and skew is 1.
        const Vec3 perp{c.x - (a.x + k * (e1.x * d)), c.y - (a.y + k * (e1.y * d)), c.z - (a.z + k * (e1.z * d))};
        const float height = std::sqrt(perp.z * perp.z + (perp.x * perp.x + perp.y * perp.y));
        const float skew = d / width;

        // The rest frame has x along the first edge, y along the face normal, z across both, and
        // its origin at the centroid. Its inverse takes rest positions into the bone's own space.
        const Vec3 x = e1 * (1.0f / width);
        const Vec3 n = KvMath::cross(e1, e2);
        const Vec3 y = n * (1.0f / std::sqrt(n.z * n.z + (n.x * n.x + n.y * n.y)));
        const Vec3 z = KvMath::cross(x, y);
        const Vec3 origin = ((a + b) + c) * 0.33333334f;
        const Mat4 binding = KvMath::inverse(
            Mat4{KvDirection(x), KvDirection(y), KvDirection(z), Platform::Vec4{origin.x, origin.y, origin.z, 1.0f}});
        // A face without width or height has no frame: as a bone it would turn
        // every vertex it weighs NaN.
        if (!(width > 0.0f && height > 0.0f) || !KvFinite(binding)) continue;

        // All five arrays grow together after the last check, so one index addresses the same bone
        // in each.
        boneFace.Add(face);
        boneWidth.Add(width);
        boneHeight.Add(height);
        boneSkew.Add(skew);
        boneBinding.Add(binding);
    }
}

void KvSkin::BuildWeights(const KvTruss& _truss, const KvMesh& _mesh) {
    const int32_t vertices = _mesh.VertexCount();
    const int32_t bones = BoneCount();
    AllocateVertices(vertices);
    for (int32_t v = 0; v < vertices; ++v) {
        const Vec3 p = KvXyz(_mesh.position[v]);
        uint32_t slot[4] = {KvNone, KvNone, KvNone, KvNone};
        // Starting below any real weight lets even a bone of weight 0 take a free slot, so the
        // fallback further down finds a bone in slot 0.
        float weight[4] = {-FloatMax, -FloatMax, -FloatMax, -FloatMax};
        for (int32_t j = 0; j < bones; ++j) {
            const uint32_t f = boneFace[j];
            float s, t;
            const Vec3 q =
                KvGeom::TriangleClosest(p, Corner(_truss, f, 0), Corner(_truss, f, 1), Corner(_truss, f, 2), s, t);
            const Vec3 d = p - q;
            const float dist = std::sqrt(d.z * d.z + (d.x * d.x + d.y * d.y));
            // Falls off linearly from 1 on the face to 0 at the envelope: with envelope 2, a
            // distance of 0.5 gives 0.75.
            float w = 1.0f - dist / _truss.faceEnvelop[f];
            if (w < 0.0f) w = 0.0f;
            // Slots stay heaviest first; an earlier bone keeps its place on a tie.
            for (int k = 0; k < 4; ++k) {
                if (!(weight[k] < w)) continue;
                // Shifts the lighter entries down one place, and the fourth drops out.
                for (int m = 3; m > k; --m) {
                    slot[m] = slot[m - 1];
                    weight[m] = weight[m - 1];
                }
                slot[k] = uint32_t(j);
                weight[k] = w;
                break;
            }
        }
        // Without bones the other branch runs, which leaves four empty slots with weight 0.
        if (weight[0] < KvEpsilon && bones > 0) {
            // Out of every envelope's reach: follow the first slot's bone alone.
            slot[1] = slot[2] = slot[3] = KvNone;
            weight[0] = 1.0f;
            weight[1] = weight[2] = weight[3] = 0.0f;
        } else {
            for (int k = 0; k < 4; ++k) {
                // The slots are sorted, so those cleared are at the tail.
                if (weight[k] < KvEpsilon) {
                    weight[k] = 0.0f;
                    slot[k] = KvNone;
                }
            }
            const float sum = (((0.0f + weight[0]) + weight[1]) + weight[2]) + weight[3];
            // Makes the weights add up to 1: 0.75 and 0.5 become 0.6 and 0.4. The test avoids
            // dividing by zero when there are no bones.
            if (sum > KvEpsilon) {
                for (int k = 0; k < 4; ++k) weight[k] = weight[k] / sum;
            }
        }
        for (int k = 0; k < 4; ++k) {
            vertexBones[4 * v + k] = slot[k];
            vertexWeights[4 * v + k] = weight[k];
        }
    }
}

} // namespace Lattix
