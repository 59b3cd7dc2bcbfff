#pragma once

// Handle checks shared by the API's families: each answers null for a handle
// that names nothing, so a function can turn it into its status code.

#include <cstdint>

#include "engine/containers/KvGlobals.h"
#include "engine/records/KvRecordLife.h"
#include "engine/world/KvWorld.h"

namespace Lattix {

inline KvWorld* FindWorld(int32_t _worldID) {
    KvGlobals* g = KvGlobals::Get();
    return g->worlds.Exists(uint32_t(_worldID)) ? g->worlds.Get(uint32_t(_worldID)).P : nullptr;
}

// The item of a world pool (`w->objects`, `w->groups`, `w->contacts`, ...).
template <typename Item>
Item* FindItem(KvPool<Item>& _pool, int32_t _id) {
    return _pool.Exists(uint32_t(_id)) ? &_pool.Get(uint32_t(_id)) : nullptr;
}

inline KvObject* FindObject(KvWorld* _world, int32_t _objectID) { return FindItem(_world->objects, _objectID); }

template <typename R>
R* FindRecord(KvPool<KvPtr<R>>& _pool, int32_t _id) {
    return KvRecordLive(_pool, uint32_t(_id)) ? _pool.Get(uint32_t(_id)).P : nullptr;
}

// The instance of an item pool of a world (`w->trusses`, `w->rigids`, ...).
template <typename Item>
auto FindInstance(KvPool<Item>& _pool, int32_t _id) -> decltype(_pool.Get(0u).instance) {
    Item* item = FindItem(_pool, _id);
    return item ? item->instance : nullptr;
}

inline int32_t Flag(bool _yes) { return _yes ? 1 : 0; }

} // namespace Lattix
