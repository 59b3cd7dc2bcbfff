#pragma once

#include "game/ui/hud/IHudPlacement.h"
#include "platform/scene/Ptr.h"

namespace Bentfold::Gameplay {
class PropPlacement;
}

namespace Bentfold::UI {

// The HUD's placement controls over the session's own prop placement. The tool lives on the
// session's object, so it may go first: then nothing is being placed.
class SessionPlacement final : public IHudPlacement {
public:
    explicit SessionPlacement(Gameplay::PropPlacement& _tool);

    bool active() const override;
    const Gameplay::PropDefinition* prop() const override;
    float lift() const override;
    void Begin(const Gameplay::PropDefinition* _prop) override;
    void Confirm() override;
    void Cancel() override;
    void SetTurn(float _turn) override;
    void SetRaise(float _raise) override;
    Platform::Event<>& changed() override;

private:
    Platform::Ptr<Gameplay::PropPlacement> m_tool;
    Platform::Event<> m_gone;
};

} // namespace Bentfold::UI
