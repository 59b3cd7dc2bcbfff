/*
 * Walks a panel's elements from the root and appends triangles to one vertex list, with commands
 * that each cover an unbroken run of it, so the order of appending is the order of drawing. Build
 * drives DrawElement, which carries opacity and clip down the tree. Box, text and picture
 * triangles go through AddTriangles, which joins neighbours that can share a command, while
 * painted shapes append their own. The glyph atlas and the cache of painted shapes outlive a
 * frame, so a repeated walk reuses both.
 */
#include "platform/ui/DrawListBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/ui/Element.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextElement.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMeasurer.h"

namespace Platform::Ui {

namespace {

// Straight pieces per quarter circle. Every outline therefore has 4 * (8 + 1) = 36 points whatever
// its radii, and DrawBox can pair the outer and inner outlines by index.
constexpr int CornerSegments = 8;

Color WithOpacity(Color _color, float _opacity) { return {_color.r, _color.g, _color.b, _color.a * _opacity}; }

// Without a clip the box itself becomes the clip. Boxes that don't meet give a zero size, not a
// negative one: x 0..10 against 20..30 gives a width of max(0, 10 - 20) = 0, and DrawElement then
// skips the children.
std::optional<Rect> Intersect(const std::optional<Rect>& _clip, const Rect& _box) {
    if (!_clip) return _box;
    const float x0 = std::max(_clip->x, _box.x), y0 = std::max(_clip->y, _box.y);
    const float x1 = std::min(_clip->xMax(), _box.xMax()), y1 = std::min(_clip->yMax(), _box.yMax());
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Percentages refer to the shorter side, and the result is at most half of it, so two corners
// can't overlap: in a 200 by 40 box, 50% gives 20 and 100 px is cut to 20. The sides must not be
// negative, or the clamp range would be invalid; DrawBox checks that first.
float ResolveRadius(const Length& _length, float _width, float _height) {
    const float value =
        _length.unit == LengthUnit::Percent ? _length.value * std::min(_width, _height) / 100.0f : _length.value;
    return std::clamp(value, 0.0f, 0.5f * std::min(_width, _height));
}

// The outline of a rectangle with rounded corners, clockwise from the top-left corner's start:
// CornerSegments + 1 points per corner (top-left, top-right, bottom-right, bottom-left).
std::vector<Vec2> RoundedOutline(const Rect& _box, const std::array<float, 4>& _radii) {
    const Vec2 centres[4] = {{_box.x + _radii[0], _box.y + _radii[0]},
                             {_box.xMax() - _radii[1], _box.y + _radii[1]},
                             {_box.xMax() - _radii[2], _box.yMax() - _radii[2]},
                             {_box.x + _radii[3], _box.yMax() - _radii[3]}};
    std::vector<Vec2> outline;
    outline.reserve(4 * (CornerSegments + 1));
    for (int corner = 0; corner < 4; ++corner) {
        // With y pointing down, 180 degrees faces left and 270 faces up, so the top-left corner
        // runs from the left edge to the top edge, and each next corner starts 90 degrees further
        // on.
        const float start = 180.0f + 90.0f * static_cast<float>(corner);
        for (int i = 0; i <= CornerSegments; ++i) {
            const float degrees = start + 90.0f * static_cast<float>(i) / CornerSegments;
            const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
            outline.push_back({centres[corner].x + _radii[corner] * std::cos(radians),
                               centres[corner].y + _radii[corner] * std::sin(radians)});
        }
    }
    return outline;
}

void PushTriangle(std::vector<DrawVertex>& _out, const Affine2& _world, Vec2 _a, Vec2 _b, Vec2 _c, Color _color) {
    for (Vec2 point : {_a, _b, _c}) _out.push_back({_world.Apply(point), {0.0f, 0.0f}, _color});
}

// A textured rectangle: `_uv` spans the picture's part shown (v down).
void PushQuad(std::vector<DrawVertex>& _out, const Affine2& _world, const Rect& _box, const Rect& _uv, Color _color) {
    const DrawVertex corners[4] = {{_world.Apply({_box.x, _box.y}), {_uv.x, _uv.y}, _color},
                                   {_world.Apply({_box.xMax(), _box.y}), {_uv.xMax(), _uv.y}, _color},
                                   {_world.Apply({_box.xMax(), _box.yMax()}), {_uv.xMax(), _uv.yMax()}, _color},
                                   {_world.Apply({_box.x, _box.yMax()}), {_uv.x, _uv.yMax()}, _color}};
    for (int index : {0, 1, 2, 0, 2, 3}) _out.push_back(corners[index]);
}

// The part of a picture an image source shows, in 0..1 with v down.
Rect UvOf(const ImageSource& _image) {
    // A region counts only when it and the picture both have a size, which also avoids dividing by
    // zero. Region x 50 and width 100 in a picture 200 wide give 0.25 and 0.5.
    if (_image.width > 0.0f && _image.height > 0.0f && _image.region.width > 0.0f && _image.region.height > 0.0f) {
        return {_image.region.x / _image.width, _image.region.y / _image.height, _image.region.width / _image.width,
                _image.region.height / _image.height};
    }
    return {0.0f, 0.0f, 1.0f, 1.0f};
}

// Where text sits along each axis of its content box: 0 start, 0.5 middle, 1 end.
Vec2 AlignOf(TextAlign _align) {
    // Relies on TextAlign being numbered left to right, then top to bottom: index 5 gives column 2
    // and row 1, so x is 1 and y is 0.5.
    const int index = static_cast<int>(_align);
    return {0.5f * static_cast<float>(index % 3), 0.5f * static_cast<float>(index / 3)};
}

} // namespace

void DrawListBuilder::Build(Panel& _panel, DrawList& _out) {
    _panel.Validate();
    // The second list is kept even if the atlas resets again, so a frame with more glyphs than fit
    // can't loop forever.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int resets = m_atlas.resets();
        _out.Clear();
        // Reset for each attempt, so after the loop an unseen entry is one the last walk did not
        // paint.
        for (auto& [element, painted] : m_painted) painted.seen = false;
        Context context{_panel, _out};
        DrawElement(context, _panel.root(), 1.0f, std::nullopt);
        // A glyph atlas that filled up mid-frame moved the earlier glyphs: build once more.
        if (m_atlas.resets() == resets) break;
    }
    // Also drops elements that were merely hidden or clipped away in this build; their hooks run
    // again when they come back.
    std::erase_if(m_painted, [](const auto& _entry) { return !_entry.second.seen; });
}

void DrawListBuilder::AddTriangles(Context& _context, DrawKind _kind, const std::vector<DrawVertex>& _vertices,
                                   const std::optional<Rect>& _clip, const ImageSource& _image) {
    if (_vertices.empty()) return;
    DrawList& out = _context.out;
    // Only the last command can be extended, because joining an earlier one would change what lies
    // on top. Two neighbouring backgrounds of 36 * 3 = 108 vertices each, under the same clip,
    // become one Solid command of 216.
    if (out.commands.empty() || out.commands.back().kind != _kind || out.commands.back().clip != _clip ||
        !(out.commands.back().image == _image) || _kind == DrawKind::Fill || _kind == DrawKind::Stroke) {
        DrawCommand command;
        command.kind = _kind;
        command.firstVertex = out.vertices.size();
        command.image = _image;
        command.clip = _clip;
        out.commands.push_back(command);
    }
    out.vertices.insert(out.vertices.end(), _vertices.begin(), _vertices.end());
    // Correct because the last command's vertices end the list, so the insert directly extends its
    // range.
    out.commands.back().vertexCount += _vertices.size();
}

void DrawListBuilder::DrawElement(Context& _context, Element& _element, float _parentOpacity,
                                  std::optional<Rect> _clip) {
    const ComputedStyle& style = _element.resolvedStyle();
    if (style.display == Display::None) return;
    // Clamped so that an element can't be more opaque than its parent: 0.5 inside 0.5 gives 0.25.
    const float opacity = _parentOpacity * std::clamp(style.opacity, 0.0f, 1.0f);
    if (opacity <= 0.0f) return;
    // Further intersections can't enlarge an empty clip, so the whole subtree is skipped.
    if (_clip && (_clip->width <= 0.0f || _clip->height <= 0.0f)) return;
    const Affine2 world = _element.worldTransform();
    DrawBox(_context, _element, world, opacity, _clip);
    if (const auto* text = dynamic_cast<const TextElement*>(&_element)) {
        DrawText(_context, _element, text->text(), world, opacity, _clip);
    } else if (const auto* field = dynamic_cast<const TextField*>(&_element)) {
        DrawText(_context, _element, field->value(), world, opacity, _clip);
    } else if (const auto* image = dynamic_cast<const Image*>(&_element); image && !image->image().empty()) {
        std::vector<DrawVertex> quad;
        PushQuad(quad, world, _element.contentRect(), UvOf(image->image()),
                 WithOpacity(style.backgroundImageTint, opacity));
        AddTriangles(_context, DrawKind::Image, quad, _clip, image->image());
    }
    if (_element.generateVisualContent) DrawPainted(_context, _element, world, opacity, _clip);
    // The clip is an upright panel rectangle, so a rotated element clips its children to its
    // bounding box. The element's own content keeps the parent's clip.
    const std::optional<Rect> childClip =
        style.overflow == Overflow::Hidden ? Intersect(_clip, _element.worldBound()) : _clip;
    for (const std::shared_ptr<Element>& child : _element.hierarchyChildren()) {
        DrawElement(_context, *child, opacity, childClip);
    }
}

void DrawListBuilder::DrawBox(Context& _context, const Element& _element, const Affine2& _world, float _opacity,
                              const std::optional<Rect>& _clip) {
    const ComputedStyle& style = _element.resolvedStyle();
    const Rect box{0.0f, 0.0f, _element.layout().width, _element.layout().height};
    if (box.width <= 0.0f || box.height <= 0.0f) return;
    const std::array<float, 4> radii = {ResolveRadius(style.borderTopLeftRadius, box.width, box.height),
                                        ResolveRadius(style.borderTopRightRadius, box.width, box.height),
                                        ResolveRadius(style.borderBottomRightRadius, box.width, box.height),
                                        ResolveRadius(style.borderBottomLeftRadius, box.width, box.height)};
    const std::vector<Vec2> outer = RoundedOutline(box, radii);
    if (style.backgroundColor.a > 0.0f) {
        std::vector<DrawVertex> fan;
        const Color color = WithOpacity(style.backgroundColor, _opacity);
        // A fan around the centre covers the shape because a rounded rectangle is convex; the
        // modulo closes it from point 35 back to point 0.
        for (std::size_t i = 0; i < outer.size(); ++i) {
            PushTriangle(fan, _world, box.center(), outer[i], outer[(i + 1) % outer.size()], color);
        }
        AddTriangles(_context, DrawKind::Solid, fan, _clip);
    }
    if (!style.backgroundImage.empty()) {
        std::vector<DrawVertex> quad;
        PushQuad(quad, _world, box, UvOf(style.backgroundImage), WithOpacity(style.backgroundImageTint, _opacity));
        AddTriangles(_context, DrawKind::Image, quad, _clip, style.backgroundImage);
    }
    const Edges& border = _element.resolvedBorder();
    if (border.left <= 0.0f && border.top <= 0.0f && border.right <= 0.0f && border.bottom <= 0.0f) return;
    const Rect inside{border.left, border.top, std::max(0.0f, box.width - border.horizontal()),
                      std::max(0.0f, box.height - border.vertical())};
    // An inner corner shrinks by the thicker of its two borders: radius 10 with borders 4 and 2
    // leaves 6, while radius 3 with a border of 4 leaves a square corner.
    const std::array<float, 4> innerRadii = {std::max(0.0f, radii[0] - std::max(border.left, border.top)),
                                             std::max(0.0f, radii[1] - std::max(border.top, border.right)),
                                             std::max(0.0f, radii[2] - std::max(border.right, border.bottom)),
                                             std::max(0.0f, radii[3] - std::max(border.bottom, border.left))};
    const std::vector<Vec2> inner = RoundedOutline(inside, innerRadii);
    // Sides in outline order: each corner's first half and the side after the corner.
    const Color sides[4] = {WithOpacity(style.borderTopColor, _opacity), WithOpacity(style.borderRightColor, _opacity),
                            WithOpacity(style.borderBottomColor, _opacity),
                            WithOpacity(style.borderLeftColor, _opacity)};
    const float widths[4] = {border.top, border.right, border.bottom, border.left};
    std::vector<DrawVertex> ring;
    const std::size_t perCorner = CornerSegments + 1;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        const std::size_t corner = i / perCorner;
        const std::size_t step = i % perCorner;
        // Within a corner, the first half belongs to the side before it; the straight piece after
        // the corner's last point belongs to the side after it.
        const std::size_t side = step < CornerSegments / 2 ? (corner + 3) % 4 : corner;
        // A side without width adds nothing, even in its half of a corner where the outlines still
        // differ because the neighbouring border is thick.
        if (widths[side] <= 0.0f) continue;
        const std::size_t next = (i + 1) % outer.size();
        PushTriangle(ring, _world, outer[i], outer[next], inner[next], sides[side]);
        PushTriangle(ring, _world, outer[i], inner[next], inner[i], sides[side]);
    }
    AddTriangles(_context, DrawKind::Solid, ring, _clip);
}

