#pragma once

#include <cstdint>
#include <cstring>

#include "engine/containers/KvArray.h"
#include "engine/contacts/KvContactPoints.h"
#include "engine/trees/KvBounds.h"
#include "platform/base/Vec3.h"

namespace Lattix {

struct KvWorld;
struct KvShapeInstance;

// One overlapping object pair in a substep: its links in both objects' contact
// lists, the summary collision reports read, and the stream of point records
// (a 16-bit kind, a 16-bit payload size, then the point struct), appended in
// order without padding.
struct KvContact {
    KvWorld* world;
    uint32_t objectA;         // the soft-body side
    uint32_t objectB;
    uint32_t prevA, nextA;    // neighbours in A's contact list, KvNone at the ends
    uint32_t prevB, nextB;    // neighbours in B's contact list
    Platform::Vec3 position;  // average position of the points that pushed (world)
    Platform::Vec3 normal;    // unit average normal, from B towards A
    Platform::Vec3 impulse;   // impulse those points applied to A in the last pass
    Platform::Vec3 velocity;  // average velocity of A's points relative to B's
    float distance;           // smallest separation of the points that pushed
    KvArray<uint8_t> data;    // point-record stream
    int32_t pushing;          // records that pushed in the last solver pass

    static constexpr int32_t HeaderSize = 4;

    static KvContact Create(KvWorld* _world, uint32_t _objectA, uint32_t _objectB);
    // Holds no contact point.
    bool Empty() const { return data.Length == 0; }
    // Nothing to report: no point, or none that pushed in the last pass.
    bool Silent() const { return Empty() || pushing == 0; }

    // Generation: clears the stream and finds the points of the current poses.
    void Compute(float _dT);
    // One solver pass over every record, then the summary.
    void Solve(float _dT);
    void ComputeAverage();
    void Dispose() { data.Dispose(); }
    KvShapeInstance* ShapeA() const;
    KvShapeInstance* ShapeB() const;

    template <typename T>
    void Append(int16_t _kind, const T& _point) {
        const int32_t at = data.Length;
        data.Resize(at + HeaderSize + int32_t(sizeof(T)));
        const uint16_t size = uint16_t(sizeof(T));
        std::memcpy(data.Ptr + at, &_kind, 2);
        std::memcpy(data.Ptr + at + 2, &size, 2);
        std::memcpy(data.Ptr + at + HeaderSize, &_point, sizeof(T));
    }

    // Offset of the first payload of `_kind` whose header is at or after
    // `_start`, or -1.
    int32_t Find(int16_t _kind, int32_t _start) const;
    // Offset of the header after the payload at `_payload`.
    int32_t Next(int32_t _payload) const;

    int16_t KindAt(int32_t _header) const;
    uint16_t SizeAt(int32_t _header) const;

    // The point struct at a payload offset, copied out and back (the stream
    // keeps no alignment beyond four bytes).
    template <typename T>
    T Read(int32_t _payload) const {
        T point;
        std::memcpy(&point, data.Ptr + _payload, sizeof(T));
        return point;
    }
    template <typename T>
    void Write(int32_t _payload, const T& _point) {
        std::memcpy(data.Ptr + _payload, &_point, sizeof(T));
    }

    // Append unless an equal feature pair of that kind is present.
    void AddNN(const NNPoint& _p);
    void AddNE(const NEPoint& _p);
    void AddEN(const ENPoint& _p);
    void AddEE(const EEPoint& _p);
    void AddNF(const NFPoint& _p);
    void AddFN(const FNPoint& _p);
    // Append unless a point at the same spot of that kind is present, which then
    // keeps the smaller separation. `_kind` tells static from rigid-carried B.
    void AddNX(int16_t _kind, const NXPoint& _p);
    void AddEX(int16_t _kind, const EXPoint& _p);
    void AddFX(int16_t _kind, const FXPoint& _p);

    // ---- Generation (KvContactGeneration.cpp) ------------------------------------------

    // What one triangle pair hands to the point builders. Entry k of A's feature is node
    // A(k) = ai[afi[k]], of B's B(k) = bi[bfi[k]].
    // What B is to the points generated against it.
    enum GenMode : int32_t {
        GenSoftB = 0,   // a soft body: points on both sides' nodes
        GenStaticB = 1, // a mesh, terrain or convex that does not move
        GenRigidB = 2,  // a mesh or convex carried by a rigid body
    };

    struct Gen {
        const uint32_t* ai;  // A's three corner nodes
        const uint32_t* afi; // A's feature: corner numbers 0..2 in query order
        const uint32_t* bi;  // B's three corners: nodes, mesh vertices or heightmap samples
        const uint32_t* bfi; // B's feature; null against a convex
        Platform::Vec3 n;    // unit normal of the pair, from B towards A
        float d;             // separation after the margins
        float f0;            // static friction of the pair
        float f1;            // sliding friction of the pair
        int32_t mode;        // GenMode
        bool meshFaceEdge;   // A's whole face against an edge of a mesh face
    };

