/*
 * Stores a mesh as interleaved byte streams of vertices plus one shared index list cut into
 * sub-meshes, and converts between the stored formats and floats. Layout changes go through
 * Relayout, which works out offsets and strides and carries old vertex data across. The typed
 * setters first make sure their attribute exists, then write vertex by vertex through
 * WriteAttribute. Setters that can fail check their input before changing anything, log the reason
 * and return false. Changes renew the stamp of the layout, stream or index list they touch.
 * Indices must stay below the vertex count.
 */
#include "platform/base/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/base/Log.h"

namespace Platform {

namespace {

// Counts ids up from 1; atomic, so that meshes constructed on several threads at once still get
// different ids.
std::atomic<uint64_t> s_lastMeshId{0};

// Logs why a request is turned down; it neither throws nor changes the mesh, so the caller still
// has to return false.
void Refuse(const std::string& _mesh, const std::string& _what) { Log::Error("[Mesh] '" + _mesh + "': " + _what); }

// IEEE 754 binary16 from a float, rounding to nearest even.
uint16_t FloatToHalf(float _value) {
    uint32_t bits;
    std::memcpy(&bits, &_value, 4);
    uint32_t sign = (bits >> 16) & 0x8000u;
    uint32_t exponent = (bits >> 23) & 0xFFu;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // Exponent 255 is infinity or NaN. A NaN becomes one fixed quiet NaN with its sign kept,
    // because shifting its mantissa down could leave no bits set and turn it into infinity.
    if (exponent == 0xFFu) return static_cast<uint16_t>(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    // Moves the exponent from the float bias 127 to the half bias 15: 1.0 has 127, which becomes
    // 15 and gives 0x3C00.
    int e = static_cast<int>(exponent) - 127 + 15;
    if (e >= 31) return static_cast<uint16_t>(sign | 0x7C00u);
    if (e <= 0) {
        // Below 2^-25 the value is under half of the smallest subnormal, 2^-24, so it rounds to a
        // signed zero.
        if (e < -10) return static_cast<uint16_t>(sign);
        // A subnormal has no implied leading one, so that bit is made explicit and shifted down
        // with the rest. For 2^-15, e is 0 and the shift 14, which turns 0x800000 into 0x200.
        mantissa |= 0x800000u;
        int shift = 14 - e;
        uint32_t half = mantissa >> shift;
        uint32_t rest = mantissa & ((1u << shift) - 1u);
        uint32_t midpoint = 1u << (shift - 1);
        if (rest > midpoint || (rest == midpoint && (half & 1u))) ++half;
        return static_cast<uint16_t>(sign | half);
    }
    // The 13 mantissa bits dropped here decide the rounding. 65520 lies midway above the largest
    // half, 65504 (0x7BFF); that one is odd, so the tie rounds up to 0x7C00, infinity.
    uint32_t half = (static_cast<uint32_t>(e) << 10) | (mantissa >> 13);
    uint32_t rest = mantissa & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) ++half; // may carry into the exponent: still right
    return static_cast<uint16_t>(sign | half);
}

float HalfToFloat(uint16_t _half) {
    uint32_t sign = (static_cast<uint32_t>(_half) & 0x8000u) << 16;
    uint32_t exponent = (_half >> 10) & 0x1Fu;
    uint32_t mantissa = _half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            // Shifts a subnormal up until its leading one reaches bit 10, lowering the exponent by
            // one for each shift after the first. 0x0001 takes ten shifts, so e ends at 9 and the
            // exponent field is 103, which means 2^-24.
            int e = -1;
            do {
                ++e;
                mantissa <<= 1;
            } while ((mantissa & 0x400u) == 0);
            bits = sign | (static_cast<uint32_t>(127 - 15 - e) << 23) | ((mantissa & 0x3FFu) << 13);
        }
    } else if (exponent == 31) {
        // A zero mantissa gives infinity; any other stays a NaN.
        bits = sign | 0x7F800000u | (mantissa << 13);
    } else {
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    }
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

float ReadComponent(const uint8_t* _p, VertexAttributeFormat _format) {
    switch (_format) {
    case VertexAttributeFormat::Float32: {
        float v;
        // Copied with memcpy because a byte pointer gives no promise of alignment for the wider
        // type.
        std::memcpy(&v, _p, 4);
        return v;
    }
    case VertexAttributeFormat::Float16: {
        uint16_t h;
        std::memcpy(&h, _p, 2);
        return HalfToFloat(h);
    }
    case VertexAttributeFormat::UNorm8:
        return static_cast<float>(_p[0]) / 255.0f;
    case VertexAttributeFormat::SNorm8:
        // Signed formats have one code more below zero than above: -128 / 127 is about -1.008, so
        // it is held at -1, and both -128 and -127 read as -1.
        return std::fmax(static_cast<float>(static_cast<int8_t>(_p[0])) / 127.0f, -1.0f);
    case VertexAttributeFormat::UNorm16: {
        uint16_t v;
        std::memcpy(&v, _p, 2);
        return static_cast<float>(v) / 65535.0f;
    }
    case VertexAttributeFormat::SNorm16: {
        int16_t v;
        std::memcpy(&v, _p, 2);
        return std::fmax(static_cast<float>(v) / 32767.0f, -1.0f);
    }
    }
    return 0.0f;
}

void WriteComponent(uint8_t* _p, VertexAttributeFormat _format, float _v) {
    // NaN would pass through std::clamp and has no meaningful result from lround, so the integer
    // formats store it as 0. The two float formats do not clamp.
    auto clamp = [](float _x, float _lo, float _hi) { return std::isnan(_x) ? 0.0f : std::clamp(_x, _lo, _hi); };
    switch (_format) {
    case VertexAttributeFormat::Float32:
        std::memcpy(_p, &_v, 4);
        return;
    case VertexAttributeFormat::Float16: {
        uint16_t h = FloatToHalf(_v);
        std::memcpy(_p, &h, 2);
        return;
    }
    case VertexAttributeFormat::UNorm8:
        // Rounds to the nearest step, with halves away from zero: 0.5 gives 127.5, which is stored
        // as 128 and reads back as about 0.502.
        _p[0] = static_cast<uint8_t>(std::lround(clamp(_v, 0.0f, 1.0f) * 255.0f));
        return;
    case VertexAttributeFormat::SNorm8:
        _p[0] = static_cast<uint8_t>(static_cast<int8_t>(std::lround(clamp(_v, -1.0f, 1.0f) * 127.0f)));
        return;
    case VertexAttributeFormat::UNorm16: {
        uint16_t v = static_cast<uint16_t>(std::lround(clamp(_v, 0.0f, 1.0f) * 65535.0f));
        std::memcpy(_p, &v, 2);
        return;
    }
    case VertexAttributeFormat::SNorm16: {
        int16_t v = static_cast<int16_t>(std::lround(clamp(_v, -1.0f, 1.0f) * 32767.0f));
        std::memcpy(_p, &v, 2);
        return;
    }
    }
}

// Components beyond _dimension keep the defaults 0, 0, 0, 1, so a three-component position reads
// as a point with w = 1.
Vec4 ReadValue(const uint8_t* _p, VertexAttributeFormat _format, int _dimension) {
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int size = VertexFormatSize(_format);
    for (int i = 0; i < _dimension; ++i) v[i] = ReadComponent(_p + i * size, _format);
    return {v[0], v[1], v[2], v[3]};
}

// Writes the first _dimension components and drops the rest, so callers can pass four values
// whatever the stored width.
void WriteValue(uint8_t* _p, VertexAttributeFormat _format, int _dimension, Vec4 _value) {
    const float v[4] = {_value.x, _value.y, _value.z, _value.w};
    int size = VertexFormatSize(_format);
    for (int i = 0; i < _dimension; ++i) WriteComponent(_p + i * size, _format, v[i]);
}

} // namespace

