#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Ui {

class Element;

// One selector of the supported subset: compounds of classes and pseudo-states (".a.b:hover"),
// joined by the descendant combinator (".a .b").
class Selector {
public:
    struct Compound {
        std::vector<std::string> classes;
        unsigned pseudoStates = 0; // PseudoState bits that must all be set
    };

    explicit Selector(std::vector<Compound> _compounds);

    // Parses one selector; none for anything outside the subset (ids, types, other combinators).
    static std::optional<Selector> Parse(std::string_view _text);

    // Classes plus pseudo-states: higher wins; on a tie the later rule wins.
    int specificity() const { return m_specificity; }
    bool Matches(const Element& _element) const;
    const std::vector<Compound>& compounds() const { return m_compounds; }

private:
    static bool MatchesCompound(const Compound& _compound, const Element& _element);

    std::vector<Compound> m_compounds; // leftmost first
    int m_specificity = 0;
};

} // namespace Platform::Ui
