#pragma once

#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Vec2.h"
#include "platform/ui/PaintShape.h"

namespace Platform::Ui {

enum class LineCap { Butt, Round };
// A mitre that would reach beyond MiterLimit half widths is cut square (bevelled).
enum class LineJoin { Miter, Bevel };

// The vector painter a custom element draws with in its generateVisualContent hook: paths of
// lines and arcs in the element's local coordinates (y down), filled with the non-zero rule or
// stroked. The shapes are tessellated here into triangles; a renderer draws them.
class Painter {
public:
    static constexpr float MiterLimit = 10.0f;

    float lineWidth = 1.0f;
    LineCap lineCap = LineCap::Butt;
    LineJoin lineJoin = LineJoin::Miter;
    Color strokeColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color fillColor{1.0f, 1.0f, 1.0f, 1.0f};

    // Starts a new, empty path.
    void BeginPath();
    void MoveTo(Vec2 _point);
    void LineTo(Vec2 _point);
    // An arc clockwise on screen from `_startDegrees` to `_endDegrees` (0 along +x; an end below
    // the start goes round past 360). It joins the current sub-path by a line, or starts one.
    void Arc(Vec2 _center, float _radius, float _startDegrees, float _endDegrees);
    // Closes the current sub-path back to its first point.
    void ClosePath();
    // Fills the path with the non-zero winding rule in fillColor.
    void Fill();
    // Strokes the path in strokeColor with the line width, caps and joins.
    void Stroke();

    // What was painted, in order.
    const std::vector<PaintShape>& shapes() const { return m_shapes; }
    void Clear();

private:
    struct SubPath {
        std::vector<Vec2> points;
        bool closed = false;
    };

    SubPath& Current();
    void StrokeSubPath(const SubPath& _path, std::vector<Vec2>& _out) const;

    std::vector<SubPath> m_path;
    std::vector<PaintShape> m_shapes;
};

} // namespace Platform::Ui
