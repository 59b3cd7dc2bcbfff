#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/Color.h"
#include "platform/ui/StyleSheet.h"

namespace Platform {
class GameObject;
}
namespace Platform::Ui {
class Element;
}
namespace Bentfold::Vehicles {
struct VehicleDefinition;
}

namespace Bentfold::Scenarios {
struct ScenarioCategory;
}

namespace Bentfold::Scenarios::UI {

class ScenarioHud;
class ScenariosTab;

// The career's hooks into the UI kit: the garage tile, the HUD part and the reward-car texts and
// screen, and the career screen reopened on its category when the garage comes back from a stage.
class ScenarioUi {
public:
    static constexpr const char* Timer = "\xEE\x90\xA5";   // U+E425
    static constexpr const char* Chevron = "\xEE\x97\x8C"; // U+E5CC
    static constexpr const char* StylePath = "resources/UI/ScenariosStyle.uss";
    // Frames the garage gets to build its screen before the career opens over it.
    static constexpr int ReopenFrames = 2;

    // Once per run; later calls do nothing.
    static void Register();
    // The career's style sheet; looked up again while it is missing.
    static std::shared_ptr<const Platform::Ui::StyleSheet> style();
    // Adds the style sheet to the element unless it is missing or there already.
    static void Attach(Platform::Ui::Element& _element);
    // The colour moved towards white by clamp01(_t), alpha included.
    static Platform::Color Lighter(Platform::Color _color, float _t);
    // The first category whose reward car this is; none without a car or a career.
    static const ScenarioCategory* CategoryFor(const Vehicles::VehicleDefinition* _vehicle);

    // The element, made to ignore pointers.
    template <class T> static std::shared_ptr<T> Ignoring(std::shared_ptr<T> _e) {
        IgnorePointers(*_e);
        return _e;
    }
    static void IgnorePointers(Platform::Ui::Element& _element);
    // Adds the class _ms from now (the style sheet's entry animations).
    static void AddLater(Platform::Ui::Element& _element, const char* _class, std::int64_t _ms);
    // Restarts the shine's sweep every _everyMs, the first time after _firstMs: "shine--run" goes
    // and comes back 30 ms later.
    static void RunShine(Platform::Ui::Element& _button, Platform::Ui::Element& _shine, std::int64_t _firstMs,
                         std::int64_t _everyMs);

    static ScenariosTab* tab();
    static ScenarioHud* hud();

private:
    static void OnGarageLoaded(Platform::GameObject& _root);

    static bool s_registered;
    static std::shared_ptr<const Platform::Ui::StyleSheet> s_style;
};

} // namespace Bentfold::Scenarios::UI
