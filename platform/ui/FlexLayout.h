#pragma once

#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ui/Edges.h"
#include "platform/ui/GeometryChangedEvent.h"
#include "platform/ui/Rect.h"

namespace Platform::Ui {

class Element;

// The layout pass: a subset of CSS flexbox over computed styles. Border-box sizes; rows and
// columns (and their reverses), grow and shrink with min/max limits, basis, wrap and wrap-reverse
// (lines packed at the cross start, each as thick as its items; a content-sized wrapping container
// is as long as its unwrapped items or the space available, whichever is less), align-items /
// align-self, justify-content, margins, borders and paddings, lengths in pixels and percentages,
// relative offsets, absolute children placed by their insets in the parent's padding box or else
// at their static position (justified and aligned as a sole item), and display none. Elements
// with their own content (text, images) are sized by MeasureContent.
class FlexLayout {
public:
    struct Change {
        std::shared_ptr<Element> element;
        GeometryChangedEvent event;
    };

    // Lays out the whole tree under `_root`, which gets the given size; returns the elements whose
    // layout rectangle changed, in tree order.
    std::vector<Change> Run(Element& _root, float _width, float _height);

private:
    static constexpr float Undefined = std::numeric_limits<float>::quiet_NaN();

    struct Size {
        float width;
        float height;
    };

    // Border-box sizes the parent fixes (or NaN), and upper bounds for content-sized ones.
    struct Request {
        float width = Undefined;
        float height = Undefined;
        float maxWidth = Undefined;
        float maxHeight = Undefined;
    };

    struct CacheEntry {
        Request request;
        Edges padding;
        Edges border;
        Size size;
    };

    Size Measure(Element& _element, const Request& _request, bool _arrange);
    Size LayoutChildren(Element& _element, float _innerWidth, float _innerHeight, float _availableWidth,
                        float _availableHeight, bool _arrange);
    void PlaceAbsolute(Element& _parent, Element& _child, float _innerWidth, float _innerHeight);
    void ResolveBox(Element& _child, float _percentBase);
    void SetLayout(Element& _element, const Rect& _rect);

    std::vector<Change> m_changes;
    std::unordered_map<const Element*, std::vector<CacheEntry>> m_cache;
};

} // namespace Platform::Ui
