#pragma once

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "engine/containers/KvHandle.h"
#include "engine/containers/KvIndex.h"

namespace Lattix {

// A slot pool naming its elements by handles. Free slots form a LIFO list
// threaded through `IDs`. Must be made by Create: an all-zero pool is not empty.
template <typename T>
struct KvPool {
    // Slot 0xFFFF is never handed out: with serial 0xFFFF its handle would be
    // all ones, which reads as none. So a pool holds at most 65,535 slots and
    // refuses further additions with KvNone.
    static constexpr int32_t MaxSlots = 0xFFFF;

    KvArray<T> Items;      // the element of each slot
    KvArray<uint32_t> IDs; // live handle, or for a free slot the next free slot
    uint32_t Free;         // first free slot; KvNone when the list is empty

    static KvPool Create() {
        KvPool pool{};
        pool.Free = KvNone;
        return pool;
    }

    int32_t Count() const { return Items.Length; }
    // No slot left: the next Add would be refused.
    bool IsFull() const { return Free == KvNone && Items.Length >= MaxSlots; }

    // The new handle, or KvNone when the pool is full (no serial is drawn then).
    uint32_t Add(const T& _item) {
        uint32_t slot;
        if (Free == KvNone) {
            if (IsFull()) return KvNone;
            slot = uint32_t(Items.Length);
            uint32_t handle = (KvIndex::Next() << 16) | (slot & 0xFFFFu);
            IDs.Add(handle);
            Items.Add(_item);
        } else {
            slot = Free;
            Free = IDs[slot];
            IDs[slot] = (KvIndex::Next() << 16) | (slot & 0xFFFFu);
            Items[slot] = _item;
        }
        return IDs[slot];
    }

    bool Exists(uint32_t _handle) const {
        uint32_t slot = KvHandleSlot(_handle);
        return slot < uint32_t(IDs.Length) && IDs[slot] == _handle;
    }

    T& Get(uint32_t _handle) { return Items[KvHandleSlot(_handle)]; }
    const T& Get(uint32_t _handle) const { return Items[KvHandleSlot(_handle)]; }
    T* GetPtr(uint32_t _handle) { return Items.Ptr + KvHandleSlot(_handle); }

    // Zeroes the element (nothing it points to is freed) and pushes its slot on
    // the free list. The handle must exist.
    void Remove(uint32_t _handle) {
        KV_ASSERT(Exists(_handle));
        uint32_t slot = KvHandleSlot(_handle);
        KvMemory::Zero(Items.Ptr + slot, sizeof(T));
        IDs[slot] = Free;
        Free = slot;
    }

    bool IsLiveSlot(int32_t _slot) const { return (IDs[_slot] & 0xFFFFu) == uint32_t(_slot); }

    void Clear() {
        Items.Clear();
        IDs.Clear();
        Free = KvNone;
    }

    void Dispose() {
        Items.Dispose();
        IDs.Dispose();
        Free = KvNone;
    }
};

// A pointer to a record made by KvMemory::New; records keep their address when
// the pool that names them grows.
template <typename T>
struct KvPtr {
    T* P;

    KvPtr() = default;
    explicit KvPtr(T* _p) : P(_p) {}
};

} // namespace Lattix
