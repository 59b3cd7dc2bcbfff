/*
 * Shows a full-screen cover with a tip and a progress bar while SceneFlow loads. Awake subscribes
 * to the flow's three events, which lead to Show, OnProgress and Hide; these set a target, and
 * Update moves the drawn bar towards it frame by frame. The elements are built on first need by
 * EnsureBuilt, and a set m_root is the sign that this has been done.
 */
#include "game/ui/loading/LoadingScreen.h"

#include <algorithm>
#include <random>
#include <string>

#include "game/core/localization/Loc.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/ui/kit/Icons.h"
#include "game/ui/kit/UiKit.h"
#include "game/ui/kit/UiTheme.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "platform/ui/ScheduledItem.h"
#include "platform/ui/scene/UiDocument.h"

namespace Bentfold::UI {

using Platform::Ui::Display;
using Platform::Ui::Element;

namespace {

// Gives a number from 1 to TipCount, both included, so a text is expected under each key from
// "tip.1" on. The generator is static and seeded once.
int RandomTip() {
    static std::mt19937 s_random{std::random_device{}()};
    return std::uniform_int_distribution<int>(1, LoadingScreen::TipCount)(s_random);
}

} // namespace

void LoadingScreen::Awake() {
    // The object has to outlive the scene change it covers.
    Platform::Scenes::KeepAcrossLoads(gameObject());
    SceneFlow* flow = nullptr;
    if (GameServices::TryGet(flow)) {
        m_flow = flow;
        m_startedToken = flow->loadingStarted.Add([this] { Show(); });
        m_progressToken = flow->loadingProgress.Add([this](float _p) { OnProgress(_p); });
        m_finishedToken = flow->loadingFinished.Add([this] { Hide(); });
    }
}

// Shows the screen without waiting for a loadingStarted event.
void LoadingScreen::Start() { Show(); }

void LoadingScreen::OnDestroy() {
    // The listeners capture this object, so they must be gone before it is; without a flow none
    // were added.
    if (!m_flow) return;
    m_flow->loadingStarted.Remove(m_startedToken);
    m_flow->loadingProgress.Remove(m_progressToken);
    m_flow->loadingFinished.Remove(m_finishedToken);
}

void LoadingScreen::Show() {
    if (!EnsureBuilt()) return;
    m_target = 0.0f;
    // Reset together with the target: otherwise the bar would glide back from its last value
    // instead of starting empty.
    m_shown = 0.0f;
    m_tip->SetText(Bentfold::Loc::Get("tip." + std::to_string(RandomTip())));
    // Undoes both halves of Hide, the display value set by its delayed step and the class set at
    // once.
    m_root->style().display = Display::Flex;
    m_root->RemoveClass("screen--hidden");
}

void LoadingScreen::OnProgress(float _p) { m_target = _p; }

void LoadingScreen::Hide() {
    if (!EnsureBuilt()) return;
    // Lets the bar run on to full while the screen is on its way out.
    m_target = 1.0f;
    m_root->AddClass("screen--hidden");
    Element* root = m_root.get();
    SceneFlow* flow = m_flow;
    m_root
        ->Schedule([root, flow] {
            // Another load may have begun during the delay, and Show has then brought the screen
            // back; hiding it now would uncover that load. The step captures the root and the flow
            // rather than this object.
            if (flow && flow->loading()) return;
            root->style().display = Display::None;
        })
        ->StartingIn(HideAfterMs);
}

bool LoadingScreen::EnsureBuilt() {
    if (m_root) return true;
    auto* document = gameObject().GetComponent<Platform::Ui::UiDocument>();
    Element* documentRoot = document ? document->rootVisualElement() : nullptr;
    // Nothing has been stored yet, so the next Show or Hide tries again.
    if (!documentRoot) return false;
    document->SetSortingOrder(SortingOrder);
    UiTheme::Apply(*documentRoot);

    m_root = UiKit::Into(UiKit::Box({"loading", "screen"}), *documentRoot);
    UiKit::Into(UiKit::Box({"loading__stripes"}), *m_root);
    m_burst = UiKit::Into(UiKit::Box({"loading__burst"}), *m_root);
    UiKit::Into(UiKit::Box({"loading__glow"}), *m_root);
    UiKit::Into(UiKit::Box({"loading__vignette"}), *m_root);
    UiKit::Into(UiKit::Box({"hazard", "loading__tape", "loading__tape--top"}), *m_root);
    UiKit::Into(UiKit::Box({"hazard", "loading__tape", "loading__tape--bottom"}), *m_root);
    auto center = UiKit::Into(UiKit::Box({"loading__center"}), *m_root);
    UiKit::Into(UiKit::Logo(), *center);
    UiKit::Into(UiKit::Loc("loading.subtitle", {"tag", "loading__subtitle"}), *center);
    auto bottom = UiKit::Into(UiKit::Box({"loading__bottom"}), *m_root);
    auto plate = UiKit::Into(UiKit::Box({"row", "plate", "loading__tip-plate"}), *bottom);
    UiKit::Into(UiKit::Icon(Icons::Light, {"loading__tip-icon"}), *plate);
    m_tip = UiKit::Into(UiKit::Text("", {"loading__tip"}), *plate);
    auto bar = UiKit::Into(UiKit::Box({"loading__bar"}), *bottom);
    m_fill = UiKit::Into(UiKit::Box({"loading__fill"}), *bar);
    UiKit::Into(UiKit::Box({"loading__fill-stripes"}), *m_fill);
    // The width follows the per-frame value, never a style-sheet transition.
    m_fill->style().transitionDuration = std::vector<float>{0.0f};
    m_fill->style().width = Platform::Ui::Length::Percent(0.0f);
    return true;
}

// Needs m_root to be set, which Update checks first. No inline display value counts as displayed,
// as only Hide's delayed step sets None.
bool LoadingScreen::displayed() const {
    const std::optional<Display>& display = m_root->inlineStyle().display;
    return !display || *display != Display::None;
}

void LoadingScreen::Update() {
    if (!m_root) return;
    // Unscaled time keeps the bar and the burst moving even when game time is slowed or stopped.
    const float dt = Platform::Time::unscaledDeltaTime();
    const float step = GlidePerSecond * dt;
    if (m_shown < m_target) {
        // The bound stops the glide at the target: with a step of 0.05, a bar at 0.98 heading for
        // 1 lands on 1, not 1.03. The other branch does the same downwards if the reported
        // progress drops.
        m_shown = std::min(m_target, m_shown + step);
    } else if (m_shown > m_target) {
        m_shown = std::max(m_target, m_shown - step);
    }
    const Platform::Ui::Length width = Platform::Ui::Length::Percent(m_shown * 100.0f);
    // Written only when it differs, so a resting bar does not touch the style each frame.
    if (m_fill->inlineStyle().width != width) m_fill->style().width = width;
    // The burst stands still while the screen is hidden, but the bar above goes on gliding.
    if (displayed()) {
        m_angle += BurstDegreesPerSecond * dt;
        m_burst->style().rotate = m_angle;
    }
}

} // namespace Bentfold::UI
