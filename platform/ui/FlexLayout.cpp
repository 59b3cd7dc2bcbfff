/*
 * Computes the position and size of every displayed element under a root with flexbox rules, and
 * returns the rectangles that changed. Measure turns a size request into a border-box size, and
 * LayoutChildren does the flex work for one container; the two recurse into each other down the
 * tree. Each runs in two modes: measuring only, which is cached and leaves layout rectangles
 * alone, and arranging, which writes them through SetLayout. NaN stands for a size not yet known
 * throughout. An element's margins, paddings and borders must be resolved by ResolveBox before it
 * is measured, because Measure reads them from the element.
 */
#include "platform/ui/FlexLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Element.h"

namespace Platform::Ui {

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();

// A length against its base; NaN for auto, or for a percentage of an unknown base.
float Resolve(const Length& _length, float _base) {
    switch (_length.unit) {
    case LengthUnit::Pixel:
        return _length.value;
    case LengthUnit::Percent:
        // For example, 50% of 300 is 150.
        return std::isnan(_base) ? std::numeric_limits<float>::quiet_NaN() : _length.value * _base / 100.0f;
    case LengthUnit::Auto:
        break;
    }
    return std::numeric_limits<float>::quiet_NaN();
}

// For margins, paddings and minimums, where an unresolvable length has no effect.
float ResolveOrZero(const Length& _length, float _base) {
    const float value = Resolve(_length, _base);
    return std::isnan(value) ? 0.0f : value;
}

// For maximums, where an unresolvable length means no limit.
float ResolveMax(const Length& _length, float _base) {
    const float value = Resolve(_length, _base);
    return std::isnan(value) ? Infinity : value;
}

// The minimum wins over the maximum, as in CSS.
float Clamp(float _value, float _min, float _max) { return std::max(_min, std::min(_value, _max)); }

// NaN never equals itself, so a plain comparison would make every request with an unknown size
// miss the cache.
bool Same(float _a, float _b) { return _a == _b || (std::isnan(_a) && std::isnan(_b)); }

bool SameRequest(const auto& _a, const auto& _b) {
    return Same(_a.width, _b.width) && Same(_a.height, _b.height) && Same(_a.maxWidth, _b.maxWidth) &&
           Same(_a.maxHeight, _b.maxHeight);
}

// One in-flow child while its container is laid out. Sizes are border-box sizes, with margins kept
// apart, and "main" and "cross" already follow the container's direction.
struct Item {
    Element* element = nullptr;
    Align align = Align::Stretch;
    float marginMainStart = 0.0f, marginMainEnd = 0.0f, marginCrossStart = 0.0f, marginCrossEnd = 0.0f;
    float minMain = 0.0f, maxMain = Infinity, minCross = 0.0f, maxCross = Infinity;
    float styleCross = std::numeric_limits<float>::quiet_NaN(); // definite cross size from the style
    float grow = 0.0f, shrink = 1.0f;
    // Three stages of the main size: the starting size, that size within its limits, and the final
    // size after growing or shrinking.
    float base = 0.0f, hypothetical = 0.0f, main = 0.0f;
    // NaN until the cross size is known from the style, by stretching or by measuring.
    float cross = std::numeric_limits<float>::quiet_NaN();
    bool frozen = false;

