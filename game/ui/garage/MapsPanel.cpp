/*
 * Shows the game content's maps as cards in a modal window and lets the player pick one. The
 * constructor makes only an empty scrolling grid, and each opening fills it afresh. A click on a
 * card hands the map to the profile, has the garage screen refresh and closes the window.
 */
#include "game/ui/garage/MapsPanel.h"

#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/ui/garage/GarageScreen.h"
#include "game/ui/kit/Icons.h"
#include "game/ui/kit/UiKit.h"
#include "platform/ui/ScrollView.h"

namespace Bentfold::UI {

using Platform::Ui::Element;

MapsPanel::MapsPanel(GarageScreen& _screen, Element& _parent)
    : m_screen(_screen), m_modal(_parent, "maps.title", true, {"maps-window"}) {
    auto scroll = UiKit::Into(UiKit::With(std::make_shared<Platform::Ui::ScrollView>(), {"maps__scroll"}), m_modal.body());
    scroll->horizontalScrollerVisibility = Platform::Ui::ScrollerVisibility::Hidden;
    scroll->verticalScrollerVisibility = Platform::Ui::ScrollerVisibility::Hidden;
    m_grid = UiKit::Into(UiKit::Box({"row", "wrap", "maps__grid"}), *scroll);
}

void MapsPanel::Open() {
    Rebuild();
    m_modal.Open();
}

// The screen's profile and content must be set by now, as neither is checked for null.
void MapsPanel::Rebuild() {
    m_grid->Clear();
    const Gameplay::MapDefinition* selected = m_screen.profile->selectedMap();
    for (const Gameplay::MapDefinition& map : m_screen.content->maps->maps) {
        auto card = UiKit::Into(UiKit::Box({"card", "map-card"}), *m_grid);
        // Compares addresses, so the profile must point into this same list; an equal copy would
        // leave no card highlighted.
        card->SetClass("card--selected", &map == selected);
        UiKit::Into(UiKit::Box({"card__burst"}), *card)->pickingMode = Platform::Ui::PickingMode::Ignore;
        auto image = UiKit::Into(UiKit::Box({"card__image", "map-card__image"}), *card);
        UiKit::SetBackground(*image, map.preview);
        if (map.preview.empty()) {
            UiKit::Into(UiKit::Icon(Icons::Map, {"card__placeholder"}), *image);
        }
        auto footer = UiKit::Into(UiKit::Box({"card__footer"}), *card);
        UiKit::Into(UiKit::Text(map.displayName, {"card__name"}), *footer);
        // The handler keeps this address, so the list must not reallocate while the cards exist.
        const Gameplay::MapDefinition* picked = &map;
        card->click.Add([this, picked](Platform::Ui::PointerEvent&) {
            // The cards are not rebuilt here, so the highlight moves only at the next opening.
            m_screen.profile->SelectMap(picked);
            m_screen.RefreshMap();
            m_modal.Close();
        });
    }
}

} // namespace Bentfold::UI
