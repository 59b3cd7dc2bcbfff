/*
 * Walks an element tree from the top down and rebuilds the cascaded style of each stale element.
 * ResolveTree gathers style sheets on the way down; Compute matches their rules, sorts the matches
 * and layers them over the inherited values. A parent has to be computed before its children,
 * since they inherit from its m_target. The result goes through StyleTransitions::Restyle, which
 * decides what is shown.
 */
#include "platform/ui/StyleResolver.h"

#include <algorithm>

#include "platform/ui/Element.h"
#include "platform/ui/StyleSheet.h"
#include "platform/ui/StyleTransitions.h"

namespace Platform::Ui {

void StyleResolver::Resolve(Element& _root, std::int64_t _nowMs) {
    std::vector<const StyleSheet*> sheets;
    ResolveTree(_root, _root.parent(), sheets, false, _nowMs);
}

void StyleResolver::ResolveTree(Element& _element, const Element* _parent, std::vector<const StyleSheet*>& _sheets,
                                bool _force, std::int64_t _nowMs) {
    const std::size_t outerSheets = _sheets.size();
    // Sheets are pushed even when this element is up to date, since a stale descendant still needs
    // them; the resize at the end drops them before the siblings are visited.
    for (const std::shared_ptr<const StyleSheet>& sheet : _element.styleSheets()) _sheets.push_back(sheet.get());
    // Descendant selectors and inheritance make a restyled element's whole subtree stale.
    const bool restyle = _force || _element.m_styleDirty;
    if (restyle) Compute(_element, _parent, _sheets, _nowMs);
    for (const std::shared_ptr<Element>& child : _element.hierarchyChildren()) {
        ResolveTree(*child, &_element, _sheets, restyle, _nowMs);
    }
    _sheets.resize(outerSheets);
}

void StyleResolver::Compute(Element& _element, const Element* _parent, const std::vector<const StyleSheet*>& _sheets,
                            std::int64_t _nowMs) {
    struct Match {
        int specificity;
        std::size_t order;
        const StyleValues* values;
    };
    std::vector<Match> matches;
    std::size_t order = 0;
    for (const StyleSheet* sheet : _sheets) {
        for (const StyleRule& rule : sheet->rules()) {
            ++order;
            int best = -1;
            for (const Selector& selector : rule.selectors) {
                // A rule counts once, with the highest specificity among its matching selectors.
                // Starting at -1 lets a selector of specificity 0 match too.
                if (selector.specificity() > best && selector.Matches(_element)) best = selector.specificity();
            }
            if (best >= 0) matches.push_back({best, order, &rule.values});
        }
    }
    // order is unique per rule, so no two matches compare equal and an unstable sort is enough.
    // Three rules with specificities 10, 1, 10 are applied as second, first, third.
    std::sort(matches.begin(), matches.end(), [](const Match& _a, const Match& _b) {
        return _a.specificity != _b.specificity ? _a.specificity < _b.specificity : _a.order < _b.order;
    });

    ComputedStyle style;
    // Children inherit the cascade's values, not a transition's passing ones, so they never start transitions of their
    // own from them.
    if (_parent) style.InheritFrom(_parent->m_target);
    for (const Match& match : matches) style.Apply(*match.values);
    style.Apply(_element.inlineStyle());
    StyleTransitions::Restyle(_element, style, _nowMs);
    _element.m_styleDirty = false;
}

} // namespace Platform::Ui