    float marginsMain() const { return marginMainStart + marginMainEnd; }
    float marginsCross() const { return marginCrossStart + marginCrossEnd; }
    // Looks at the style's size and not at `cross`, so it still holds after the item has been
    // given a measured cross size.
    bool stretches() const { return align == Align::Stretch && std::isnan(styleCross); }
};

// A container's flow: which axis is the main one, and which axes run backwards.
struct Axes {
    bool row = false;
    bool reverse = false;     // main axis from the right or the bottom
    bool wrapReverse = false; // cross axis from the right or the bottom
};

Axes AxesOf(const ComputedStyle& _style) {
    return {_style.flexDirection == FlexDirection::Row || _style.flexDirection == FlexDirection::RowReverse,
            _style.flexDirection == FlexDirection::RowReverse || _style.flexDirection == FlexDirection::ColumnReverse,
            _style.flexWrap == Wrap::WrapReverse};
}

// Margins at the start and end of each axis; a reversed axis starts at the right or the bottom.
struct AxisMargins {
    float mainStart, mainEnd, crossStart, crossEnd;
};

// For a reversed row with a left margin of 4 and a right one of 10, the main start margin is 10
// and the end margin 4.
AxisMargins MarginsAlong(const Edges& _margin, const Axes& _axes) {
    AxisMargins margins{_axes.row ? _margin.left : _margin.top, _axes.row ? _margin.right : _margin.bottom,
                        _axes.row ? _margin.top : _margin.left, _axes.row ? _margin.bottom : _margin.right};
    if (_axes.reverse) std::swap(margins.mainStart, margins.mainEnd);
    if (_axes.wrapReverse) std::swap(margins.crossStart, margins.crossEnd);
    return margins;
}

// A coordinate measured from an axis' start, as a coordinate from the left or the top.
float FromAxisStart(bool _reversed, float _axisSize, float _start, float _extent) {
    // On a reversed axis of 200, an extent of 50 starting 10 from the start edge lands at 200 - 10
    // - 50 = 140.
    return _reversed ? _axisSize - _start - _extent : _start;
}

// Where the first item of a line starts and the space between items, along the main axis from
// the main start, for `_free` space left over by `_count` items.
struct MainSpacing {
    float start = 0.0f;
    float gap = 0.0f;
};

// With 60 free and three items, space-between gives gaps of 30, and space-around starts at 10 with
// gaps of 20. Negative free space (overflow) still shifts flex-end and center backwards, while the
// two spacing modes fall back to the start, as space-between does for a single item.
MainSpacing Justification(Justify _justify, float _free, std::size_t _count) {
    const float count = static_cast<float>(_count);
    switch (_justify) {
    case Justify::FlexStart:
        break;
    case Justify::FlexEnd:
        return {_free, 0.0f};
    case Justify::Center:
        return {_free * 0.5f, 0.0f};
    case Justify::SpaceBetween:
        if (_free > 0.0f && _count > 1) return {0.0f, _free / (count - 1.0f)};
        break;
    case Justify::SpaceAround:
        if (_free > 0.0f) return {_free / count * 0.5f, _free / count};
        break;
    }
    return {};
}

// An item's outer start along the cross axis, from the cross start of a line `_lineCross` thick.
float CrossOffset(Align _align, float _lineCross, float _cross, float _marginStart, float _marginEnd) {
    // In a line of 100, an item of 40 with margins 10 and 20 is placed at 40 for flex-end, at 25
    // for center and at 10 otherwise. The result already includes the start margin. Stretch takes
    // the default branch, since its size was adjusted earlier.
    switch (_align) {
    case Align::FlexEnd:
        return _lineCross - _cross - _marginEnd;
    case Align::Center:
        return (_lineCross - _cross - (_marginStart + _marginEnd)) * 0.5f + _marginStart;
    default:
        return _marginStart;
    }
}

// Grows or shrinks the items of one line into the container's main size, freezing items at
// their min/max limits until the free space is shared out (the CSS flexible-length loop).
void ResolveFlexibleLengths(std::vector<Item*>& _line, float _containerMain) {
    float sumHypothetical = 0.0f;
    for (const Item* item : _line) sumHypothetical += item->hypothetical + item->marginsMain();
    // Decided once from the clamped sizes; the line then only grows or only shrinks, whatever
    // later rounds find.
    const bool growing = sumHypothetical < _containerMain;
    for (Item* item : _line) {
        item->main = item->hypothetical;
        const float factor = growing ? item->grow : item->shrink;
        // These items cannot move in the chosen direction: they have no factor, or their limit
        // already holds them past their base size (a maximum below it when growing, a minimum
        // above it when shrinking).
        item->frozen = factor == 0.0f || (growing && item->base > item->hypothetical) ||
                       (!growing && item->base < item->hypothetical);
    }
    auto freeSpace = [&]() {
        float used = 0.0f;
        // Unfrozen items count with their base size, not the last round's result, so each round
        // shares out the space afresh.
        for (const Item* item : _line) used += (item->frozen ? item->main : item->base) + item->marginsMain();
        return _containerMain - used;
    };
    const float initialFree = freeSpace();
    // Each round that does not finish freezes at least one item, so one round per item, plus one,
    // is enough.
    for (std::size_t round = 0; round <= _line.size(); ++round) {
        float factors = 0.0f;
        float scaledShrink = 0.0f;
        for (const Item* item : _line) {
            if (item->frozen) continue;
            factors += growing ? item->grow : item->shrink;
            scaledShrink += item->shrink * item->base;
        }
        if (factors == 0.0f) break;
        float remaining = freeSpace();
        // Factors that sum to less than one hand out only that share of the space: a lone item
        // with grow 0.5 and 100 free takes 50.
        if (factors < 1.0f && std::fabs(initialFree * factors) < std::fabs(remaining))
            remaining = initialFree * factors;

        float totalViolation = 0.0f;
        std::vector<float> violations(_line.size(), 0.0f);
        for (std::size_t k = 0; k < _line.size(); ++k) {
            Item* item = _line[k];
            if (item->frozen) continue;
            float target = item->base;
            if (growing) {
                // Take a container of 300 and three items with base 0 and grow 1, the first
                // limited to 50. Each aims for 100; the first is cut to 50, the total violation is
                // -50, and it freezes. The next round shares 250 between the other two, 125 each.
                target += remaining * item->grow / factors;
            } else if (scaledShrink > 0.0f) {
                // Shrinking is weighted by base size, so large items give up more. Bases of 300
                // and 100 in a container of 300 must lose 100: they lose 75 and 25, ending at 225
                // and 75. With only zero bases there is nothing to take, and the check above
                // avoids dividing by zero.
                target += remaining * item->shrink * item->base / scaledShrink;
            }
            item->main = Clamp(target, item->minMain, item->maxMain);
            // Positive when the minimum raised the item, negative when the maximum cut it.
            violations[k] = item->main - target;
            totalViolation += violations[k];
        }
        // No violation: every size is final. Otherwise freeze the items clamped the way the
        // total points (min violations when it is positive, max ones when negative) and retry.
        bool allFrozen = true;
        for (std::size_t k = 0; k < _line.size(); ++k) {
            Item* item = _line[k];
            if (item->frozen) continue;
            if (totalViolation == 0.0f || (totalViolation > 0.0f && violations[k] > 0.0f) ||
                (totalViolation < 0.0f && violations[k] < 0.0f)) {
                item->frozen = true;
            }
            allFrozen = allFrozen && item->frozen;
        }
        if (allFrozen) break;
    }
}

} // namespace

