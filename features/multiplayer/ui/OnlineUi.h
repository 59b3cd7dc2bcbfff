#pragma once

#include <memory>
#include <string>

#include "game/ui/kit/UiKit.h"
#include "platform/ui/StyleSheet.h"
#include "platform/ui/TextField.h"

namespace Bentfold::Net::UI {

class OnlineHud;
class OnlineTab;

// The online feature's place in the garage and the HUD: its tile and HUD part, its style sheet
// and its text fields.
class OnlineUi {
public:
    static constexpr const char* StylePath = "resources/UI/MultiplayerStyle.uss";

    // Once per run: the garage tile, the HUD part, and the online texts added again after every
    // scene load.
    static void Register();
    // The registered tile and HUD part; null before Register.
    static OnlineTab* tab();
    static OnlineHud* hud();

    // The sheet "MultiplayerStyle" of the content, read on first use; none (and read again next
    // time) while it cannot be read.
    static std::shared_ptr<const Platform::Ui::StyleSheet> style();
    // Adds the sheet to the element unless it is missing or there already.
    static void Attach(Platform::Ui::Element& _element);
    // _e, passed over by pointers: what only shows lets touches through to what is under it.
    template <class T> static std::shared_ptr<T> Ignoring(std::shared_ptr<T> _e) {
        _e->pickingMode = Platform::Ui::PickingMode::Ignore;
        return _e;
    }
    // A one-line field holding _value, at most _maxLength characters, reporting every keystroke,
    // with the class "net-field" and _classes.
    static std::shared_ptr<Platform::Ui::TextField> Field(const std::string& _value, int _maxLength,
                                                          const Bentfold::UI::Classes& _classes = {});

private:
    static bool s_registered;
    static std::shared_ptr<const Platform::Ui::StyleSheet> s_style;
};

} // namespace Bentfold::Net::UI