void DrawListBuilder::DrawText(Context& _context, const Element& _element, std::string_view _text,
                               const Affine2& _world, float _opacity, const std::optional<Rect>& _clip) {
    const TextMeasurer* measurer = _context.panel.textMeasurer();
    const ComputedStyle& style = _element.resolvedStyle();
    // The negated comparison also rejects a font size that is NaN, which a plain <= 0 would let
    // through.
    if (!measurer || _text.empty() || !(style.fontSize > 0.0f) || style.color.a <= 0.0f) return;
    const Font* main = measurer->fonts().Find(style.fontFamily);
    if (!main) return;
    const Rect content = _element.contentRect();
    // NaN is passed when text must not wrap, as in Element::MeasureText. Both must choose alike,
    // or the measured size won't match the lines drawn.
    const float wrapWidth =
        style.whiteSpace == WhiteSpace::Normal ? content.width : std::numeric_limits<float>::quiet_NaN();
    const std::vector<TextMeasurer::Line> lines = measurer->Lines(_text, style.fontFamily, style.fontSize, wrapWidth);
    const float lineHeight = measurer->LineHeight(style.fontFamily, style.fontSize);
    const Vec2 align = AlignOf(style.textAlign);
    // Glyphs are rasterised at the pixel size they land on the screen with.
    const float pixelsPerUnit = _context.panel.scale() * std::sqrt(std::abs(_world.a * _world.d - _world.b * _world.c));
    if (!(pixelsPerUnit > 0.0f)) return;
    const Color color = WithOpacity(style.color, _opacity);
    const float atlasSize = static_cast<float>(GlyphAtlas::Size);
    std::vector<DrawVertex> quads;
    // The spare height is shared out by alignment: a content box 100 high with 3 lines of 20
    // leaves 40, so middle alignment starts 20 down. Text taller than the box makes the share
    // negative, and centred text then sticks out equally above and below.
    float top = content.y + (content.height - lineHeight * static_cast<float>(lines.size())) * align.y;
    for (const TextMeasurer::Line& line : lines) {
        const float left = content.x + (content.width - line.width) * align.x;
        // Taken from the main font for the whole line, so glyphs handed over with another font
        // share its baseline.
        const float baseline = top + main->Ascent(style.fontSize);
        measurer->ForEachGlyph(
            line.text, style.fontFamily, style.fontSize, [&](const Font& _font, char32_t _codePoint, float _pen) {
                const GlyphAtlas::Glyph& glyph = m_atlas.Get(_font, _codePoint, style.fontSize * pixelsPerUnit);
                if (glyph.texels.width <= 0.0f || glyph.texels.height <= 0.0f) return;
                // Atlas sizes are in screen pixels and the box is in element units, hence the
                // divisions: a glyph 12 pixels wide at 6 pixels per unit is 2 units wide, and the
                // world transform scales it up again.
                const Rect box{left + _pen + glyph.offsetX / pixelsPerUnit, baseline + glyph.offsetY / pixelsPerUnit,
                               glyph.texels.width / pixelsPerUnit, glyph.texels.height / pixelsPerUnit};
                const Rect uv{glyph.texels.x / atlasSize, glyph.texels.y / atlasSize, glyph.texels.width / atlasSize,
                              glyph.texels.height / atlasSize};
                PushQuad(quads, _world, box, uv, color);
            });
        top += lineHeight;
    }
    AddTriangles(_context, DrawKind::Text, quads, _clip);
}

