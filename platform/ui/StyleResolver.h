#pragma once

#include <cstdint>
#include <vector>

namespace Platform::Ui {

class Element;
class StyleSheet;

// The cascade: computes each element's style from the initial values, what it inherits, the
// rules of the style sheets attached to it and its ancestors that match it (lower specificity
// first; on a tie, outer sheets before inner ones, then rule order), and its inline style last.
class StyleResolver {
public:
    // Restyles every element marked for it and all their descendants.
    static void Resolve(Element& _root, std::int64_t _nowMs = 0);

private:
    static void ResolveTree(Element& _element, const Element* _parent, std::vector<const StyleSheet*>& _sheets,
                            bool _force, std::int64_t _nowMs);
    static void Compute(Element& _element, const Element* _parent, const std::vector<const StyleSheet*>& _sheets,
                        std::int64_t _nowMs);
};

} // namespace Platform::Ui
