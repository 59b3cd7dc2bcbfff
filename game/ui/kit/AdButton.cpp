/*
 * Builds buttons that offer a rewarded ad and run a reward callback when it was earned. A shared
 * state links the refresh timer, the click handler and the ad's completion: a click marks it busy,
 * and completion clears that and either retires the button or refreshes it. CreateLoud builds on
 * Create and adds a timed pulse and shine.
 */
#include "game/ui/kit/AdButton.h"

#include "game/core/services/Ads.h"
#include "platform/ui/ScheduledItem.h"

namespace Bentfold::UI {

using Platform::Ui::Button;
using Platform::Ui::Element;

namespace {

// What the button's listeners and timers share; it lives as long as the button.
struct AdState {
    std::string placement;
    std::function<void()> reward;
    bool repeat = false;
    std::function<bool()> canShow;
    bool busy = false; // an ad is showing
    bool done = false; // single-use and paid: hidden for good
};

// The predicate is asked only when an ad is ready.
bool Allowed(const AdState& _state) { return Bentfold::Ads::rewardedReady() && (!_state.canShow || _state.canShow()); }

void Refresh(Button& _button, const AdState& _state) {
    // Without this the timer would enable the button again while its ad is still showing.
    if (_state.busy || _state.done) return;
    _button.SetEnabled(Allowed(_state));
}

} // namespace

std::shared_ptr<Button> AdButton::Create(std::string _label, std::string _placement, std::function<void()> _reward,
                                         bool _repeat, std::function<bool()> _canShow, const Classes& _classes) {
    auto button = UiKit::Button("", VideoIcon, {}, _classes);
    button->RemoveClass("btn--icon");
    button->AddClass("btn--ad");
    UiKit::Into(UiKit::Text(std::move(_label), {"btn__label"}), *button);
    // The provider is looked at just once, here. A button made without one gets no timer and no
    // click handler, so a provider set later does not bring it to life.
    if (!Bentfold::Ads::provider) {
        UiKit::SetVisible(*button, false);
        return button;
    }
    auto state = std::make_shared<AdState>();
    state->placement = std::move(_placement);
    state->reward = std::move(_reward);
    state->repeat = _repeat;
    state->canShow = std::move(_canShow);
    // The button's own timer and click handler use the raw pointer, as a shared one held there
    // would keep the button alive through itself. The ad's completion may come after the button is
    // gone and so takes the weak one.
    Button* raw = button.get();
    std::weak_ptr<Element> weak = button;
    Refresh(*button, *state);
    button->Schedule([raw, state] { Refresh(*raw, *state); })->Every(RefreshMs);
    button->clicked.Add([raw, weak, state] {
        // Asks again because the enabled state can be up to one refresh interval old.
        if (state->busy || state->done || !Allowed(*state)) return;
        // Set before the ad is requested, so that a completion arriving within the call still
        // finds it set and its reset stands.
        state->busy = true;
        raw->SetEnabled(false);
        Bentfold::Ads::ShowRewarded(state->placement, [weak, state](bool _earned) {
            state->busy = false;
            // Locked before the reward runs, so a reward that removes the button from its screen
            // cannot destroy it midway. The reward is paid even if the button no longer exists.
            std::shared_ptr<Element> alive = weak.lock();
            if (_earned) {
                if (state->reward) state->reward();
                if (!state->repeat) {
                    state->done = true;
                    if (alive) UiKit::SetVisible(*alive, false);
                    return;
                }
            }
            // Reached after an unearned ad or on a repeatable button, which can then be used again
            // as soon as the next ad is ready.
            if (alive) Refresh(static_cast<Button&>(*alive), *state);
        });
    });
    return button;
}

std::shared_ptr<Button> AdButton::CreateLoud(std::string _label, std::string _placement,
                                             std::function<void()> _reward) {
    auto button = Create(std::move(_label), std::move(_placement), std::move(_reward), false, {},
                         {"btn--lime", "btn--big", "btn--pulse"});
    auto shine = UiKit::Into(UiKit::Box({"shine"}), *button);
    shine->pickingMode = Platform::Ui::PickingMode::Ignore;
    Button* raw = button.get();
    Element* shineRaw = shine.get();
    button
        ->Schedule([raw, shineRaw] {
            // Ticks alternate between growing and shrinking, so a full pulse takes 1300 ms.
            // Shrinking comes before the enabled test, so a button disabled while grown still goes
            // back.
            if (raw->HasClass("btn--pulse-up")) {
                raw->RemoveClass("btn--pulse-up");
                return;
            }
            if (!raw->enabledSelf()) return;
            raw->AddClass("btn--pulse-up");
            // The class is taken off and put back after a short delay, since adding it while
            // present would not restart the shine.
            shineRaw->RemoveClass("shine--run");
            shineRaw->Schedule([shineRaw] { shineRaw->AddClass("shine--run"); })->StartingIn(ShineRestartMs);
        })
        ->Every(PulseMs);
    return button;
}

} // namespace Bentfold::UI