Mesh::Mesh() : m_id(++s_lastMeshId) {}

Mesh::Mesh(std::string _name) : Mesh() { name = std::move(_name); }

// Delegates to the default constructor first, so the copy gets an id of its own; the assignment
// then brings over the contents.
Mesh::Mesh(const Mesh& _other) : Mesh() { *this = _other; }

// Copies the contents but leaves m_id alone. The stamps are renewed instead of copied, because the
// buffers under this id have just changed.
Mesh& Mesh::operator=(const Mesh& _other) {
    if (this == &_other) return *this;
    name = _other.name;
    m_dynamic = _other.m_dynamic;
    m_vertexCount = _other.m_vertexCount;
    m_slots = _other.m_slots;
    m_strides = _other.m_strides;
    m_streams = _other.m_streams;
    m_indexFormat = _other.m_indexFormat;
    m_indices = _other.m_indices;
    m_subMeshes = _other.m_subMeshes;
    m_bounds = _other.m_bounds;
    m_layoutStamp = Stamp();
    for (uint64_t& stamp : m_streamStamps) stamp = Stamp();
    m_indexStamp = Stamp();
    return *this;
}

// Collects the whole layout in a local array before Relayout runs, so a refused call leaves the
// mesh as it was. Attributes left out of _layout are dropped together with their data.
bool Mesh::SetVertexBufferParams(int _vertexCount, std::span<const VertexAttributeDescriptor> _layout) {
    if (_vertexCount < 0) {
        Refuse(name, "negative vertex count");
        return false;
    }
    std::array<Slot, VertexAttributeCount> slots{};
    for (const VertexAttributeDescriptor& d : _layout) {
        int index = static_cast<int>(d.attribute);
        if (index < 0 || index >= VertexAttributeCount) {
            Refuse(name, "unknown vertex attribute");
            return false;
        }
        if (d.dimension < 1 || d.dimension > 4 || d.stream < 0 || d.stream >= MaxStreams) {
            Refuse(name, "vertex attribute " + std::to_string(index) + " has dimension " + std::to_string(d.dimension) +
                             " in stream " + std::to_string(d.stream));
            return false;
        }
        if (slots[index].present) {
            Refuse(name, "vertex attribute " + std::to_string(index) + " is given twice");
            return false;
        }
        // Three UNorm8 components make 3 bytes and are refused; four make 4 and pass. This keeps
        // offsets and strides multiples of 4.
        if ((VertexFormatSize(d.format) * d.dimension) % 4 != 0) {
            Refuse(name, "vertex attribute " + std::to_string(index) + " is not a multiple of 4 bytes");
            return false;
        }
        // The offset stays -1 until Relayout works it out.
        slots[index] = Slot{true, d.format, d.dimension, d.stream, -1};
    }
    // MaxIndex also returns 0 for an empty list, so without the first test a mesh that has no
    // indices could not be given 0 vertices.
    if (!m_indices.empty() && static_cast<int64_t>(MaxIndex()) >= _vertexCount) {
        Refuse(name,
               "the indices reference vertex " + std::to_string(MaxIndex()) + " of " + std::to_string(_vertexCount));
        return false;
    }
    Relayout(_vertexCount, slots);
    return true;
}

