#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/TextFormat.h"
#include "platform/ui/TextElement.h"

namespace Bentfold::UI {

// Binds text elements to localization keys: a bound element's text is resolved again whenever the
// language changes. A bound element that leaves its panel loses its binding for good; moves that
// raise no detach notice (reordering among siblings, bringing to front) keep it.
class Localizer {
public:
    using Args = std::vector<Platform::FormatArg>;

    template <class T> static std::shared_ptr<T> Bind(std::shared_ptr<T> _element, std::string _key, Args _args = {}) {
        if (_element) BindElement(*_element, std::move(_key), std::move(_args));
        return _element;
    }
    static void BindElement(Platform::Ui::TextElement& _element, std::string _key, Args _args = {});

    // Format of Loc with the arguments when there are any, else Get.
    static std::string Resolve(std::string_view _key, std::span<const Platform::FormatArg> _args = {});
    // Installs the language listener once.
    static void Hook();
    // The bindings alive now, for checks.
    static int boundCount();
    static bool IsBound(const Platform::Ui::TextElement& _element);

private:
    struct Binding {
        std::weak_ptr<Platform::Ui::Element> element;
        Platform::Ui::TextElement* text = nullptr;
        std::string key;
        Args args;
        Platform::Event<Platform::Ui::Panel&>::Token detachToken = 0;
    };

    static void Unbind(Platform::Ui::TextElement& _element, bool _removeListener);
    static void Relocalize();

    static std::vector<Binding> s_bound;
    static bool s_hooked;
};

} // namespace Bentfold::UI
