#pragma once

#include <memory>
#include <string>

#include "game/ui/kit/UiKit.h"
#include "platform/base/Event.h"

namespace Bentfold::UI {

// A window over a scrim, built hidden and closed. Opening shows it at once and adds "modal--open"
// a frame later (the style sheet's entry); closing takes "modal--open" away and hides it 220 ms
// later, unless it was opened again meanwhile.
class Modal {
public:
    static constexpr std::int64_t OpenDelayMs = 16;
    static constexpr std::int64_t HideDelayMs = 220;

    Modal(Platform::Ui::Element& _parent, std::string _titleKey, bool _closeButton, const Classes& _windowClasses = {});

    Platform::Ui::Element& root() const { return *m_root; }
    Platform::Ui::Element& window() const { return *m_window; }
    Platform::Ui::Element& body() const { return *m_body; }
    bool isOpen() const { return m_open; }

    void Open();
    void Close();

    Platform::Event<> closed;

private:
    std::shared_ptr<Platform::Ui::Element> m_root;
    std::shared_ptr<Platform::Ui::Element> m_window;
    std::shared_ptr<Platform::Ui::Element> m_body;
    // Shared with the scheduled steps, which may outlive this object.
    std::shared_ptr<bool> m_state = std::make_shared<bool>(false);
    bool& m_open = *m_state;
};

} // namespace Bentfold::UI