// Rebuilds the streams for a new vertex count and set of slots, keeping the values both layouts
// share. It does not look at the indices, so a caller that changes the count must first check them
// against it or clear them.
void Mesh::Relayout(int _vertexCount, const std::array<Slot, VertexAttributeCount>& _slots) {
    std::array<Slot, VertexAttributeCount> slots = _slots;
    std::array<int, MaxStreams> strides{};
    // Attributes sharing a stream are packed in the order of the attribute enum, not of the
    // caller's list. Three floats followed by two floats get offsets 0 and 12 and a stride of 20.
    for (int stream = 0; stream < MaxStreams; ++stream) {
        for (Slot& s : slots) {
            if (!s.present || s.stream != stream) continue;
            s.offset = strides[stream];
            strides[stream] += VertexFormatSize(s.format) * s.dimension;
        }
    }
    std::array<std::vector<uint8_t>, MaxStreams> streams;
    for (int stream = 0; stream < MaxStreams; ++stream) {
        // Starts from zeros, which is what added vertices and new attributes hold until they are
        // written.
        streams[stream].assign(static_cast<std::size_t>(strides[stream]) * static_cast<std::size_t>(_vertexCount), 0);
    }
    int kept = std::min(_vertexCount, m_vertexCount);
    // The old data is read through the members, so they can be replaced only after this loop.
    for (int a = 0; a < VertexAttributeCount; ++a) {
        const Slot& from = m_slots[a];
        const Slot& to = slots[a];
        if (!from.present || !to.present) continue;
        for (int v = 0; v < kept; ++v) {
            const uint8_t* src = m_streams[from.stream].data() + v * m_strides[from.stream] + from.offset;
            uint8_t* dst = streams[to.stream].data() + v * strides[to.stream] + to.offset;
            // Equal formats are copied byte for byte and so lose nothing. Otherwise the value goes
            // through floats, and widening from 3 to 4 components fills the fourth with 1.
            if (from.format == to.format && from.dimension == to.dimension) {
                std::memcpy(dst, src, static_cast<std::size_t>(VertexFormatSize(to.format) * to.dimension));
            } else {
                WriteValue(dst, to.format, to.dimension, ReadValue(src, from.format, from.dimension));
            }
        }
    }
    m_vertexCount = _vertexCount;
    m_slots = slots;
    m_strides = strides;
    m_streams = std::move(streams);
    m_layoutStamp = Stamp();
    for (uint64_t& stamp : m_streamStamps) stamp = Stamp();
}

