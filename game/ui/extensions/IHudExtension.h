#pragma once

namespace Platform::Ui {
class Element;
}

namespace Bentfold::Gameplay {
class GameSession;
}

namespace Bentfold::UI {

class HudScreen;

// A part of the driving HUD that a feature adds (career, online). Attach runs once per built HUD,
// after the HUD's own elements; Detach when the HUD goes, also when it never built itself. A part
// ignores sessions whose mode is not its own.
class IHudExtension {
public:
    virtual ~IHudExtension() = default;
    virtual void Attach(HudScreen& _hud, Platform::Ui::Element& _root, Gameplay::GameSession& _session) = 0;
    virtual void Detach() = 0;
};

} // namespace Bentfold::UI
