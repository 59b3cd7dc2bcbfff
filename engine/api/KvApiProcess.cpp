// Process-wide functions of the handle API: workers, debug lines, clearing,
// matrix composition and the status texts.
#include <cmath>

#include "engine/api/KvApi.h"
#include "engine/world/KvApiLookup.h"
#include "engine/world/KvDebug.h"
#include "engine/math/KvMath.h"
#include "engine/records/KvShape.h"
#include "engine/records/KvTruss.h"
#include "engine/api/KvAsyncStep.h"
#include "engine/world/KvWorldOps.h"

namespace Lattix {

KvArray<Platform::Vec3> KvDebug::s_start{};
KvArray<Platform::Vec3> KvDebug::s_end{};
KvArray<Platform::Vec4> KvDebug::s_color{};

namespace {

const char* const s_errors[16] = {
    "No error",
    "World doesn't exist",
    "Object doesn't exist",
    "Truss doesn't exist",
    "Rigid doesn't exist",
    "Shape doesn't exist",
    "Skin doesn't exist",
    "Matter doesn't exist",
    "Joint doesn't exist",
    "Motor doesn't exist",
    "Mesh doesn't exist",
    "Terrain doesn't exist",
    "Convex doesn't exist",
    "Operation isn't valid for this type of shape",
    "Group doesn't exist",
    "Contact doesn't exist",
};

// Destroys every live record of a pool and empties it; records still in use
// are freed by their last user.
template <typename R>
void ClearRecords(KvPool<KvPtr<R>>& _pool) {
    for (int32_t i = 0; i < _pool.Count(); ++i) {
        if (_pool.IsLiveSlot(i) && !_pool.Items[i].P->life.destroyed) KvRecordDestroy(_pool, _pool.IDs[i]);
    }
    _pool.Clear();
}

} // namespace

const char* ErrorDescription(int32_t _error) {
    return uint32_t(_error) < 16u ? s_errors[_error] : "Unknown";
}

int32_t KvThreadsStartWorkers(int32_t _count) {
    KvWorldOps::s_workerCount = _count;
    return KvOk;
}

int32_t KvThreadsStopWorkers() {
    KvWorldOps::s_workerCount = 0;
    return KvOk;
}

int32_t KvDebugGetLinesCount(int32_t& _count) {
    _count = KvDebug::s_start.Length;
    return KvOk;
}

int32_t KvDebugGetLines(Vec3* _start, Vec3* _end, Vec4* _color, int32_t _offset, int32_t _count) {
    KvDebug::s_start.Read(_offset, _start, _count);
    KvDebug::s_end.Read(_offset, _end, _count);
    KvDebug::s_color.Read(_offset, _color, _count);
    return KvOk;
}

int32_t KvDebugClear() {
    KvDebug::Clear();
    return KvOk;
}

int32_t KvClear() {
    KvAsyncStep::Sync(); // no advance may run on what is freed below
    KvGlobals* g = KvGlobals::Get();
    ClearRecords(g->shapes);
    ClearRecords(g->trusses);
    for (int32_t i = 0; i < g->worlds.Count(); ++i) {
        if (!g->worlds.IsLiveSlot(i)) continue;
        KvWorldOps::Destroy(g->worlds.Items[i].P);
    }
    g->worlds.Clear();
    KvDebug::Clear();
    return KvOk;
}

int32_t KvComposeMatrix(const Vec3& _translation, const Quat& _rotation, const Vec3& _scale, Mat4& _matrix) {
    const float x = _rotation.x, y = _rotation.y, z = _rotation.z, w = _rotation.w;
    const float sx = _scale.x, sy = _scale.y, sz = _scale.z;
    _matrix.c0 = Vec4{sx * ((1.0f - 2.0f * y * y) - 2.0f * z * z), sx * (2.0f * x * y + 2.0f * z * w),
                      sx * (2.0f * x * z - 2.0f * y * w), 0.0f};
    _matrix.c1 = Vec4{sy * (2.0f * x * y - 2.0f * z * w), sy * ((1.0f - 2.0f * x * x) - 2.0f * z * z),
                      sy * (2.0f * y * z + 2.0f * x * w), 0.0f};
    _matrix.c2 = Vec4{sz * (2.0f * x * z + 2.0f * y * w), sz * (2.0f * y * z - 2.0f * x * w),
                      sz * ((1.0f - 2.0f * x * x) - 2.0f * y * y), 0.0f};
    _matrix.c3 = Vec4{_translation.x, _translation.y, _translation.z, 1.0f};
    return KvOk;
}

// For matrices without shear: columns of unit length give the rotation, their
// lengths the scale. A zero column gives a non-finite rotation, a mirror lands in
// the rotation; neither is guarded.
int32_t KvDecomposeMatrix(const Mat4& _matrix, Vec3& _translation, Quat& _rotation, Vec3& _scale) {
    auto length = [](const Vec4& _c) { return std::sqrt((_c.x * _c.x + _c.y * _c.y) + _c.z * _c.z); };
    const float sx = length(_matrix.c0), sy = length(_matrix.c1), sz = length(_matrix.c2);
    const float ix = 1.0f / sx, iy = 1.0f / sy, iz = 1.0f / sz;
    const Platform::Mat3 rotation{{_matrix.c0.x * ix, _matrix.c0.y * ix, _matrix.c0.z * ix},
                                  {_matrix.c1.x * iy, _matrix.c1.y * iy, _matrix.c1.z * iy},
                                  {_matrix.c2.x * iz, _matrix.c2.y * iz, _matrix.c2.z * iz}};
    _translation = Vec3{_matrix.c3.x, _matrix.c3.y, _matrix.c3.z};
    _rotation = KvMath::quaternion(rotation);
    _scale = Vec3{sx, sy, sz};
    return KvOk;
}

} // namespace Lattix