// Lists the attributes in enum order, which is also their order inside a stream, so passing the
// result back to SetVertexBufferParams gives the same offsets.
std::vector<VertexAttributeDescriptor> Mesh::GetVertexAttributes() const {
    std::vector<VertexAttributeDescriptor> layout;
    for (int a = 0; a < VertexAttributeCount; ++a) {
        const Slot& s = m_slots[a];
        if (s.present) layout.push_back({static_cast<VertexAttribute>(a), s.format, s.dimension, s.stream});
    }
    return layout;
}

bool Mesh::HasVertexAttribute(VertexAttribute _attribute) const { return slot(_attribute).present; }

// An absent attribute reports Float32, so use HasVertexAttribute to tell it from a real one.
VertexAttributeFormat Mesh::GetVertexAttributeFormat(VertexAttribute _attribute) const {
    return slot(_attribute).present ? slot(_attribute).format : VertexAttributeFormat::Float32;
}

int Mesh::GetVertexAttributeDimension(VertexAttribute _attribute) const {
    return slot(_attribute).present ? slot(_attribute).dimension : 0;
}

int Mesh::GetVertexAttributeStream(VertexAttribute _attribute) const {
    return slot(_attribute).present ? slot(_attribute).stream : -1;
}

int Mesh::GetVertexAttributeOffset(VertexAttribute _attribute) const {
    return slot(_attribute).present ? slot(_attribute).offset : -1;
}

// Counts up to the highest stream in use, gaps included: attributes in streams 0 and 2 give 3,
// though stream 1 has a stride of 0.
int Mesh::vertexBufferCount() const {
    int count = 0;
    for (const Slot& s : m_slots) {
        if (s.present) count = std::max(count, s.stream + 1);
    }
    return count;
}

int Mesh::GetVertexBufferStride(int _stream) const {
    return _stream >= 0 && _stream < MaxStreams ? m_strides[_stream] : 0;
}

// This is a view, not a copy. Relayout replaces the stream vectors, so the span must not be kept
// across a change of layout or vertex count.
std::span<const uint8_t> Mesh::GetVertexData(int _stream) const {
    if (_stream < 0 || _stream >= MaxStreams) return {};
    return m_streams[_stream];
}

uint64_t Mesh::streamVersion(int _stream) const {
    return _stream >= 0 && _stream < MaxStreams ? m_streamStamps[_stream] : 0;
}

