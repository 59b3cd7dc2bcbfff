/*
 * Hooks the career into the shared UI once per run and holds the small helpers that its screens
 * share. Register creates the two extension objects, gives the registry raw pointers to them and
 * installs the reward-car callbacks, which find their category through CategoryFor. When a garage
 * has loaded while the service holds a category id, a routine on the garage screen waits a few
 * frames, takes the id and opens the career screen on it. The style sheet is loaded on first use
 * and cached.
 */
#include "features/scenarios/ui/ScenarioUi.h"

#include <algorithm>

#include "features/scenarios/data/ScenarioCatalog.h"
#include "features/scenarios/service/ScenarioService.h"
#include "features/scenarios/session/ContentLookup.h"
#include "features/scenarios/ui/ScenarioHud.h"
#include "features/scenarios/ui/ScenariosScreen.h"
#include "features/scenarios/ui/ScenariosTab.h"
#include "game/core/localization/Loc.h"
#include "game/ui/extensions/UiExtensions.h"
#include "game/ui/garage/GarageScreen.h"
#include "game/vehicles/data/VehicleDefinition.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ptr.h"
#include "platform/scene/Routine.h"
#include "platform/ui/Element.h"
#include "platform/ui/ScheduledItem.h"

namespace Bentfold::Scenarios::UI {

bool ScenarioUi::s_registered = false;
std::shared_ptr<const Platform::Ui::StyleSheet> ScenarioUi::s_style;

namespace {

// Both live as long as the app, as the registry expects.
std::unique_ptr<ScenariosTab>& Tab() {
    // Empty until Register fills it, so tab() gives null before that; the same goes for Hud and
    // hud().
    static std::unique_ptr<ScenariosTab> s_tab;
    return s_tab;
}
std::unique_ptr<ScenarioHud>& Hud() {
    static std::unique_ptr<ScenarioHud> s_hud;
    return s_hud;
}

Platform::Routine Reopen(Platform::Ptr<Bentfold::UI::GarageScreen> _screen) {
    for (int i = 0; i < ScenarioUi::ReopenFrames; ++i) co_await Platform::NextFrame{};
    // The id is copied and cleared before the checks below, so one request serves one reopening at
    // most: if the screen is gone by now, the next garage load doesn't find a stale id.
    const std::string category = ScenarioService::reopenCategory;
    ScenarioService::reopenCategory.clear();
    if (!_screen || category.empty()) co_return;
    Platform::Ui::Element* root = _screen->root();
    // A root without children means the garage has not built its elements yet; the career is then
    // not opened.
    if (root && root->childCount() > 0) ScenariosScreen::Open(*_screen, *root, category);
}

} // namespace

void ScenarioUi::Register() {
    if (s_registered) return;
    s_registered = true;
    Tab() = std::make_unique<ScenariosTab>();
    Hud() = std::make_unique<ScenarioHud>();
    // The registry gets bare pointers while Tab and Hud keep the ownership, so neither may be
    // reset once registered.
    Bentfold::UI::UiExtensions::Register(Tab().get());
    Bentfold::UI::UiExtensions::Register(Hud().get());
    ScenarioService::garageLoaded.Add(&ScenarioUi::OnGarageLoaded);
    Bentfold::UI::UiExtensions::vehicleUnlockText = [](const Vehicles::VehicleDefinition& _car) -> std::string {
        const ScenarioCategory* category = CategoryFor(&_car);
        return category ? Loc::Format("sc.unlock", category->title.value()) : std::string();
    };
    Bentfold::UI::UiExtensions::openVehicleUnlock = [](Bentfold::UI::GarageScreen& _screen,
                                                       const Vehicles::VehicleDefinition& _car) {
        const ScenarioCategory* category = CategoryFor(&_car);
        if (category && _screen.root()) ScenariosScreen::Open(_screen, *_screen.root(), category->id);
    };
}

ScenariosTab* ScenarioUi::tab() { return Tab().get(); }
ScenarioHud* ScenarioUi::hud() { return Hud().get(); }

void ScenarioUi::OnGarageLoaded(Platform::GameObject& _root) {
    // Only looks at the id and leaves it in place, since Reopen still has to read it.
    if (ScenarioService::reopenCategory.empty()) return;
    auto* screen = _root.GetComponentInChildren<Bentfold::UI::GarageScreen>();
    if (!screen) return;
    screen->StartRoutine(Reopen(Platform::Ptr<Bentfold::UI::GarageScreen>(screen)));
}

void ScenarioUi::IgnorePointers(Platform::Ui::Element& _element) {
    _element.pickingMode = Platform::Ui::PickingMode::Ignore;
}

void ScenarioUi::AddLater(Platform::Ui::Element& _element, const char* _class, std::int64_t _ms) {
    Platform::Ui::Element* raw = &_element;
    // _class is kept as a bare pointer until the item runs, so pass a string literal or text that
    // lives at least as long.
    _element.Schedule([raw, _class] { raw->AddClass(_class); })->StartingIn(_ms);
}

void ScenarioUi::RunShine(Platform::Ui::Element& _button, Platform::Ui::Element& _shine, std::int64_t _firstMs,
                          std::int64_t _everyMs) {
    constexpr std::int64_t RestartMs = 30;
    Platform::Ui::Element* shine = &_shine;
    _button
        .Schedule([shine] {
            // The sweep hangs on the class arriving anew, so it has to be off for a moment first;
            // _everyMs should stay above RestartMs.
            shine->RemoveClass("shine--run");
            shine->Schedule([shine] { shine->AddClass("shine--run"); })->StartingIn(RestartMs);
        })
        ->StartingIn(_firstMs)
        .Every(_everyMs);
}

std::shared_ptr<const Platform::Ui::StyleSheet> ScenarioUi::style() {
    if (!s_style) {
        const std::string path = Platform::Folder::Content().Path() + "/" + StylePath;
        if (Platform::Files::Exists(path)) s_style = Platform::Ui::StyleSheet::Load(path);
    }
    return s_style;
}

void ScenarioUi::Attach(Platform::Ui::Element& _element) {
    std::shared_ptr<const Platform::Ui::StyleSheet> sheet = style();
    if (sheet && !_element.HasStyleSheet(*sheet)) _element.AddStyleSheet(sheet);
}

Platform::Color ScenarioUi::Lighter(Platform::Color _color, float _t) {
    // Each channel covers the share t of its distance to 1: a red of 0.2 with t 0.25 becomes 0.2 +
    // 0.8 * 0.25 = 0.4, and t 1 gives opaque white.
    const float t = std::clamp(_t, 0.0f, 1.0f);
    return {_color.r + (1.0f - _color.r) * t, _color.g + (1.0f - _color.g) * t, _color.b + (1.0f - _color.b) * t,
            _color.a + (1.0f - _color.a) * t};
}

const ScenarioCategory* ScenarioUi::CategoryFor(const Vehicles::VehicleDefinition* _vehicle) {
    if (!_vehicle || !ScenarioService::enabled()) return nullptr;
    for (const ScenarioCategory& category : ScenarioService::catalog()->categories) {
        // An empty reward id means no reward car, and the check keeps it from matching a vehicle
        // whose own id is empty. The pointer returned leads into the catalog and is good only as
        // long as that is.
        if (!category.rewardVehicle.empty() && category.rewardVehicle == _vehicle->id) return &category;
    }
    return nullptr;
}

} // namespace Bentfold::Scenarios::UI
