#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/ui/kit/ToastKind.h"
#include "platform/ui/Element.h"

namespace Bentfold::UI {

// Short messages of one screen, stacked in a layer that lets pointers through. Each shows for
// 2200 ms and leaves the layer 400 ms later, after its exit; toasts are never merged or limited.
class Toasts {
public:
    static constexpr std::int64_t ShowDelayMs = 16;
    static constexpr std::int64_t ShowMs = 2200;
    static constexpr std::int64_t RemoveMs = 2600;

    explicit Toasts(Platform::Ui::Element& _root);

    // _text is already localized.
    void Show(const std::string& _text, ToastKind _kind);

    Platform::Ui::Element& layer() const { return *m_layer; }

private:
    std::shared_ptr<Platform::Ui::Element> m_layer;
};

} // namespace Bentfold::UI
