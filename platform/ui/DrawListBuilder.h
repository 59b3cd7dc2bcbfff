#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/Affine2.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/PaintShape.h"

namespace Platform::Ui {

class Element;
class Panel;
struct ComputedStyle;

// Turns a laid-out panel into a draw list, without GL: elements in tree order, each with its
// background colour and picture, borders with their radii, then its text, picture or painted
// content, then its children; transforms bent into the vertices, opacity multiplied down the
// tree, children of overflow-hidden elements clipped to their box. A custom element's painting
// runs again only after it asks for a repaint or its size changes.
class DrawListBuilder {
public:
    void Build(Panel& _panel, DrawList& _out);

    GlyphAtlas& atlas() { return m_atlas; }
    const GlyphAtlas& atlas() const { return m_atlas; }
    // How many times custom painting hooks have run.
    std::uint64_t paintCalls() const { return m_paintCalls; }

private:
    struct Painted {
        std::weak_ptr<Element> element;
        std::uint64_t version = 0;
        float width = 0.0f;
        float height = 0.0f;
        std::vector<PaintShape> shapes;
        bool seen = false;
    };
    struct Context {
        Panel& panel;
        DrawList& out;
    };

    void DrawElement(Context& _context, Element& _element, float _parentOpacity, std::optional<Rect> _clip);
    void DrawBox(Context& _context, const Element& _element, const Affine2& _world, float _opacity,
                 const std::optional<Rect>& _clip);
    void DrawText(Context& _context, const Element& _element, std::string_view _text, const Affine2& _world,
                  float _opacity, const std::optional<Rect>& _clip);
    void DrawPainted(Context& _context, Element& _element, const Affine2& _world, float _opacity,
                     const std::optional<Rect>& _clip);
    void AddTriangles(Context& _context, DrawKind _kind, const std::vector<DrawVertex>& _vertices,
                      const std::optional<Rect>& _clip, const ImageSource& _image = {});

    GlyphAtlas m_atlas;
    std::unordered_map<const Element*, Painted> m_painted;
    std::uint64_t m_paintCalls = 0;
};

} // namespace Platform::Ui
