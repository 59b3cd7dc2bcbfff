/*
 * Keeps the frame's lines in one list that grows until cleared, so whoever consumes them must
 * clear it afterwards.
 */
#include "platform/render/DebugDraw.h"

namespace Platform {

namespace {
std::vector<DebugDraw::Line>& Lines() {
    static std::vector<DebugDraw::Line> lines;
    return lines;
}
} // namespace

void DebugDraw::DrawLine(Vec3 _start, Vec3 _end, Color _color) { Lines().push_back({_start, _end, _color}); }
const std::vector<DebugDraw::Line>& DebugDraw::lines() { return Lines(); }
void DebugDraw::Clear() { Lines().clear(); }

} // namespace Platform