// Copies raw bytes that must already follow the stream's stride and offsets; no format is
// converted. Data beyond _count vertices is ignored.
bool Mesh::SetVertexBufferData(std::span<const uint8_t> _data, int _meshBufferStart, int _count, int _stream,
                               MeshUpdateFlags _flags) {
    if (_stream < 0 || _stream >= MaxStreams || m_strides[_stream] == 0) {
        Refuse(name, "vertex stream " + std::to_string(_stream) + " has no attributes");
        return false;
    }
    // Subtracting avoids the overflow that start plus count could have. With 100 vertices, start
    // 90 and count 20 compare 90 with 80 and are refused.
    if (_meshBufferStart < 0 || _count < 0 || _meshBufferStart > m_vertexCount - _count) {
        Refuse(name, "vertices " + std::to_string(_meshBufferStart) + " + " + std::to_string(_count) +
                         " lie outside the " + std::to_string(m_vertexCount) + " vertices");
        return false;
    }
    std::size_t stride = static_cast<std::size_t>(m_strides[_stream]);
    std::size_t bytes = stride * static_cast<std::size_t>(_count);
    if (_data.size() < bytes) {
        Refuse(name, "vertex data of " + std::to_string(_data.size()) + " bytes for " + std::to_string(bytes));
        return false;
    }
    // An empty span may carry a null pointer, which memcpy must not get even for 0 bytes.
    if (bytes > 0) std::memcpy(m_streams[_stream].data() + stride * _meshBufferStart, _data.data(), bytes);
    m_streamStamps[_stream] = Stamp();
    const Slot& position = slot(VertexAttribute::Position);
    // The bounds depend on positions alone, so writing another stream leaves them as they are. The
    // rescan covers the whole mesh, not just the vertices written, and the flag skips that cost.
    if (position.present && position.stream == _stream && !HasFlag(_flags, MeshUpdateFlags::DontRecalculateBounds)) {
        RecalculateBounds();
    }
    return true;
}

// An absent attribute or a vertex out of range gives the same defaults as ReadValue, so the result
// alone does not show that nothing was read.
Vec4 Mesh::ReadAttribute(VertexAttribute _attribute, int _vertex) const {
    const Slot& s = slot(_attribute);
    if (!s.present || _vertex < 0 || _vertex >= m_vertexCount) return {0.0f, 0.0f, 0.0f, 1.0f};
    return ReadValue(m_streams[s.stream].data() + _vertex * m_strides[s.stream] + s.offset, s.format, s.dimension);
}

// Converts to the stored format and stamps the stream. An absent attribute or vertex is ignored
// without a log line. The bounds are not updated, even for positions; SetVertices does that once
// after its loop.
void Mesh::WriteAttribute(VertexAttribute _attribute, int _vertex, Vec4 _value) {
    const Slot& s = slot(_attribute);
    if (!s.present || _vertex < 0 || _vertex >= m_vertexCount) return;
    WriteValue(m_streams[s.stream].data() + _vertex * m_strides[s.stream] + s.offset, s.format, s.dimension, _value);
    m_streamStamps[s.stream] = Stamp();
}

// Renews the stamp after a bulk write. This also covers SetVertices with an empty array, where
// WriteAttribute is not called at all.
void Mesh::TouchStreamOf(VertexAttribute _attribute) {
    const Slot& s = slot(_attribute);
    if (s.present) m_streamStamps[s.stream] = Stamp();
}

