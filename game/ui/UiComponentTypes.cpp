/*
 * Ties four UI component classes, the garage screen among them, to the strings that scene files
 * use for them. Renaming a string breaks the scenes that contain it, so both must change together.
 */
#include "game/ui/UiComponentTypes.h"

#include "game/ui/garage/GarageScreen.h"
#include "game/ui/hud/HudScreen.h"
#include "game/ui/loading/LoadingScreen.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/scene/UiDocument.h"

namespace Bentfold::UI {

void UiComponentTypes::Register() {
    Platform::ComponentRegistry::Register<Platform::Ui::UiDocument>("UiDocument");
    Platform::ComponentRegistry::Register<GarageScreen>("GarageScreen");
    Platform::ComponentRegistry::Register<LoadingScreen>("LoadingScreen");
    Platform::ComponentRegistry::Register<HudScreen>("HudScreen");
}

} // namespace Bentfold::UI
