#pragma once

#include "platform/base/Event.h"

namespace Bentfold::Gameplay {
struct PropDefinition;
}

namespace Bentfold::UI {

// What the HUD uses of the prop placement: begin, confirm or cancel placing a prop, and the turn
// and raise the placement panel's buttons hold.
class IHudPlacement {
public:
    virtual ~IHudPlacement() = default;
    // A prop is being placed.
    virtual bool active() const = 0;
    // The prop being placed; null when none.
    virtual const Gameplay::PropDefinition* prop() const = 0;
    // Metres above the ground the prop is held at.
    virtual float lift() const = 0;
    virtual void Begin(const Gameplay::PropDefinition* _prop) = 0;
    virtual void Confirm() = 0;
    virtual void Cancel() = 0;
    // -1..1 each frame: turning left or right, lowering or raising.
    virtual void SetTurn(float _turn) = 0;
    virtual void SetRaise(float _raise) = 0;
    // After placing began, ended or changed its prop.
    virtual Platform::Event<>& changed() = 0;
};

} // namespace Bentfold::UI
