// Process-wide wrappers: workers, debug lines, clearing, matrices.
#include <vector>

#include "platform/render/DebugDraw.h"
#include "runtime/native/KvNativeCall.h"

using namespace Lattix;
using Call = KvNativeCall;

void KvNative::ThreadsStartWorkers(int32_t _count) { Call::Run(KvThreadsStartWorkers, _count); }
void KvNative::ThreadsStopWorkers() { Call::Run(KvThreadsStopWorkers); }
// Does not wait for the advance in flight. The preset of -1 keeps a failed call distinct from an
// empty line list.
int32_t KvNative::DebugGetLinesCount() { return Call::GetNoWait<int32_t>(-1, KvDebugGetLinesCount); }
void KvNative::DebugGetLines(std::span<Vec3> _start, std::span<Vec3> _end, std::span<Vec4> _color, int32_t _offset,
                             int32_t _count) {
    Call::RunNoWait(KvDebugGetLines, Call::First(_start, "start", _count), Call::First(_end, "end", _count),
                    Call::First(_color, "color", _count), _offset, _count);
}
void KvNative::DebugClear() { Call::RunNoWait(KvDebugClear); }

void KvNative::DebugDraw() {
    const int32_t n = DebugGetLinesCount();
    // Covers both the failure value -1 and an empty list. Going on with 0 would make First throw
    // on the empty vectors.
    if (n <= 0) return;
    // Sizing ends from starts works because declarators in one declaration are initialised left to
    // right.
    std::vector<Vec3> starts(static_cast<std::size_t>(n)), ends(starts.size());
    std::vector<Vec4> colors(starts.size());
    DebugGetLines(starts, ends, colors, 0, n);
    for (std::size_t i = 0; i < starts.size(); ++i)
        Platform::DebugDraw::DrawLine(starts[i], ends[i], {colors[i].x, colors[i].y, colors[i].z, colors[i].w});
}

void KvNative::Clear() { Call::Run(KvClear); }

void KvNative::ComposeMatrix(Mat4& _matrix, Vec3 _translation, Quat _rotation, Vec3 _scale) {
    // The matrix comes first here but last in the core's call, and needs std::ref so that the
    // result reaches the caller and not a copy.
    Call::Run(KvComposeMatrix, _translation, _rotation, _scale, std::ref(_matrix));
}
void KvNative::DecomposeMatrix(const Mat4& _matrix, Vec3& _translation, Quat& _rotation, Vec3& _scale) {
    Call::RunNoWait(KvDecomposeMatrix, _matrix, std::ref(_translation), std::ref(_rotation), std::ref(_scale));
}