// Readies an attribute for a setter that writes one value per vertex. An empty array removes the
// attribute and still returns true, so the caller's loop then does nothing. An attribute that
// exists keeps its format, width and stream, and values are converted to them; _dimension applies
// to a newly added one.
bool Mesh::PrepareAttribute(VertexAttribute _attribute, int _dimension, std::size_t _count, const char* _what) {
    std::array<Slot, VertexAttributeCount> slots = m_slots;
    Slot& s = slots[static_cast<int>(_attribute)];
    if (_count == 0) {
        if (s.present) {
            s = Slot{};
            Relayout(m_vertexCount, slots);
        }
        return true;
    }
    if (_count != static_cast<std::size_t>(m_vertexCount)) {
        Refuse(name, std::string(_what) + " has " + std::to_string(_count) + " entries for " +
                         std::to_string(m_vertexCount) + " vertices");
        return false;
    }
    if (!s.present) {
        // A new attribute goes into stream 0 as floats, so Relayout has to move the data already
        // interleaved there.
        s = Slot{true, VertexAttributeFormat::Float32, _dimension, 0, -1};
        Relayout(m_vertexCount, slots);
    }
    return true;
}

// The position array sets the vertex count. Other attributes keep their values for the vertices
// that remain and are zero for added ones. Unlike the setters that use PrepareAttribute, an empty
// array keeps the Position slot and leaves a mesh of 0 vertices.
bool Mesh::SetVertices(std::span<const Vec3> _positions) {
    int count = static_cast<int>(_positions.size());
    if (!m_indices.empty() && static_cast<int64_t>(MaxIndex()) >= count) {
        Refuse(name, "the indices reference vertex " + std::to_string(MaxIndex()) + " of " + std::to_string(count) +
                         " positions");
        return false;
    }
    std::array<Slot, VertexAttributeCount> slots = m_slots;
    Slot& s = slots[static_cast<int>(VertexAttribute::Position)];
    if (!s.present) s = Slot{true, VertexAttributeFormat::Float32, 3, 0, -1};
    // Tests m_slots because the local slot has just been filled in. With the same count and an
    // existing slot, the streams are written in place.
    if (count != m_vertexCount || !m_slots[static_cast<int>(VertexAttribute::Position)].present) {
        Relayout(count, slots);
    }
    for (int v = 0; v < count; ++v) {
        Vec3 p = _positions[v];
        WriteAttribute(VertexAttribute::Position, v, {p.x, p.y, p.z, 1.0f});
    }
    TouchStreamOf(VertexAttribute::Position);
    RecalculateBounds();
    return true;
}

// Reads one attribute for the whole mesh, with _read narrowing the four floats to T. An absent
// attribute gives an empty vector, which the setters built on PrepareAttribute take as a request
// to remove it.
template <class T, class Read> std::vector<T> Mesh::Collect(VertexAttribute _attribute, Read _read) const {
    std::vector<T> values;
    if (!slot(_attribute).present) return values;
    values.reserve(static_cast<std::size_t>(m_vertexCount));
    for (int v = 0; v < m_vertexCount; ++v) values.push_back(_read(ReadAttribute(_attribute, v)));
    return values;
}

std::vector<Vec3> Mesh::GetVertices() const {
    return Collect<Vec3>(VertexAttribute::Position, [](Vec4 _v) { return Vec3{_v.x, _v.y, _v.z}; });
}

bool Mesh::SetNormals(std::span<const Vec3> _normals) {
    if (!PrepareAttribute(VertexAttribute::Normal, 3, _normals.size(), "the normal array")) return false;
    for (std::size_t v = 0; v < _normals.size(); ++v) {
        Vec3 n = _normals[v];
        // The fourth value is stored only if the layout gave normals four components.
        WriteAttribute(VertexAttribute::Normal, static_cast<int>(v), {n.x, n.y, n.z, 0.0f});
    }
    TouchStreamOf(VertexAttribute::Normal);
    return true;
}

std::vector<Vec3> Mesh::GetNormals() const {
    return Collect<Vec3>(VertexAttribute::Normal, [](Vec4 _v) { return Vec3{_v.x, _v.y, _v.z}; });
}

bool Mesh::SetTangents(std::span<const Vec4> _tangents) {
    if (!PrepareAttribute(VertexAttribute::Tangent, 4, _tangents.size(), "the tangent array")) return false;
    for (std::size_t v = 0; v < _tangents.size(); ++v) {
        WriteAttribute(VertexAttribute::Tangent, static_cast<int>(v), _tangents[v]);
    }
    TouchStreamOf(VertexAttribute::Tangent);
    return true;
}