// The root takes exactly the given size; its own width, height and limits in the style are not
// consulted. An element's change is listed before those of its descendants.
std::vector<FlexLayout::Change> FlexLayout::Run(Element& _root, float _width, float _height) {
    m_changes.clear();
    // Cached sizes hold for one run only, since styles and contents may change between runs.
    m_cache.clear();
    ResolveBox(_root, _width);
    SetLayout(_root, {0.0f, 0.0f, _width, _height});
    Request request;
    request.width = _width;
    request.height = _height;
    Measure(_root, request, true);
    return std::move(m_changes);
}

// Percentages on all four sides use the one base, as in CSS: a top margin of 10% in a container
// 400 wide is 40. Auto margins, and percentages of an unknown base, become zero.
void FlexLayout::ResolveBox(Element& _child, float _percentBase) {
    const ComputedStyle& style = _child.m_computed;
    _child.m_margin = {ResolveOrZero(style.marginLeft, _percentBase), ResolveOrZero(style.marginTop, _percentBase),
                       ResolveOrZero(style.marginRight, _percentBase), ResolveOrZero(style.marginBottom, _percentBase)};
    _child.m_padding = {ResolveOrZero(style.paddingLeft, _percentBase), ResolveOrZero(style.paddingTop, _percentBase),
                        ResolveOrZero(style.paddingRight, _percentBase),
                        ResolveOrZero(style.paddingBottom, _percentBase)};
    _child.m_border = {style.borderLeftWidth, style.borderTopWidth, style.borderRightWidth, style.borderBottomWidth};
}

