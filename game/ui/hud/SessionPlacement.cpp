/*
 * Passes the HUD's placement calls on to the session's tool, testing the pointer on each one: once
 * the tool is gone, queries answer false, null or zero and commands do nothing.
 */
#include "game/ui/hud/SessionPlacement.h"

#include "game/gameplay/session/PropPlacement.h"

namespace Bentfold::UI {

SessionPlacement::SessionPlacement(Gameplay::PropPlacement& _tool) : m_tool(&_tool) {}

bool SessionPlacement::active() const { return m_tool && m_tool->active(); }

const Gameplay::PropDefinition* SessionPlacement::prop() const { return m_tool ? m_tool->prop() : nullptr; }

float SessionPlacement::lift() const { return m_tool ? m_tool->lift : 0.0f; }

void SessionPlacement::Begin(const Gameplay::PropDefinition* _prop) {
    if (m_tool) m_tool->Begin(_prop);
}

void SessionPlacement::Confirm() {
    if (m_tool) m_tool->Confirm();
}

void SessionPlacement::Cancel() {
    if (m_tool) m_tool->Cancel();
}

void SessionPlacement::SetTurn(float _turn) {
    if (m_tool) m_tool->turn = _turn;
}

void SessionPlacement::SetRaise(float _raise) {
    if (m_tool) m_tool->raise = _raise;
}

// The fallback is a member, so the returned reference stays valid; this class never raises it.
Platform::Event<>& SessionPlacement::changed() { return m_tool ? m_tool->changed : m_gone; }

} // namespace Bentfold::UI