std::vector<Vec4> Mesh::GetTangents() const {
    return Collect<Vec4>(VertexAttribute::Tangent, [](Vec4 _v) { return _v; });
}

bool Mesh::SetColors(std::span<const Color> _colors) {
    if (!PrepareAttribute(VertexAttribute::Color, 4, _colors.size(), "the colour array")) return false;
    for (std::size_t v = 0; v < _colors.size(); ++v) {
        Color c = _colors[v];
        // An existing UNorm8 layout clamps colours to 0..1 here; a newly added attribute stores
        // the floats unclamped.
        WriteAttribute(VertexAttribute::Color, static_cast<int>(v), {c.r, c.g, c.b, c.a});
    }
    TouchStreamOf(VertexAttribute::Color);
    return true;
}

std::vector<Color> Mesh::GetColors() const {
    return Collect<Color>(VertexAttribute::Color, [](Vec4 _v) { return Color{_v.x, _v.y, _v.z, _v.w}; });
}

bool Mesh::SetUVs(int _channel, std::span<const Vec2> _uvs) {
    if (_channel < 0 || _channel > 1) {
        Refuse(name, "texture channel " + std::to_string(_channel) + " does not exist");
        return false;
    }
    VertexAttribute attribute = _channel == 0 ? VertexAttribute::TexCoord0 : VertexAttribute::TexCoord1;
    if (!PrepareAttribute(attribute, 2, _uvs.size(), "the texture coordinate array")) return false;
    for (std::size_t v = 0; v < _uvs.size(); ++v) {
        WriteAttribute(attribute, static_cast<int>(v), {_uvs[v].x, _uvs[v].y, 0.0f, 1.0f});
    }
    TouchStreamOf(attribute);
    return true;
}

std::vector<Vec2> Mesh::GetUVs(int _channel) const {
    if (_channel < 0 || _channel > 1) return {};
    VertexAttribute attribute = _channel == 0 ? VertexAttribute::TexCoord0 : VertexAttribute::TexCoord1;
    return Collect<Vec2>(attribute, [](Vec4 _v) { return Vec2{_v.x, _v.y}; });
}

// Scans the whole list on each call. 0 also stands for an empty list, so callers test for that
// first.
uint32_t Mesh::MaxIndex() const {
    uint32_t highest = 0;
    for (uint32_t index : m_indices) highest = std::max(highest, index);
    return highest;
}

// Changes the declared width; the stored indices are not converted. Narrowing is refused when an
// index exceeds 65535, and setting the current format again leaves the stamp alone.
bool Mesh::setIndexFormat(IndexFormat _format) {
    if (_format == IndexFormat::UInt16 && !m_indices.empty() && MaxIndex() > 0xFFFFu) {
        Refuse(name, "16-bit indices cannot hold index " + std::to_string(MaxIndex()));
        return false;
    }
    if (_format != m_indexFormat) {
        m_indexFormat = _format;
        m_indexStamp = Stamp();
    }
    return true;
}

// Sub-meshes lie back to back in the index list, so cutting it at the start of the first dropped
// one removes just the dropped ranges: with starts 0, 6 and 9, going down to one sub-mesh leaves 6
// indices. A negative count acts as 0.
void Mesh::setSubMeshCount(int _count) {
    _count = std::max(_count, 0);
    if (_count < subMeshCount()) {
        m_indices.resize(static_cast<std::size_t>(m_subMeshes[_count].indexStart));
    }
    int end = static_cast<int>(m_indices.size());
    // Added sub-meshes start at the end of the list with no indices, which keeps the ranges
    // contiguous.
    m_subMeshes.resize(static_cast<std::size_t>(_count), SubMeshDescriptor{end, 0, MeshTopology::Triangles});
    m_indexStamp = Stamp();
}

// An index out of range gives a default descriptor and logs nothing.
SubMeshDescriptor Mesh::GetSubMesh(int _subMesh) const {
    if (_subMesh < 0 || _subMesh >= subMeshCount()) return {};
    return m_subMeshes[_subMesh];
}