void FlexLayout::SetLayout(Element& _element, const Rect& _rect) {
    // An unchanged rectangle yields no change entry and no repaint, though the caller still goes
    // on to the children.
    if (_element.m_layout == _rect) return;
    // The old rectangle has to be recorded before it is overwritten.
    m_changes.push_back({_element.shared_from_this(), {_element.m_layout, _rect}});
    _element.m_layout = _rect;
    _element.MarkDirtyRepaint();
}

// A known width or height in the request is taken as final and returned unchanged; NaN lets the
// content decide, with the maximum as the space it may use. The style's own min and max are
// applied by the callers.
FlexLayout::Size FlexLayout::Measure(Element& _element, const Request& _request, bool _arrange) {
    std::vector<CacheEntry>* cache = nullptr;
    // Arranging bypasses the cache, because its purpose is to write the children's rectangles and
    // a cached size would skip that.
    if (!_arrange) {
        cache = &m_cache[&_element];
        for (const CacheEntry& entry : *cache) {
            // Padding and border belong to the key since they can differ within a run: 10% padding
            // is 0 while the container's width is unknown and 40 once it is 400.
            if (SameRequest(entry.request, _request) && entry.padding == _element.m_padding &&
                entry.border == _element.m_border) {
                return entry.size;
            }
        }
    }
    const float boxWidth = _element.m_padding.horizontal() + _element.m_border.horizontal();
    const float boxHeight = _element.m_padding.vertical() + _element.m_border.vertical();
    // A width of 100 with paddings of 10 and borders of 1 on both sides leaves 78. A box thinner
    // than its own edges leaves zero, not a negative size.
    const float innerWidth = std::isnan(_request.width) ? Undefined : std::max(0.0f, _request.width - boxWidth);
    const float innerHeight = std::isnan(_request.height) ? Undefined : std::max(0.0f, _request.height - boxHeight);
    const float availableWidth = !std::isnan(innerWidth)         ? innerWidth
                                 : std::isnan(_request.maxWidth) ? Undefined
                                                                 : std::max(0.0f, _request.maxWidth - boxWidth);
    const float availableHeight = !std::isnan(innerHeight)         ? innerHeight
                                  : std::isnan(_request.maxHeight) ? Undefined
                                                                   : std::max(0.0f, _request.maxHeight - boxHeight);

    Size content{0.0f, 0.0f};
    // An element with content of its own is sized by that alone. Its children have no say in the
    // size and are visited only to be arranged inside it.
    if (std::optional<Vec2> own = _element.MeasureContent(availableWidth)) {
        content = {own->x, own->y};
        if (_arrange) LayoutChildren(_element, innerWidth, innerHeight, innerWidth, innerHeight, true);
    } else {
        content = LayoutChildren(_element, innerWidth, innerHeight, availableWidth, availableHeight, _arrange);
    }
    const Size size{std::isnan(_request.width) ? content.width + boxWidth : _request.width,
                    std::isnan(_request.height) ? content.height + boxHeight : _request.height};
    if (cache) cache->push_back({_request, _element.m_padding, _element.m_border, size});
    return size;
}

