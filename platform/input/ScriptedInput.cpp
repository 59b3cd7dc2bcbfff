#include "platform/input/ScriptedInput.h"

#include "platform/input/InputReport.h"

namespace Platform {

void ScriptedInput::KeyDown(Key _key) {
    m_script.push_back([_key](InputReport& _report) { _report.KeyDown(_key); });
}

void ScriptedInput::KeyUp(Key _key) {
    m_script.push_back([_key](InputReport& _report) { _report.KeyUp(_key); });
}

void ScriptedInput::MouseMotion(Vec2 _position) {
    Vec2 delta = _position - m_mousePosition;
    m_mousePosition = _position;
    m_script.push_back([_position, delta](InputReport& _report) { _report.MouseMotion(_position, delta); });
}

void ScriptedInput::MouseButtonDown(MouseButton _button) {
    m_script.push_back([_button](InputReport& _report) { _report.MouseButtonDown(_button); });
}

void ScriptedInput::MouseButtonUp(MouseButton _button) {
    m_script.push_back([_button](InputReport& _report) { _report.MouseButtonUp(_button); });
}

void ScriptedInput::MouseWheel(Vec2 _turns) {
    m_script.push_back([_turns](InputReport& _report) { _report.MouseWheel(_turns); });
}

void ScriptedInput::TouchDown(std::int64_t _finger, Vec2 _position) {
    m_script.push_back([=](InputReport& _report) { _report.TouchDown(_finger, _position); });
}

void ScriptedInput::TouchMove(std::int64_t _finger, Vec2 _position) {
    m_script.push_back([=](InputReport& _report) { _report.TouchMove(_finger, _position); });
}

void ScriptedInput::TouchUp(std::int64_t _finger, Vec2 _position) {
    m_script.push_back([=](InputReport& _report) { _report.TouchUp(_finger, _position); });
}

void ScriptedInput::TouchCancel(std::int64_t _finger) {
    m_script.push_back([_finger](InputReport& _report) { _report.TouchCancel(_finger); });
}

void ScriptedInput::SetGamepad(std::int64_t _pad, const Gamepad& _state) {
    m_script.push_back([_pad, _state](InputReport& _report) { _report.GamepadState(_pad, _state); });
}

void ScriptedInput::RemoveGamepad(std::int64_t _pad) {
    m_script.push_back([_pad](InputReport& _report) { _report.GamepadRemoved(_pad); });
}

void ScriptedInput::Poll(InputReport& _report) {
    std::vector<std::function<void(InputReport&)>> script = std::move(m_script);
    m_script.clear();
    for (auto& step : script) step(_report);
    if (accelerometerPresent) _report.Acceleration(m_acceleration);
}

} // namespace Platform
