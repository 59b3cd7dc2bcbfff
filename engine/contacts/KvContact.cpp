/*
 * Keeps the point records of one object pair free of duplicates and walks the byte stream that
 * holds them. A new point enters through an Add method, which hands its own sameness test to a
 * shared scan: Find reaches the next payload of the kind, Next steps past it to the following
 * header. A match ends the scan; kinds that name nodes on both sides then leave the stored record
 * alone, while the NX, EX and FX kinds let the smaller d win. Without a match the point is
 * appended, so stream order is order of discovery.
 */
#include "engine/contacts/KvContact.h"

#include <cmath>

#include "engine/math/KvEpsilon.h"
#include "engine/world/KvWorld.h"

namespace Lattix {

namespace {

// Scans the records of `_kind` in stream order; `_same` says whether a stored
// point is the new one's; `_replace` whether it then gives way to the new one.
template <typename T, typename Same, typename Replace>
void AddMerged(KvContact& _c, int16_t _kind, const T& _point, Same&& _same, Replace&& _replace) {
    // Find expects a header offset and returns a payload offset, so Next has to turn one into the
    // other before the search can resume behind the record just read.
    for (int32_t at = _c.Find(_kind, 0); at >= 0; at = _c.Find(_kind, _c.Next(at))) {
        const T stored = _c.Read<T>(at);
        if (!_same(stored)) continue;
        if (_replace(stored)) _c.Write(at, _point);
        // The scan stops at the first match even when nothing was written; going on would reach
        // Append and store the spot twice.
        return;
    }
    _c.Append(_kind, _point);
}

template <typename T>
void AddUnique(KvContact& _c, int16_t _kind, const T& _point, bool (*_same)(const T&, const T&)) {
    // The replace test is constantly false, so the first record found for a feature pair stays and
    // a later one with a smaller d is dropped.
    AddMerged(
        _c, _kind, _point, [&](const T& _s) { return _same(_s, _point); }, [](const T&) { return false; });
}

} // namespace

KvContact KvContact::Create(KvWorld* _world, uint32_t _objectA, uint32_t _objectB) {
    KvContact c{};
    c.world = _world;
    c.objectA = _objectA;
    c.objectB = _objectB;
    c.prevA = c.nextA = c.prevB = c.nextB = KvNone;
    return c;
}

KvShapeInstance* KvContact::ShapeA() const {
    return world->shapes.Get(world->objects.Get(objectA).shapeID).instance;
}

KvShapeInstance* KvContact::ShapeB() const {
    return world->shapes.Get(world->objects.Get(objectB).shapeID).instance;
}

int16_t KvContact::KindAt(int32_t _header) const {
    int16_t kind;
    // The stream is plain bytes, so the field is copied out rather than read through a cast
    // pointer, which would assume alignment and type.
    std::memcpy(&kind, data.Ptr + _header, 2);
    return kind;
}

uint16_t KvContact::SizeAt(int32_t _header) const {
    uint16_t size;
    std::memcpy(&size, data.Ptr + _header + 2, 2);
    return size;
}

// The start must be a header offset or the end of the stream. With one 40-byte payload, its header
// is at 0 and its payload at 4; a search from 44 finds 48 beyond the length and gives -1, as does
// a search in an empty stream.
int32_t KvContact::Find(int16_t _kind, int32_t _start) const {
    if (_start + HeaderSize > data.Length) return -1;
    while (KindAt(_start) != _kind) {
        _start += HeaderSize + SizeAt(_start);
        if (_start + HeaderSize > data.Length) return -1;
    }
    return _start + HeaderSize;
}

// The size sits in the header just before the payload: payload 4 with size 40 gives 44.
int32_t KvContact::Next(int32_t _payload) const { return _payload + SizeAt(_payload - HeaderSize); }

void KvContact::AddNN(const NNPoint& _p) {
    AddUnique<NNPoint>(*this, KvKindNN, _p, [](const NNPoint& _s, const NNPoint& _n) {
        return _s.a0 == _n.a0 && _s.b0 == _n.b0;
    });
}

void KvContact::AddNE(const NEPoint& _p) {
    AddUnique<NEPoint>(*this, KvKindNE, _p, [](const NEPoint& _s, const NEPoint& _n) {
        return _s.a0 == _n.a0 && _s.b0 == _n.b0 && _s.b1 == _n.b1;
    });
}

void KvContact::AddEN(const ENPoint& _p) {
    AddUnique<ENPoint>(*this, KvKindEN, _p, [](const ENPoint& _s, const ENPoint& _n) {
        return _s.a0 == _n.a0 && _s.a1 == _n.a1 && _s.b0 == _n.b0;
    });
}

// Nodes are compared in stored order, so edge 3-7 and edge 7-3 count as different here, unlike in
// AddEX.
void KvContact::AddEE(const EEPoint& _p) {
    AddUnique<EEPoint>(*this, KvKindEE, _p, [](const EEPoint& _s, const EEPoint& _n) {
        return _s.a0 == _n.a0 && _s.a1 == _n.a1 && _s.b0 == _n.b0 && _s.b1 == _n.b1;
    });
}

void KvContact::AddNF(const NFPoint& _p) {
    AddUnique<NFPoint>(*this, KvKindNF, _p, [](const NFPoint& _s, const NFPoint& _n) {
        return _s.a0 == _n.a0 && _s.b0 == _n.b0 && _s.b1 == _n.b1 && _s.b2 == _n.b2;
    });
}

void KvContact::AddFN(const FNPoint& _p) {
    AddUnique<FNPoint>(*this, KvKindFN, _p, [](const FNPoint& _s, const FNPoint& _n) {
        return _s.a0 == _n.a0 && _s.a1 == _n.a1 && _s.a2 == _n.a2 && _s.b0 == _n.b0;
    });
}

// One record per node of A and kind: a stored d of 0.02 gives way to 0.01 and the whole record is
// overwritten in its place. An equal d keeps the stored one.
void KvContact::AddNX(int16_t _kind, const NXPoint& _p) {
    AddMerged(
        *this, _kind, _p, [&](const NXPoint& _s) { return _s.a0 == _p.a0; },
        [&](const NXPoint& _s) { return _p.d < _s.d; });
}

void KvContact::AddEX(int16_t _kind, const EXPoint& _p) {
    AddMerged(
        *this, _kind, _p,
        [&](const EXPoint& _s) {
            // The weight s belongs to the second node, so turning the edge round turns s into 1 -
            // s: nodes 3, 7 at 0.25 are the same spot as nodes 7, 3 at 0.75.
            const bool same = _s.a0 == _p.a0 && _s.a1 == _p.a1 && std::fabs(_s.s - _p.s) < KvEpsilon;
            const bool reversed = _s.a0 == _p.a1 && _s.a1 == _p.a0 && std::fabs(_s.s - (1.0f - _p.s)) < KvEpsilon;
            return same || reversed;
        },
        [&](const EXPoint& _s) { return _p.d < _s.d; });
}

void KvContact::AddFX(int16_t _kind, const FXPoint& _p) {
    AddMerged(
        *this, _kind, _p,
        [&](const FXPoint& _s) {
            // Both weights must agree as well as the corners, so one face can hold several points
            // of the same kind at different spots.
            return _s.a0 == _p.a0 && _s.a1 == _p.a1 && _s.a2 == _p.a2 && std::fabs(_s.s - _p.s) < KvEpsilon &&
                   std::fabs(_s.t - _p.t) < KvEpsilon;
        },
        [&](const FXPoint& _s) { return _p.d < _s.d; });
}

} // namespace Lattix
