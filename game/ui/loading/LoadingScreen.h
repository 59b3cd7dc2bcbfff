#pragma once

#include <memory>

#include "platform/scene/Component.h"
#include "platform/ui/Element.h"
#include "platform/ui/Label.h"

namespace Bentfold {
class SceneFlow;
}

namespace Platform::Ui {
class UiDocument;
}

namespace Bentfold::UI {

// The full-screen overlay over every scene load, on a UI document object kept across loads. It
// shows with a random tip and an empty bar when a load starts, glides the bar toward the reported
// progress, and fades out when the load ends (hidden for good 300 ms later unless a new load began).
class LoadingScreen : public Platform::Component {
public:
    static constexpr int ExecutionOrder = -900;
    static constexpr int TipCount = 8;
    static constexpr float SortingOrder = 1000.0f;
    static constexpr float GlidePerSecond = 1.5f;
    static constexpr float BurstDegreesPerSecond = 12.0f;
    static constexpr std::int64_t HideAfterMs = 300;

    void Show();
    void OnProgress(float _p);
    void Hide();
    // True once built; false while the document has no root element yet.
    bool EnsureBuilt();

    Platform::Ui::Element* root() const { return m_root.get(); }
    float target() const { return m_target; }
    float shown() const { return m_shown; }
    float angle() const { return m_angle; }
    const Platform::Ui::Label* tip() const { return m_tip.get(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool displayed() const;

    std::shared_ptr<Platform::Ui::Element> m_root;
    std::shared_ptr<Platform::Ui::Element> m_fill;
    std::shared_ptr<Platform::Ui::Element> m_burst;
    std::shared_ptr<Platform::Ui::Label> m_tip;
    float m_angle = 0.0f;
    float m_target = 0.0f;
    float m_shown = 0.0f;
    SceneFlow* m_flow = nullptr;
    std::uint64_t m_startedToken = 0;
    std::uint64_t m_progressToken = 0;
    std::uint64_t m_finishedToken = 0;
};

} // namespace Bentfold::UI
