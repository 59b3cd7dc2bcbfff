#pragma once

#include <cstdint>

namespace Platform {

// The kinds of per-vertex data a mesh can carry. Within a stream the attributes
// lie in this order, so the layout follows from the set of descriptors alone.
enum class VertexAttribute : int {
    Position,
    Normal,
    Tangent, // xyz direction, w the handedness (+1 or -1)
    Color,
    TexCoord0,
    TexCoord1,
};

inline constexpr int VertexAttributeCount = 6;

// How one component of an attribute is stored. The normalised integer formats
// map their range to 0..1 (UNorm) or -1..1 (SNorm).
enum class VertexAttributeFormat : int {
    Float32,
    Float16,
    UNorm8,
    SNorm8,
    UNorm16,
    SNorm16,
};

// Bytes of one component in _format.
constexpr int VertexFormatSize(VertexAttributeFormat _format) {
    switch (_format) {
    case VertexAttributeFormat::Float32:
        return 4;
    case VertexAttributeFormat::Float16:
    case VertexAttributeFormat::UNorm16:
    case VertexAttributeFormat::SNorm16:
        return 2;
    case VertexAttributeFormat::UNorm8:
    case VertexAttributeFormat::SNorm8:
        return 1;
    }
    return 0;
}

// One attribute of a vertex layout: its format, how many components (1..4) and
// which vertex stream (0..3) holds it.
struct VertexAttributeDescriptor {
    VertexAttribute attribute = VertexAttribute::Position;
    VertexAttributeFormat format = VertexAttributeFormat::Float32;
    int dimension = 3;
    int stream = 0;

    bool operator==(const VertexAttributeDescriptor&) const = default;
};

} // namespace Platform
