#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Vec2.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/Rect.h"

namespace Platform::Ui {

// A corner of a triangle to draw: where (panel units), its texture coordinate (0..1, v down the
// picture) and its colour (opacity included, not premultiplied).
struct DrawVertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

// Solid triangles; triangles of a picture or of the glyph atlas times their colour; a painted fill
// (non-zero windings) or stroke (any coverage) whose triangles only mark where `color` goes.
enum class DrawKind { Solid, Image, Text, Fill, Stroke };

struct DrawCommand {
    DrawKind kind = DrawKind::Solid;
    std::size_t firstVertex = 0;
    std::size_t vertexCount = 0;
    ImageSource image;        // Image
    Color color;              // Fill and Stroke
    Rect bounds;              // Fill and Stroke: a panel rectangle that holds all their triangles
    std::optional<Rect> clip; // the panel rectangle drawing stays inside, when clipped
};

// What a panel draws in one frame, back to front: one vertex list and the commands over it.
struct DrawList {
    std::vector<DrawVertex> vertices;
    std::vector<DrawCommand> commands;

    void Clear() {
        vertices.clear();
        commands.clear();
    }
};

} // namespace Platform::Ui