    // The closest features of a triangle pair: per side 1 (vertex), 2 (edge) or 3 (face)
    // entries, their corner numbers and barycentric weights.
    struct Features {
        Platform::Vec3 n; // from B towards A
        float d;          // separation after the margins
        uint32_t countA, countB;
        uint32_t listA[3], listB[3];
        float weightA[3], weightB[3];
    };

    static uint32_t A(const Gen& _g, uint32_t _k) { return _g.ai[_g.afi[_k]]; }
    static uint32_t B(const Gen& _g, uint32_t _k) { return _g.bi[_g.bfi[_k]]; }

    // Whether two facing triangles are within reach; fills both features. `_marginA` and
    // `_marginB` are the shapes' collision margins.
    static bool FaceFaceContact(const Platform::Vec3* _a, float _marginA, const Platform::Vec3* _b, float _marginB,
                                float _shift, Features& _out);
    // Whether a point cloud lies within reach in front of a triangle; fills A's feature.
    static bool FaceConvexContact(const Platform::Vec3* _a, float _marginA, const KvShapeInstance& _b, float _marginB,
                                  float _convexMargin, float _shift, Features& _out);
    // The triangles are farther apart than `_limit` by their boxes or either one's plane.
    static bool Separated(const Platform::Vec3* _a, const Platform::Vec3* _b, float _limit);
    // All three points on one side of the plane (`_o`, `_n`), farther than the limit.
    static bool PlaneSeparation(const Platform::Vec3& _o, const Platform::Vec3& _n, const Platform::Vec3& _p0,
                                const Platform::Vec3& _p1, const Platform::Vec3& _p2, float _nn, float _limit2);
    // `_v` scaled by the bare reciprocal-square-root estimate of its squared length.
    static Platform::Vec3 Normalize(const Platform::Vec3& _v);

private:
    void TrussTrussContact(KvShapeInstance& _a, KvShapeInstance& _b);
    void TrussMeshContact(KvShapeInstance& _a, KvShapeInstance& _b);
    void TrussTerrainContact(KvShapeInstance& _a, KvShapeInstance& _b);
    void TrussConvexContact(KvShapeInstance& _a, KvShapeInstance& _b);
    void PairsTT(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _nodeA, uint32_t _nodeB, float _shift);
    void PairsTM(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _nodeA, uint32_t _nodeB, float _shift,
                 float _planeMargin, bool _rigid);
    // A's tree against one heightmap triangle's box.
    void QueryTerrain(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _node, const KvBounds& _box,
                      const uint32_t* _samples, const Platform::Vec3* _corners, float _shift);
    // A's tree against B's object box; each leaf face is tested against the whole cloud.
    void QueryConvex(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _node, const KvBounds& _box, float _shift,
                     bool _rigid);
    void TrussTrussFaces(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _faceA, uint32_t _faceB, float _shift);
    void TrussMeshFaces(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _faceA, uint32_t _faceB, float _shift,
                        bool _rigid);
    void TerrainFace(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _faceA, const uint32_t* _samples,
                     const Platform::Vec3* _corners, float _shift);
    void TerrainTriangle(KvShapeInstance& _a, KvShapeInstance& _b, const Platform::Vec3& _origin,
                         const uint32_t* _samples, float _shift, float _marginB);
    void ConvexFace(KvShapeInstance& _a, KvShapeInstance& _b, uint32_t _faceA, float _shift, bool _rigid);

    // Turns the closest features into points; corner positions in corner order.
    void ProcessFeatures(const Gen& _g, const Platform::Vec3* _a, const Platform::Vec3* _b, uint32_t _countA,
                         const float* _weightA, uint32_t _countB, const float* _weightB);
    // Clipping; corner positions in feature order.
    void ClipFaceFace(const Gen& _g, const Platform::Vec3* _a, const Platform::Vec3* _b);
    void ClipEdgeFace(const Gen& _g, const Platform::Vec3* _a, const Platform::Vec3* _b);
    void ClipFaceEdge(const Gen& _g, const Platform::Vec3* _a, const Platform::Vec3* _b);
    // Entry `_k` of one side lies over the other side's face at weights (`_u`, `_v`).
    void ClipVertexA(const Gen& _g, uint32_t _k, float _u, float _v);
    void ClipVertexB(const Gen& _g, uint32_t _k, float _u, float _v);
    // Builds the record of truss kind `_kind` (0..5) from entries (a, b, c, e) and adds it.
    void Emit(const Gen& _g, int32_t _kind, uint32_t _a, uint32_t _b, uint32_t _c, uint32_t _e, float _s, float _t);
};

} // namespace Lattix
