#pragma once

#include "engine/containers/KvArray.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

// Debug line segments, process-wide; read and emptied through the API only.
struct KvDebug {
    static KvArray<Platform::Vec3> s_start;
    static KvArray<Platform::Vec3> s_end;
    static KvArray<Platform::Vec4> s_color;

    static void Clear() {
        s_start.Clear();
        s_end.Clear();
        s_color.Clear();
    }
};

} // namespace Lattix
