#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/containers/KvAssert.h"
#include "engine/containers/KvMemory.h"

namespace Lattix {

// A growable array over one native block. A plain value: all zero is a valid
// empty array, copies alias the block, and only the owner disposes it.
// Elements are moved and compared as bytes; no constructor or destructor runs.
template <typename T>
struct KvArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are plain values");

    T* Ptr;           // element 0; null while no block is owned
    int32_t Length;   // elements in use
    int32_t Capacity; // elements the block holds

    bool IsCreated() const { return Ptr != nullptr; }

    T& operator[](int32_t _i) {
        KV_ASSERT(_i >= 0 && _i < Length);
        return Ptr[_i];
    }
    const T& operator[](int32_t _i) const {
        KV_ASSERT(_i >= 0 && _i < Length);
        return Ptr[_i];
    }
    T& operator[](uint32_t _i) {
        KV_ASSERT(_i < uint32_t(Length));
        return Ptr[_i];
    }
    const T& operator[](uint32_t _i) const {
        KV_ASSERT(_i < uint32_t(Length));
        return Ptr[_i];
    }

    void Reserve(int32_t _capacity) {
        if (Capacity >= _capacity) return;
        T* block = static_cast<T*>(KvMemory::Allocate(static_cast<std::size_t>(int64_t(_capacity) * int64_t(sizeof(T)))));
        if (Ptr) {
            if (Length > 0) std::memcpy(static_cast<void*>(block), Ptr, std::size_t(Length) * sizeof(T));
            KvMemory::Free(Ptr);
        }
        Ptr = block;
        Capacity = _capacity;
    }

    void Resize(int32_t _length) {
        if (Capacity < _length) Reserve(_length > 2 * Capacity ? _length : 2 * Capacity);
        if (Length < _length) {
            KvMemory::Zero(Ptr + Length, std::size_t(_length - Length) * sizeof(T));
        }
        Length = _length;
    }

    void Add(const T& _value) {
        if (Length == Capacity) Reserve(2 * Length > 4 ? 2 * Length : 4);
        std::memcpy(static_cast<void*>(Ptr + Length), &_value, sizeof(T));
        ++Length;
    }

    void RemoveLast() {
        KV_ASSERT(Length > 0);
        --Length;
    }
    T& Last() {
        KV_ASSERT(Length > 0);
        return Ptr[Length - 1];
    }
    const T& Last() const {
        KV_ASSERT(Length > 0);
        return Ptr[Length - 1];
    }
    void Clear() { Length = 0; }

    void CopyFrom(const KvArray& _other) {
        Resize(_other.Length);
        if (_other.Length > 0) {
            std::memcpy(static_cast<void*>(Ptr), _other.Ptr, std::size_t(_other.Length) * sizeof(T));
        }
    }

    // Copy `_count` elements between a caller's buffer and this array from
    // element `_at` on, as the API's ranged setters and getters do.
    void Write(int32_t _at, const T* _values, int32_t _count) {
        for (int32_t i = 0; i < _count; ++i) Ptr[_at + i] = _values[i];
    }
    void Read(int32_t _at, T* _values, int32_t _count) const {
        for (int32_t i = 0; i < _count; ++i) _values[i] = Ptr[_at + i];
    }

    // Byte-wise search: 0.0 does not match -0.0, a NaN matches its own bits.
    int32_t IndexOf(const T& _value) const {
        for (int32_t i = 0; i < Length; ++i) {
            if (std::memcmp(Ptr + i, &_value, sizeof(T)) == 0) return i;
        }
        return -1;
    }

    void Dispose() {
        if (Ptr) KvMemory::Free(Ptr);
        Ptr = nullptr;
        Length = 0;
        Capacity = 0;
    }
};

} // namespace Lattix
