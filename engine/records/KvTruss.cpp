/*
 * Sizes, fills and reads back the arrays of a soft body's structure, and refreshes derived values
 * as part of the writes. Allocation comes first, since the setters write into ranges that must
 * already exist. Storing nodes also fills the inverse masses and can choose the reference triple,
 * storing links recounts the prefix that is solvable in groups of four, and storing faces sums the
 * enclosed volume. That sum reads node positions, so nodes have to be stored before faces.
 */
#include "engine/records/KvTruss.h"

namespace Lattix {

void KvTruss::AllocateNodes(int32_t _count) {
    nodePosition.Resize(_count);
    nodeMass.Resize(_count);
    nodeIMass.Resize(_count);
}

// The per-link arrays share one index, while linkNodes holds two entries per link: link 3 owns
// entries 6 and 7. LinkCount() looks at linkLength alone, so all of these must be resized
// together.
void KvTruss::AllocateLinks(int32_t _count) {
    linkNodes.Resize(2 * _count);
    linkLength.Resize(_count);
    linkStiffness.Resize(_count);
    linkDamping.Resize(_count);
    linkElastic.Resize(_count);
    linkStretching.Resize(_count);
}

void KvTruss::AllocateFaces(int32_t _count) {
    faceNodes.Resize(3 * _count);
    faceMatter.Resize(_count);
    faceEnvelop.Resize(_count);
}

void KvTruss::SetNodes(const Platform::Vec3* _position, const float* _mass, int32_t _offset, int32_t _count) {
    for (int32_t i = 0; i < _count; ++i) {
        const int32_t k = _offset + i;
        nodePosition[k] = Platform::Vec4{_position[i].x, _position[i].y, _position[i].z, 0.0f};
        nodeMass[k] = _mass[i];
        nodeIMass[k] = 1.0f / _mass[i];
    }
    // Fewer than three nodes span no triangle, so reference then keeps its earlier value.
    if (_count >= 3) PickReference(_count);
}

void KvTruss::GetNodes(Platform::Vec3* _position, float* _mass, int32_t _offset, int32_t _count) const {
    for (int32_t i = 0; i < _count; ++i) {
        const Platform::Vec4& p = nodePosition[_offset + i];
        _position[i] = Platform::Vec3{p.x, p.y, p.z};
        _mass[i] = nodeMass[_offset + i];
    }
}

// The triple spanning the largest triangle; the first one in index order wins a tie.
void KvTruss::PickReference(int32_t _count) {
    float best = 0.0f;
    for (int32_t i = 0; i < _count; ++i) {
        const Platform::Vec4 pi = nodePosition[i];
        for (int32_t j = i + 1; j < _count; ++j) {
            const Platform::Vec4 pj = nodePosition[j];
            const float e1x = pj.x - pi.x, e1y = pj.y - pi.y, e1z = pj.z - pi.z;
            for (int32_t k = j + 1; k < _count; ++k) {
                const Platform::Vec4 pk = nodePosition[k];
                const float e2x = pk.x - pi.x, e2y = pk.y - pi.y, e2z = pk.z - pi.z;
                const float cx = e1y * e2z - e1z * e2y;
                const float cy = e1z * e2x - e1x * e2z;
                const float cz = e1x * e2y - e1y * e2x;
                // The squared length of the cross product is four times the squared area, which
                // ranks triangles as the area would without a square root. Edges (1,0,0) and
                // (0,2,0) give cz = 2 and a = 4 for an area of 1.
                const float a = cz * cz + (cx * cx + cy * cy);
                // A triple whose cross product is zero never passes this strict test; if no triple
                // passes, reference is left as it was.
                if (a > best) {
                    reference[0] = uint32_t(i);
                    reference[1] = uint32_t(j);
                    reference[2] = uint32_t(k);
                    best = a;
                }
            }
        }
    }
}

void KvTruss::SetLinks(const uint32_t* _nodes, const float* _length, const float* _stiffness, const float* _damping,
                       const float* _elastic, const float* _stretching, int32_t _offset, int32_t _count) {
    linkNodes.Write(2 * _offset, _nodes, 2 * _count);
    linkLength.Write(_offset, _length, _count);
    linkStiffness.Write(_offset, _stiffness, _count);
    linkDamping.Write(_offset, _damping, _count);
    linkElastic.Write(_offset, _elastic, _count);
    linkStretching.Write(_offset, _stretching, _count);
    // The recount covers the whole list rather than the written range, because one changed link
    // can break or complete any group of the prefix.
    MeasureSimdLinks();
}

void KvTruss::GetLinks(uint32_t* _nodes, float* _length, float* _stiffness, float* _damping, float* _elastic,
                       float* _stretching, int32_t _offset, int32_t _count) const {
    linkNodes.Read(2 * _offset, _nodes, 2 * _count);
    linkLength.Read(_offset, _length, _count);
    linkStiffness.Read(_offset, _stiffness, _count);
    linkDamping.Read(_offset, _damping, _count);
    linkElastic.Read(_offset, _elastic, _count);
    linkStretching.Read(_offset, _stretching, _count);
}

// Groups of four links that touch eight distinct nodes, from the start; the
// last link never joins the prefix.
void KvTruss::MeasureSimdLinks() {
    simdLinks = 0;
    const int32_t n = LinkCount();
    if (n < 5) return;
    // The strict bound is what holds back the last link: 8 links give at most one group, 9 give at
    // most two.
    for (int32_t b = 0; b + 4 < n; b += 4) {
        uint32_t slots[8];
        // Unfilled slots hold the largest index, so they match no ordinary node.
        for (uint32_t& s : slots) s = 0xFFFFFFFFu;
        for (int32_t k = 0; k < 4; ++k) {
            const uint32_t nA = linkNodes[2 * (b + k)];
            const uint32_t nB = linkNodes[2 * (b + k) + 1];
            for (uint32_t s : slots) {
                // Leaving here keeps simdLinks at the end of the last full group: a clash among
                // links 4 to 7 leaves it at 4. Later groups don't matter, since the count
                // describes a prefix.
                if (nA == s || nB == s) return;
            }
            slots[2 * k] = nA;
            slots[2 * k + 1] = nB;
        }
        simdLinks = uint32_t(b + 4);
    }
}

void KvTruss::SetFaces(const uint32_t* _nodes, const uint32_t* _matter, const float* _envelop, int32_t _offset,
                       int32_t _count) {
    faceNodes.Write(3 * _offset, _nodes, 3 * _count);
    faceMatter.Write(_offset, _matter, _count);
    faceEnvelop.Write(_offset, _envelop, _count);
    // ComputeVolume reads the first face before its loop, so it needs at least one.
    if (FaceCount() != 0) ComputeVolume();
}

void KvTruss::GetFaces(uint32_t* _nodes, uint32_t* _matter, float* _envelop, int32_t _offset, int32_t _count) const {
    faceNodes.Read(3 * _offset, _nodes, 3 * _count);
    faceMatter.Read(_offset, _matter, _count);
    faceEnvelop.Read(_offset, _envelop, _count);
}

// Signed volume of the tetrahedra from the first face's first node to every face.
void KvTruss::ComputeVolume() {
    const Platform::Vec4 a = nodePosition[faceNodes[0]];
    float sum = 0.0f;
    for (int32_t f = 0; f < FaceCount(); ++f) {
        const Platform::Vec4 p0 = nodePosition[faceNodes[3 * f]];
        const Platform::Vec4 p1 = nodePosition[faceNodes[3 * f + 1]];
        const Platform::Vec4 p2 = nodePosition[faceNodes[3 * f + 2]];
        const float ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
        const float wx = p2.x - p0.x, wy = p2.y - p0.y, wz = p2.z - p0.z;
        const float cx = uy * wz - uz * wy;
        const float cy = uz * wx - ux * wz;
        const float cz = ux * wy - uy * wx;
        const float dx = p0.x - a.x, dy = p0.y - a.y, dz = p0.z - a.z;
        // A sixth of the triple product is the tetrahedron's signed volume, positive when the face
        // winds outward. With a at the origin, the face (1,0,0), (0,1,0), (0,0,1) has the cross
        // product (1,1,1) and adds 1/6; faces whose plane passes through a add nothing.
        sum += ((dx * cx + dy * cy) + dz * cz) / 6.0f;
    }
    volume = sum;
}

void KvTruss::Dispose() {
    nodePosition.Dispose();
    nodeMass.Dispose();
    nodeIMass.Dispose();
    linkNodes.Dispose();
    linkLength.Dispose();
    linkStiffness.Dispose();
    linkDamping.Dispose();
    linkElastic.Dispose();
    linkStretching.Dispose();
    faceNodes.Dispose();
    faceMatter.Dispose();
    faceEnvelop.Dispose();
}

} // namespace Lattix
