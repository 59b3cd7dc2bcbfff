/*
 * Builds a dialog as nested boxes under a parent and runs opening and closing in two steps each,
 * one at once and one scheduled. Open unhides the root and later adds "modal--open"; Close takes
 * that class off, raises closed and later hides the root. The scheduled steps read the shared open
 * flag when they run, not when they were scheduled.
 */
#include "game/ui/kit/Modal.h"

#include "game/ui/kit/Icons.h"
#include "platform/ui/ScheduledItem.h"

namespace Bentfold::UI {

using Platform::Ui::Element;

Modal::Modal(Element& _parent, std::string _titleKey, bool _closeButton, const Classes& _windowClasses) {
    m_root = UiKit::Into(UiKit::Box({"modal", UiKit::Hidden}), _parent);
    auto scrim = UiKit::Into(UiKit::Box({"scrim"}), *m_root);
    // Bound to the same flag as the button: without it, a press on the scrim does not close the
    // modal, and the owner has to call Close.
    if (_closeButton) scrim->pointerDown.Add([this](Platform::Ui::PointerEvent&) { Close(); });
    m_window = UiKit::Into(UiKit::With(UiKit::Box({"panel", "modal__window"}), _windowClasses), *m_root);
    UiKit::Into(UiKit::Box({"panel__grunge"}), *m_window)->pickingMode = Platform::Ui::PickingMode::Ignore;
    UiKit::Into(UiKit::Box({"hazard", "modal__tape"}), *m_window)->pickingMode = Platform::Ui::PickingMode::Ignore;
    if (!_titleKey.empty() || _closeButton) {
        auto header = UiKit::Into(UiKit::Box({"row", "modal__header"}), *m_window);
        if (!_titleKey.empty()) {
            UiKit::Into(UiKit::Loc(std::move(_titleKey), {"h2", "grow"}), *header);
        } else {
            UiKit::Into(UiKit::Box({"spacer"}), *header);
        }
        if (_closeButton) UiKit::Into(UiKit::Button("", Icons::Close, [this] { Close(); }, {"btn--small"}), *header);
    }
    m_body = UiKit::Into(UiKit::Box({"col", "grow"}), *m_window);
}

void Modal::Open() {
    if (m_open) return;
    m_open = true;
    m_root->RemoveClass(UiKit::Hidden);
    m_root->BringToFront();
    Element* root = m_root.get();
    std::weak_ptr<bool> state = m_state;
    // A close within the delay must not leave the closed modal marked open.
    m_root
        ->Schedule([root, state] {
            std::shared_ptr<bool> open = state.lock();
            if (open && *open) root->AddClass("modal--open");
        })
        ->StartingIn(OpenDelayMs);
}

void Modal::Close() {
    if (!m_open) return;
    m_open = false;
    m_root->RemoveClass("modal--open");
    // The flag is already cleared, so a listener sees isOpen() as false and a nested Close returns
    // at once. A listener that calls Open sets the flag again, and the hiding step below then does
    // nothing.
    closed.Raise();
    Element* root = m_root.get();
    std::weak_ptr<bool> state = m_state;
    m_root
        ->Schedule([root, state] {
            std::shared_ptr<bool> open = state.lock();
            // An expired state means the Modal is gone; its root is then hidden as well, whereas
            // the opening step does nothing in that case.
            if (!open || !*open) root->AddClass(UiKit::Hidden);
        })
        ->StartingIn(HideDelayMs);
}

} // namespace Bentfold::UI
