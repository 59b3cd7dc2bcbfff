/*
 * Passes the HUD's truss calls on to the session's tools, testing the pointer each time.
 */
#include "game/ui/hud/SessionTruss.h"

#include "game/gameplay/tools/TrussTools.h"

namespace Bentfold::UI {

SessionTruss::SessionTruss(Gameplay::TrussTools& _tools) : m_tools(&_tools) {}

bool SessionTruss::visible() const { return m_tools && m_tools->visible; }

void SessionTruss::Toggle() {
    if (m_tools) m_tools->Toggle();
}

// False means either that no node was taken or that the tools are gone.
bool SessionTruss::TryGrab(Platform::Vec2 _screen) { return m_tools && m_tools->TryGrab(_screen); }

void SessionTruss::DragTo(Platform::Vec2 _screen) {
    if (m_tools) m_tools->DragTo(_screen);
}

void SessionTruss::Release() {
    if (m_tools) m_tools->Release();
}

} // namespace Bentfold::UI
