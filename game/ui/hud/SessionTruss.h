#pragma once

#include "game/ui/hud/IHudTruss.h"
#include "platform/scene/Ptr.h"

namespace Bentfold::Gameplay {
class TrussTools;
}

namespace Bentfold::UI {

// The HUD's truss button and grab over the session's own truss tools (which may go first).
class SessionTruss final : public IHudTruss {
public:
    explicit SessionTruss(Gameplay::TrussTools& _tools);

    bool visible() const override;
    void Toggle() override;
    bool TryGrab(Platform::Vec2 _screen) override;
    void DragTo(Platform::Vec2 _screen) override;
    void Release() override;

private:
    Platform::Ptr<Gameplay::TrussTools> m_tools;
};

} // namespace Bentfold::UI
