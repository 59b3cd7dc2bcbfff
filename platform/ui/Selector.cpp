/*
 * Parses selector text into compounds and tests elements against them. Parse splits the text at
 * white space and returns nothing at the first part it cannot read. Matches tests the last
 * compound on the element itself, then climbs the parents to place the remaining compounds from
 * right to left.
 */
#include "platform/ui/Selector.h"

#include <cctype>
#include <utility>

#include "platform/ui/Element.h"
#include "platform/ui/PseudoState.h"

namespace Platform::Ui {

namespace {

bool IsNameChar(char _c) { return std::isalnum(static_cast<unsigned char>(_c)) || _c == '-' || _c == '_'; }

bool IsSpace(char _c) { return std::isspace(static_cast<unsigned char>(_c)) != 0; }

} // namespace

Selector::Selector(std::vector<Compound> _compounds) : m_compounds(std::move(_compounds)) {
    for (const Compound& compound : m_compounds) {
        m_specificity += static_cast<int>(compound.classes.size());
        // Each round clears the lowest set bit, so the loop counts bits: ".a.b:hover" gives 2 + 1
        // = 3.
        for (unsigned bits = compound.pseudoStates; bits; bits &= bits - 1) ++m_specificity;
    }
}

std::optional<Selector> Selector::Parse(std::string_view _text) {
    std::vector<Compound> compounds;
    std::size_t i = 0;
    while (i < _text.size()) {
        while (i < _text.size() && IsSpace(_text[i])) ++i;
        if (i == _text.size()) break;
        Compound compound;
        while (i < _text.size() && !IsSpace(_text[i])) {
            const char kind = _text[i++];
            const std::size_t start = i;
            while (i < _text.size() && IsNameChar(_text[i])) ++i;
            const std::string_view name = _text.substr(start, i - start);
            // This also rejects other combinators: in ".a > .b" no name follows the ">".
            if (name.empty()) return std::nullopt;
            if (kind == '.') {
                compound.classes.emplace_back(name);
            } else if (kind == ':' && name == "hover") {
                compound.pseudoStates |= PseudoHover;
            } else if (kind == ':' && name == "active") {
                compound.pseudoStates |= PseudoActive;
            } else if (kind == ':' && name == "disabled") {
                compound.pseudoStates |= PseudoDisabled;
            } else {
                // Type names end here: "button" is read as kind "b" with the name "utton".
                return std::nullopt;
            }
        }
        compounds.push_back(std::move(compound));
    }
    if (compounds.empty()) return std::nullopt;
    return Selector(std::move(compounds));
}

bool Selector::MatchesCompound(const Compound& _compound, const Element& _element) {
    if ((_element.pseudoStates() & _compound.pseudoStates) != _compound.pseudoStates) return false;
    for (const std::string& name : _compound.classes) {
        if (!_element.HasClass(name)) return false;
    }
    return true;
}

bool Selector::Matches(const Element& _element) const {
    // Needs at least one compound. Parse ensures that; code calling the constructor directly must
    // do so too.
    if (!MatchesCompound(m_compounds.back(), _element)) return false;
    // Descendant combinators only: matching each compound on the nearest fitting ancestor is exact.
    const Element* ancestor = _element.parent();
    for (std::size_t i = m_compounds.size() - 1; i-- > 0;) {
        while (ancestor && !MatchesCompound(m_compounds[i], *ancestor)) ancestor = ancestor->parent();
        if (!ancestor) return false;
        // Step past the match, so one ancestor cannot serve two compounds: ".a .a .b" needs two
        // ancestors with class a.
        ancestor = ancestor->parent();
    }
    return true;
}

} // namespace Platform::Ui