// Lays out one container in order: gather items and their starting sizes, break them into lines,
// settle main sizes, then cross sizes, and last, if arranging, positions. The order matters
// because each step reads the results of the one before. The returned size is that of the content,
// without padding and border.
FlexLayout::Size FlexLayout::LayoutChildren(Element& _element, float _innerWidth, float _innerHeight,
                                            float _availableWidth, float _availableHeight, bool _arrange) {
    const ComputedStyle& style = _element.m_computed;
    const Axes axes = AxesOf(style);
    const bool row = axes.row;
    const bool wrap = style.flexWrap != Wrap::NoWrap;
    const float containerMain = row ? _innerWidth : _innerHeight;
    const float containerCross = row ? _innerHeight : _innerWidth;
    const float availableMain = !std::isnan(containerMain) ? containerMain : (row ? _availableWidth : _availableHeight);
    const float availableCross =
        !std::isnan(containerCross) ? containerCross : (row ? _availableHeight : _availableWidth);

    std::vector<Item> items;
    std::vector<Element*> absolutes;
    for (const std::shared_ptr<Element>& childPointer : _element.m_children) {
        Element& child = *childPointer;
        const ComputedStyle& childStyle = child.m_computed;
        if (childStyle.display == Display::None) {
            // A hidden child gets an empty rectangle, and its descendants are not visited. It
            // takes no part in the flow.
            if (_arrange) SetLayout(child, {});
            continue;
        }
        // Must come before anything that measures the child or reads its edges.
        ResolveBox(child, _innerWidth);
        if (childStyle.position == Position::Absolute) {
            // Set aside until the flow is placed; they add nothing to the content size.
            absolutes.push_back(&child);
            continue;
        }
        const float boxWidth = child.m_padding.horizontal() + child.m_border.horizontal();
        const float boxHeight = child.m_padding.vertical() + child.m_border.vertical();
        const float width = Resolve(childStyle.width, _innerWidth);
        const float height = Resolve(childStyle.height, _innerHeight);
        // A box is never smaller than its own padding and border, even if its style's minimum or
        // maximum is.
        const float minWidth = std::max(ResolveOrZero(childStyle.minWidth, _innerWidth), boxWidth);
        const float minHeight = std::max(ResolveOrZero(childStyle.minHeight, _innerHeight), boxHeight);
        const float maxWidth = ResolveMax(childStyle.maxWidth, _innerWidth);
        const float maxHeight = ResolveMax(childStyle.maxHeight, _innerHeight);

        Item item;
        item.element = &child;
        item.align = childStyle.alignSelf == Align::Auto ? style.alignItems : childStyle.alignSelf;
        if (item.align == Align::Auto) item.align = Align::Stretch;
        const AxisMargins margins = MarginsAlong(child.m_margin, axes);
        item.marginMainStart = margins.mainStart;
        item.marginMainEnd = margins.mainEnd;
        item.marginCrossStart = margins.crossStart;
        item.marginCrossEnd = margins.crossEnd;
        item.minMain = row ? minWidth : minHeight;
        item.maxMain = row ? maxWidth : maxHeight;
        item.minCross = row ? minHeight : minWidth;
        item.maxCross = row ? maxHeight : maxWidth;
        // Negative factors count as zero, so they cannot turn growing into shrinking or the
        // reverse.
        item.grow = std::max(0.0f, childStyle.flexGrow);
        item.shrink = std::max(0.0f, childStyle.flexShrink);
        const float styleMain = row ? width : height;
        item.styleCross = row ? height : width;
        // In a wrapping container a stretched item's cross size stays unknown here, because it
        // depends on the thickness of a line that has not been formed yet.
        if (!std::isnan(item.styleCross)) {
            item.cross = Clamp(item.styleCross, item.minCross, item.maxCross);
        } else if (item.stretches() && !wrap && !std::isnan(containerCross)) {
            // A stretched item's cross size is known before its content is measured, so text in a
            // column wraps at the column's width.
            item.cross = Clamp(containerCross - item.marginsCross(), item.minCross, item.maxCross);
        }

        // The starting size comes from flex-basis, else from the style's size on the main axis,
        // else from the content. A percentage basis of an unknown main size falls through to the
        // next choice.
        const float basis = Resolve(childStyle.flexBasis, containerMain);
        if (!std::isnan(basis)) {
            item.base = basis;
        } else if (!std::isnan(styleMain)) {
            item.base = styleMain;
        } else {
            Request request;
            if (row) {
                request.height = item.cross;
                // If the available size is unknown, NaN carries through the subtraction and the
                // request stays unbounded.
                request.maxWidth = availableMain - item.marginsMain();
            } else {
                request.width = item.cross;
                // The limit is needed only when no exact width is given.
                if (std::isnan(item.cross)) request.maxWidth = availableCross - item.marginsCross();
            }
            const Size size = Measure(child, request, false);
            item.base = row ? size.width : size.height;
        }
        item.hypothetical = Clamp(item.base, item.minMain, item.maxMain);
        items.push_back(item);
    }

    // The main size lines break at: the container's own, or for a content-sized multi-line container
    // its unwrapped size clamped to the available space (but never below its largest item), as a
    // fit-content box would be.
    float mainSize = containerMain;
    // Three items of 80 with 200 available: unwrapped they need 240, so the container takes 200
    // and breaks after the second. With 300 available it would take just 240.
    if (std::isnan(mainSize) && wrap && !std::isnan(availableMain)) {
        float unwrapped = 0.0f;
        float largest = 0.0f;
        for (const Item& item : items) {
            unwrapped += item.hypothetical + item.marginsMain();
            largest = std::max(largest, item.hypothetical + item.marginsMain());
        }
        mainSize = std::max(largest, std::min(unwrapped, availableMain));
    }

    // Lines: one, or as many as wrapping at the main size needs.
    std::vector<std::vector<Item*>> lines(1);
    float lineSum = 0.0f;
    for (Item& item : items) {
        const float outer = item.hypothetical + item.marginsMain();
        // The check for an empty line lets an item larger than the container have a line to itself
        // without leaving a blank one before it. Breaks are decided on sizes before growing or
        // shrinking: items of 60 in 150 make a line of two and a line of one.
        if (wrap && !std::isnan(mainSize) && !lines.back().empty() && lineSum + outer > mainSize) {
            lines.emplace_back();
            lineSum = 0.0f;
        }
        // The lines point into `items`, so nothing may be added to that vector from here on.
        lines.back().push_back(&item);
        lineSum += outer;
    }

    std::vector<float> lineCross(lines.size(), 0.0f);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        // Without a known main size there is no space to share out, so items keep their clamped
        // sizes.
        if (!std::isnan(mainSize)) {
            ResolveFlexibleLengths(lines[l], mainSize);
        } else {
            for (Item* item : lines[l]) item->main = item->hypothetical;
        }
        for (Item* item : lines[l]) {
            // Measured only now because the cross size can depend on the final main size, as a
            // text's height depends on the width it wraps at.
            if (std::isnan(item->cross)) {
                Request request;
                if (row) {
                    request.width = item->main;
                } else {
                    request.height = item->main;
                    request.maxWidth = availableCross - item->marginsCross();
                }
                const Size size = Measure(*item->element, request, false);
                item->cross = Clamp(row ? size.height : size.width, item->minCross, item->maxCross);
            }
            lineCross[l] = std::max(lineCross[l], item->cross + item->marginsCross());
        }
    }
    // A single-line container's line fills its cross size. A multi-line container's lines, even
    // just one, are as thick as their items and packed at the cross start.
    if (!wrap && !std::isnan(containerCross)) lineCross[0] = containerCross;
    // A separate pass, since a line's thickness is known only after all its items are measured. In
    // a row with items 20 and 50 high, a stretched first item becomes 50 high.
    for (std::size_t l = 0; l < lines.size(); ++l) {
        for (Item* item : lines[l]) {
            if (item->stretches()) {
                item->cross = Clamp(lineCross[l] - item->marginsCross(), item->minCross, item->maxCross);
            }
        }
    }

    // At least the size the lines were broken at, and more if a line overflows it.
    float contentMain = std::isnan(mainSize) ? 0.0f : mainSize;
    float contentCross = 0.0f;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float sum = 0.0f;
        for (const Item* item : lines[l]) sum += item->main + item->marginsMain();
        contentMain = std::max(contentMain, sum);
        contentCross += lineCross[l];
    }

    if (_arrange) {
        const float flowMain = std::isnan(mainSize) ? contentMain : mainSize;
        const float crossSize = std::isnan(containerCross) ? contentCross : containerCross;
        // Layout rectangles are relative to the parent's border box, so the flow begins inside its
        // border and padding.
        const float originX = _element.m_border.left + _element.m_padding.left;
        const float originY = _element.m_border.top + _element.m_padding.top;
        // Positions run from the main and cross starts; reversed axes are mirrored at the end.
        float lineStart = 0.0f;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const std::vector<Item*>& line = lines[l];
            float used = 0.0f;
            for (const Item* item : line) used += item->main + item->marginsMain();
            // Each line shares out its own free space, independently of the others.
            const MainSpacing spacing = Justification(style.justifyContent, flowMain - used, line.size());
            float position = spacing.start;
            for (Item* item : line) {
                const float mainStart = position + item->marginMainStart;
                const float crossStart = lineStart + CrossOffset(item->align, lineCross[l], item->cross,
                                                                 item->marginCrossStart, item->marginCrossEnd);
                const float mainCoordinate = FromAxisStart(axes.reverse, flowMain, mainStart, item->main);
                const float crossCoordinate = FromAxisStart(axes.wrapReverse, crossSize, crossStart, item->cross);
                Rect rect{originX + (row ? mainCoordinate : crossCoordinate),
                          originY + (row ? crossCoordinate : mainCoordinate), row ? item->main : item->cross,
                          row ? item->cross : item->main};

                const ComputedStyle& childStyle = item->element->m_computed;
                const float left = Resolve(childStyle.left, _innerWidth);
                const float right = Resolve(childStyle.right, _innerWidth);
                const float top = Resolve(childStyle.top, _innerHeight);
                const float bottom = Resolve(childStyle.bottom, _innerHeight);
                // Insets on an in-flow item shift it from its place. Left wins over right and top
                // over bottom; a right inset of 5 moves the item 5 to the left.
                rect.x += !std::isnan(left) ? left : (!std::isnan(right) ? -right : 0.0f);
                rect.y += !std::isnan(top) ? top : (!std::isnan(bottom) ? -bottom : 0.0f);

                // Written before descending, so the parent's change precedes its children's.
                SetLayout(*item->element, rect);
                Request request;
                request.width = rect.width;
                request.height = rect.height;
                Measure(*item->element, request, true);
                // Continues from the unshifted position, so an item's insets do not move the
                // siblings after it.
                position = mainStart + item->main + item->marginMainEnd + spacing.gap;
            }
            lineStart += lineCross[l];
        }
        for (Element* child : absolutes) PlaceAbsolute(_element, *child, _innerWidth, _innerHeight);
    }
    // Turns main and cross back into width and height.
    return row ? Size{contentMain, contentCross} : Size{contentCross, contentMain};
}

