#pragma once

#include <memory>
#include <string>

#include "game/ui/hud/HudFrame.h"
#include "game/ui/hud/PointerHold.h"
#include "game/ui/kit/UiKit.h"
#include "platform/base/Event.h"
#include "platform/ui/Element.h"

namespace Bentfold::UI {

// A press-and-hold button of the HUD (pedals, steering, handbrake, bucket, lift and prop buttons):
// "hold" with its painted frame and an optional icon; held while the one pointer that pressed it
// stays down. The HUD copies `changed` into the driver input.
class HoldButton : public Platform::Ui::Element {
public:
    static constexpr float Cut = 26.0f;
    static constexpr const char* PressedClass = "hold--pressed";

    // `_icon`: a glyph, or empty for none. The frame is round for "hold--hand" and "hold--small".
    HoldButton(std::string _icon, const Classes& _classes);

    bool held() const { return m_held; }
    // Nothing when unchanged; else sets held, toggles "hold--pressed", lights the frame and raises
    // `changed`.
    void Set(bool _held);
    // Lets go when `_pointerId` is the holding pointer.
    void Release(int _pointerId) { m_hold.Release(_pointerId); }
    // The holding pointer, -1 when none.
    int pointer() const { return m_hold.pointer(); }

    HudFrame& frame() const { return *m_frame; }

    Platform::Event<bool> changed;

private:
    std::shared_ptr<HudFrame> m_frame;
    bool m_held = false;
    PointerHold m_hold;
};

} // namespace Bentfold::UI
