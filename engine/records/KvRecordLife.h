#pragma once

#include <cstdint>

#include "engine/containers/KvMemory.h"
#include "engine/containers/KvPool.h"

namespace Lattix {

// Lifetime of a shared resource record. Instances and bound shapes hold records
// by pointer (and shapes reach their resource by handle), so a record destroyed
// through the API while still in use is only marked: the API stops seeing it at
// once, and its memory and pool slot go when its last user lets go.
struct KvRecordLife {
    uint32_t users;     // instances and shape bindings that use the record
    uint32_t destroyed; // 1 once the API destroyed it while in use
};

// Live as far as the API is concerned.
template <typename R>
bool KvRecordLive(const KvPool<KvPtr<R>>& _pool, uint32_t _id) {
    return _pool.Exists(_id) && !_pool.Get(_id).P->life.destroyed;
}

template <typename R>
void KvRecordFree(KvPool<KvPtr<R>>& _pool, R* _record) {
    _record->Dispose();
    // The pool may have been emptied (KvClear) since the record was orphaned.
    if (_pool.Exists(_record->ID) && _pool.Get(_record->ID).P == _record) _pool.Remove(_record->ID);
    KvMemory::Delete(_record);
}

template <typename R>
void KvRecordRetain(R* _record) {
    ++_record->life.users;
}

template <typename R>
void KvRecordRelease(KvPool<KvPtr<R>>& _pool, R* _record) {
    if (--_record->life.users == 0 && _record->life.destroyed) KvRecordFree(_pool, _record);
}

// The API's destroy: frees now, or marks the record for its last user to free.
template <typename R>
void KvRecordDestroy(KvPool<KvPtr<R>>& _pool, uint32_t _id) {
    R* record = _pool.Get(_id).P;
    if (record->life.users == 0) {
        KvRecordFree(_pool, record);
    } else {
        record->life.destroyed = 1;
    }
}

// The API's create: a zeroed record with its handle in `ID`, or null when the
// pool is full.
template <typename R>
R* KvRecordCreate(KvPool<KvPtr<R>>& _pool) {
    R* record = KvMemory::New<R>();
    uint32_t id = _pool.Add(KvPtr<R>(record));
    if (id == KvNone) {
        KvMemory::Delete(record);
        return nullptr;
    }
    record->ID = id;
    return record;
}

} // namespace Lattix
