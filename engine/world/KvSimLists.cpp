/*
 * Turns the world's active objects into flat lists of instance pointers that a substep's work can
 * index, resolving each object's handles on the way. Both methods clear the output first, so one
 * array can be reused every substep.
 */
#include "engine/world/KvSimLists.h"

#include "engine/instances/KvTrussInstance.h"

namespace Lattix {

int32_t KvSimLists::ActiveTrusses(KvWorld* _world, KvArray<KvTrussRef>& _out) {
    _out.Clear();
    for (int32_t i = 0; i < _world->active.Length; ++i) {
        const KvObject& o = _world->objects.Get(_world->active[i]);
        if (_world->trusses.Exists(o.trussID)) _out.Add(KvTrussRef{_world->trusses.Get(o.trussID).instance});
    }
    return _out.Length;
}

int32_t KvSimLists::ActiveIntegrateItems(KvWorld* _world, KvArray<KvIntegrateItem>& _out, int32_t& _nodes,
                                         Which _which) {
    _out.Clear();
    _nodes = 0;
    for (int32_t i = 0; i < _world->active.Length; ++i) {
        const KvObject& o = _world->objects.Get(_world->active[i]);
        KvTrussInstance* truss = _world->trusses.Exists(o.trussID) ? _world->trusses.Get(o.trussID).instance : nullptr;
        KvShapeInstance* shape = _world->shapes.Exists(o.shapeID) ? _world->shapes.Get(o.shapeID).instance : nullptr;
        // Objects with neither instance are dropped even for All. An object with only a shape
        // passes as NotSoft with a null truss and adds no nodes.
        if ((!truss && !shape) || (truss && _which == Which::NotSoft) || (!truss && _which == Which::Soft)) continue;
        if (truss) _nodes += truss->NodeCount();
        _out.Add(KvIntegrateItem{truss, shape});
    }
    return _out.Length;
}

} // namespace Lattix
