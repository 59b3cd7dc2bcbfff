#pragma once

#include <cstdint>
#include <cstring>

#include "engine/containers/KvArray.h"
#include "engine/contacts/KvContactPoints.h"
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
};

} // namespace Lattix
