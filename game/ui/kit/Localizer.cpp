/*
 * Keeps a static list that ties text elements to localization keys and rewrites their text when
 * Loc reports a change. BindElement installs the hook, drops the element's former binding, sets
 * the text and stores the new entry; Relocalize later walks the list. Entries hold their element
 * weakly, so being bound does not keep it alive, and expired entries are swept out by Unbind and
 * Relocalize.
 */
#include "game/ui/kit/Localizer.h"

#include <algorithm>

#include "game/core/localization/Loc.h"

namespace Bentfold::UI {

std::vector<Localizer::Binding> Localizer::s_bound;
bool Localizer::s_hooked = false;

void Localizer::BindElement(Platform::Ui::TextElement& _element, std::string _key, Args _args) {
    Hook();
    // Taking the old handler off as well leaves the new key as the element's one binding.
    Unbind(_element, true);
    Binding binding;
    binding.element = _element.weak_from_this();
    binding.text = &_element;
    binding.key = std::move(_key);
    binding.args = std::move(_args);
    Platform::Ui::TextElement* element = &_element;
    // Passes false, so Unbind does not remove a handler from the event that is calling it.
    binding.detachToken = _element.detachFromPanel.Add([element](Platform::Ui::Panel&) { Unbind(*element, false); });
    _element.SetText(Resolve(binding.key, binding.args));
    s_bound.push_back(std::move(binding));
}

std::string Localizer::Resolve(std::string_view _key, std::span<const Platform::FormatArg> _args) {
    if (!_args.empty()) return Bentfold::Loc::FormatList(_key, _args);
    return Bentfold::Loc::Get(_key);
}

void Localizer::Hook() {
    if (s_hooked) return;
    s_hooked = true;
    Bentfold::Loc::changed().Add([] { Relocalize(); });
}

int Localizer::boundCount() {
    return static_cast<int>(std::count_if(s_bound.begin(), s_bound.end(),
                                          [](const Binding& _binding) { return !_binding.element.expired(); }));
}

bool Localizer::IsBound(const Platform::Ui::TextElement& _element) {
    return std::any_of(s_bound.begin(), s_bound.end(), [&](const Binding& _binding) {
        return _binding.text == &_element && !_binding.element.expired();
    });
}

void Localizer::Unbind(Platform::Ui::TextElement& _element, bool _removeListener) {
    // Bindings of elements that died off-panel go with any unbinding.
    std::erase_if(s_bound, [&](const Binding& _binding) {
        // Tested before the address, because a new element can be allocated where a dead one was
        // and must not be matched to the dead one's token.
        if (_binding.element.expired()) return true;
        if (_binding.text != &_element) return false;
        if (_removeListener) _element.detachFromPanel.Remove(_binding.detachToken);
        return true;
    });
}

void Localizer::Relocalize() {
    std::erase_if(s_bound, [](const Binding& _binding) { return _binding.element.expired(); });
    const std::vector<Binding> bound = s_bound; // a text listener may bind or unbind
    for (const Binding& binding : bound) {
        // The lock keeps the element alive through SetText and its listeners; one that died
        // earlier in the pass is skipped.
        if (std::shared_ptr<Platform::Ui::Element> alive = binding.element.lock()) {
            binding.text->SetText(Resolve(binding.key, binding.args));
        }
    }
}

} // namespace Bentfold::UI
