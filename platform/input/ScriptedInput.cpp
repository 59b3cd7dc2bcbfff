/*
 * Queues scripted events as closures and replays them on the next poll's report.
 */
#include "platform/input/ScriptedInput.h"

#include "platform/input/InputReport.h"

namespace Platform {

void ScriptedInput::MouseMotion(Vec2 _position, Vec2 _delta) {
    // Kept so that the one-argument MouseMotion can work out its next delta.
    m_mousePosition = _position;
    Record<&InputEvents::MouseMotion>(_position, _delta);
}

void ScriptedInput::Poll(InputReport& _report) {
    // Taken out first, so a step that records more events fills the next poll's script, not the
    // vector being walked.
    std::vector<std::function<void(InputEvents&)>> script = std::move(m_script);
    m_script.clear();
    for (auto& step : script) step(_report);
    if (accelerometerPresent) _report.Acceleration(m_acceleration);
}

} // namespace Platform