void DrawListBuilder::DrawPainted(Context& _context, Element& _element, const Affine2& _world, float _opacity,
                                  const std::optional<Rect>& _clip) {
    Painted& painted = m_painted[&_element];
    // The map key is a bare address, which a new element can reuse after the old one dies. The
    // weak pointer tells them apart, and being empty in a fresh entry it also makes the first
    // visit paint.
    const std::shared_ptr<Element> alive = painted.element.lock();
    const float width = _element.layout().width, height = _element.layout().height;
    // Opacity, clip and transform are not compared, because the cached shapes are in element space
    // and those three are applied below on each build.
    if (alive.get() != &_element || painted.version != _element.repaintVersion() || painted.width != width ||
        painted.height != height) {
        Painter painter;
        _element.generateVisualContent(painter);
        ++m_paintCalls;
        painted.element = _element.weak_from_this();
        painted.version = _element.repaintVersion();
        painted.width = width;
        painted.height = height;
        painted.shapes = painter.shapes();
    }
    painted.seen = true;
    DrawList& out = _context.out;
    for (const PaintShape& shape : painted.shapes) {
        if (shape.triangles.empty()) continue;
        // Each shape gets its own command, since colour and bounds are stored per command and
        // differ between shapes.
        DrawCommand command;
        command.kind = shape.coverage == Coverage::NonZero ? DrawKind::Fill : DrawKind::Stroke;
        command.firstVertex = out.vertices.size();
        command.vertexCount = shape.triangles.size();
        command.color = WithOpacity(shape.color, _opacity);
        command.clip = _clip;
        // The limits start reversed so that the first point replaces both; the check for empty
        // triangles ensures there is one.
        Vec2 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        Vec2 high{-low.x, -low.y};
        for (Vec2 point : shape.triangles) {
            const Vec2 at = _world.Apply(point);
            low = {std::min(low.x, at.x), std::min(low.y, at.y)};
            high = {std::max(high.x, at.x), std::max(high.y, at.y)};
            out.vertices.push_back({at, {0.0f, 0.0f}, command.color});
        }
        command.bounds = {low.x, low.y, high.x - low.x, high.y - low.y};
        out.commands.push_back(command);
    }
}

} // namespace Platform::Ui
