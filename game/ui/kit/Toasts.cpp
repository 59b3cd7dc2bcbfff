/*
 * Adds each message as a label to one shared layer and lets three scheduled steps show, fade and
 * remove it.
 */
#include "game/ui/kit/Toasts.h"

#include "game/ui/kit/UiKit.h"
#include "platform/ui/ScheduledItem.h"

namespace Bentfold::UI {

using Platform::Ui::Element;

Toasts::Toasts(Element& _root) {
    m_layer = UiKit::Into(UiKit::Box({"toast-layer"}), _root);
    m_layer->pickingMode = Platform::Ui::PickingMode::Ignore;
}

void Toasts::Show(const std::string& _text, ToastKind _kind) {
    auto toast = std::make_shared<Platform::Ui::Label>(_text);
    toast->AddClass("toast");
    if (_kind == ToastKind::Good) toast->AddClass("toast--good");
    if (_kind == ToastKind::Bad) toast->AddClass("toast--bad");
    toast->pickingMode = Platform::Ui::PickingMode::Ignore;
    m_layer->Add(toast);
    // The steps hold a plain pointer, so they do not prolong the toast's life.
    Element* label = toast.get();
    // The three delays all count from this call: the class is on from 16 to 2200 ms, and removal
    // follows at 2600.
    toast->Schedule([label] { label->AddClass("toast--show"); })->StartingIn(ShowDelayMs);
    toast->Schedule([label] { label->RemoveClass("toast--show"); })->StartingIn(ShowMs);
    toast->Schedule([label] { label->RemoveFromHierarchy(); })->StartingIn(RemoveMs);
}

} // namespace Bentfold::UI