// Places one absolute child after the parent's flow is done. The parent's inner size is known by
// then, and the child's margins were already resolved by LayoutChildren.
void FlexLayout::PlaceAbsolute(Element& _parent, Element& _child, float _innerWidth, float _innerHeight) {
    const ComputedStyle& style = _child.m_computed;
    const Edges& margin = _child.m_margin;
    // Insets and percentage sizes refer to the parent's padding box, not its content box: an inner
    // width of 180 with paddings of 10 gives a base of 200.
    const float boxWidth = _innerWidth + _parent.m_padding.horizontal();
    const float boxHeight = _innerHeight + _parent.m_padding.vertical();
    const float left = Resolve(style.left, boxWidth);
    const float right = Resolve(style.right, boxWidth);
    const float top = Resolve(style.top, boxHeight);
    const float bottom = Resolve(style.bottom, boxHeight);
    const float minWidth =
        std::max(ResolveOrZero(style.minWidth, boxWidth), _child.m_padding.horizontal() + _child.m_border.horizontal());
    const float minHeight =
        std::max(ResolveOrZero(style.minHeight, boxHeight), _child.m_padding.vertical() + _child.m_border.vertical());
    const float maxWidth = ResolveMax(style.maxWidth, boxWidth);
    const float maxHeight = ResolveMax(style.maxHeight, boxHeight);

    float width = Resolve(style.width, boxWidth);
    float height = Resolve(style.height, boxHeight);
    // Two opposite insets define a missing size: in a base of 200 without margins, left 10 and
    // right 20 give a width of 170. A size from the style takes precedence.
    if (std::isnan(width) && !std::isnan(left) && !std::isnan(right))
        width = boxWidth - left - right - margin.horizontal();
    if (std::isnan(height) && !std::isnan(top) && !std::isnan(bottom)) {
        height = boxHeight - top - bottom - margin.vertical();
    }
    if (!std::isnan(width)) width = Clamp(width, minWidth, maxWidth);
    if (!std::isnan(height)) height = Clamp(height, minHeight, maxHeight);
    // What is still unknown comes from the content, with the space between the insets and margins
    // as the width limit. An already known dimension is passed as exact, so a text's height is
    // measured at its clamped width.
    if (std::isnan(width) || std::isnan(height)) {
        Request request;
        request.width = width;
        request.height = height;
        request.maxWidth =
            boxWidth - (std::isnan(left) ? 0.0f : left) - (std::isnan(right) ? 0.0f : right) - margin.horizontal();
        const Size size = Measure(_child, request, false);
        if (std::isnan(width)) width = Clamp(size.width, minWidth, maxWidth);
        if (std::isnan(height)) height = Clamp(size.height, minHeight, maxHeight);
    }

    // Without insets on an axis an absolute child keeps its static position: where it would sit as
    // the container's sole flex item, justified and aligned, with stretch starting at the start.
    const ComputedStyle& parentStyle = _parent.m_computed;
    const Axes axes = AxesOf(parentStyle);
    const AxisMargins margins = MarginsAlong(margin, axes);
    const Align align = style.alignSelf == Align::Auto ? parentStyle.alignItems : style.alignSelf;
    const float containerMain = axes.row ? _innerWidth : _innerHeight;
    const float containerCross = axes.row ? _innerHeight : _innerWidth;
    const float childMain = axes.row ? width : height;
    const float childCross = axes.row ? height : width;
    // Negative when the child is larger than the content box; center and flex-end then let it
    // stick out at the start.
    const float freeMain = containerMain - childMain - margins.mainStart - margins.mainEnd;
    // With a count of one, space-between acts like flex-start, and space-around centers the child
    // as long as there is free space.
    const float mainStart = Justification(parentStyle.justifyContent, freeMain, 1).start + margins.mainStart;
    const float crossStart = CrossOffset(align, containerCross, childCross, margins.crossStart, margins.crossEnd);
    const float mainStatic = FromAxisStart(axes.reverse, containerMain, mainStart, childMain);
    const float crossStatic = FromAxisStart(axes.wrapReverse, containerCross, crossStart, childCross);
    // The static position counts from the content box, so the padding is added here, unlike for
    // the insets below.
    const float staticX = _parent.m_border.left + _parent.m_padding.left + (axes.row ? mainStatic : crossStatic);
    const float staticY = _parent.m_border.top + _parent.m_padding.top + (axes.row ? crossStatic : mainStatic);

    // Left wins if both insets are set, which matters once a limit has changed the width. With
    // only a right inset of 10, a border of 2, a base of 200, a width of 50 and no margins, x is 2
    // + 200 - 10 - 50 = 142.
    const float x = !std::isnan(left)    ? _parent.m_border.left + left + margin.left
                    : !std::isnan(right) ? _parent.m_border.left + boxWidth - right - width - margin.right
                                         : staticX;
    const float y = !std::isnan(top)      ? _parent.m_border.top + top + margin.top
                    : !std::isnan(bottom) ? _parent.m_border.top + boxHeight - bottom - height - margin.bottom
                                          : staticY;
    const Rect rect{x, y, width, height};
    SetLayout(_child, rect);
    Request request;
    request.width = width;
    request.height = height;
    // Both dimensions are final here, so this call only arranges the child's own subtree.
    Measure(_child, request, true);
}

} // namespace Platform::Ui