// Replaces one sub-mesh's range in the shared list. The checks come first, so a refused call keeps
// the old indices. Vertices must be set beforehand, since indices are tested against the current
// count.
bool Mesh::SetIndices(std::span<const uint32_t> _indices, MeshTopology _topology, int _subMesh) {
    if (_subMesh < 0 || _subMesh >= subMeshCount()) {
        Refuse(name, "sub-mesh " + std::to_string(_subMesh) + " of " + std::to_string(subMeshCount()));
        return false;
    }
    // Topologies other than triangles and lines accept any number of indices.
    std::size_t multiple = _topology == MeshTopology::Triangles ? 3 : _topology == MeshTopology::Lines ? 2 : 1;
    if (_indices.size() % multiple != 0) {
        Refuse(name, std::to_string(_indices.size()) + " indices do not make whole " +
                         (multiple == 3 ? "triangles" : "lines"));
        return false;
    }
    // The limit is exclusive, so 65535 still passes with 16-bit indices.
    uint32_t limit = m_indexFormat == IndexFormat::UInt16 ? 0x10000u : std::numeric_limits<uint32_t>::max();
    for (uint32_t index : _indices) {
        if (static_cast<int64_t>(index) >= m_vertexCount || index >= limit) {
            Refuse(name, "index " + std::to_string(index) + " is out of range for " + std::to_string(m_vertexCount) +
                             " vertices");
            return false;
        }
    }
    SubMeshDescriptor& target = m_subMeshes[_subMesh];
    auto begin = m_indices.begin() + target.indexStart;
    m_indices.erase(begin, begin + target.indexCount);
    // The erase has invalidated begin, so the position is computed anew.
    m_indices.insert(m_indices.begin() + target.indexStart, _indices.begin(), _indices.end());
    int shift = static_cast<int>(_indices.size()) - target.indexCount;
    target.indexCount = static_cast<int>(_indices.size());
    target.topology = _topology;
    // Later ranges move by the change in size: replacing 6 indices of sub-mesh 0 with 9 moves the
    // start of sub-mesh 1 from 6 to 9.
    for (int s = _subMesh + 1; s < subMeshCount(); ++s) m_subMeshes[s].indexStart += shift;
    m_indexStamp = Stamp();
    return true;
}

std::vector<uint32_t> Mesh::GetIndices(int _subMesh) const {
    SubMeshDescriptor d = GetSubMesh(_subMesh);
    return {m_indices.begin() + d.indexStart, m_indices.begin() + d.indexStart + d.indexCount};
}

void Mesh::RecalculateBounds() {
    if (!slot(VertexAttribute::Position).present || m_vertexCount == 0) {
        m_bounds = {};
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    // Starting from inverted infinities lets the first position set both ends.
    Vec3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    for (int v = 0; v < m_vertexCount; ++v) {
        Vec4 p = ReadAttribute(VertexAttribute::Position, v);
        // fmin and fmax return the other operand when one is NaN, so a NaN component does not
        // spread into the box.
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
    // An axis on which all values are NaN leaves lo at +infinity and hi at -infinity, and the
    // bounds then fall back to the default.
    if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) {
        m_bounds = {};
        return;
    }
    m_bounds = Bounds::FromMinMax(lo, hi);
}

// Empties the index list before dropping to 0 vertices, so no index is left pointing past the end.
// One default sub-mesh remains, so SetIndices can address sub-mesh 0 once vertices are set again.
// With the layout kept, the attributes survive without data.
void Mesh::Clear(bool _keepVertexLayout) {
    m_indices.clear();
    m_subMeshes.assign(1, SubMeshDescriptor{});
    m_indexStamp = Stamp();
    std::array<Slot, VertexAttributeCount> slots =
        _keepVertexLayout ? m_slots : std::array<Slot, VertexAttributeCount>{};
    Relayout(0, slots);
    m_bounds = {};
}

} // namespace Platform
