#pragma once

#include <cstdint>
#include <span>

#include "platform/base/Vec3.h"

namespace Lattix {

// What the skin stream reads and writes of an engine (render) mesh: its vertex
// layout, the raw bytes of one vertex stream, a whole-stream write and its
// bounds. The scene layer adapts its mesh type to this.
class IKvSkinMesh {
public:
    enum Attribute : int32_t { Position = 0, Normal = 1, Tangent = 2 };
    // Bits of the stream write's update flags.
    static constexpr uint32_t DontValidateIndices = 1;
    static constexpr uint32_t DontResetBoneBounds = 2;
    static constexpr uint32_t DontRecalculateBounds = 8;

    virtual ~IKvSkinMesh() = default;

    // Whether the CPU holds the vertex data.
    virtual bool IsReadable() const = 0;
    virtual int32_t VertexCount() const = 0;
    virtual bool HasAttribute(Attribute _attribute) const = 0;
    // Whether each component is a 32-bit float.
    virtual bool IsFloat32(Attribute _attribute) const = 0;
    // Components of the attribute; 0 when absent.
    virtual int32_t Dimension(Attribute _attribute) const = 0;
    // The stream holding the attribute; -1 when absent.
    virtual int32_t Stream(Attribute _attribute) const = 0;
    // Byte offset of the attribute in a vertex record of its stream.
    virtual int32_t Offset(Attribute _attribute) const = 0;
    // Bytes per vertex record of a stream.
    virtual int32_t Stride(int32_t _stream) const = 0;
    // A read-only view of a stream's bytes, valid until the mesh changes.
    virtual std::span<const uint8_t> StreamData(int32_t _stream) const = 0;
    // Overwrites a stream from vertex 0 with `_data`.
    virtual void WriteStream(int32_t _stream, std::span<const uint8_t> _data, uint32_t _flags) = 0;
    virtual void SetBounds(const Platform::Vec3& _center, const Platform::Vec3& _extents) = 0;
};

} // namespace Lattix
