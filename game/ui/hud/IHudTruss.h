#pragma once

#include "platform/base/Vec2.h"

namespace Bentfold::UI {

// What the HUD uses of the truss view: showing it, and grabbing, dragging and letting go of a node
// under a finger (screen pixels, origin at the bottom left).
class IHudTruss {
public:
    virtual ~IHudTruss() = default;
    virtual bool visible() const = 0;
    virtual void Toggle() = 0;
    // True when a node is now held.
    virtual bool TryGrab(Platform::Vec2 _screen) = 0;
    virtual void DragTo(Platform::Vec2 _screen) = 0;
    virtual void Release() = 0;
};

} // namespace Bentfold::UI
