/*
 * Mirrors meshes into GL buffers and draws from them. Bind finds the entry by mesh id, asks its
 * upload state what changed, rebuilds or binds the vertex array and sends the data; Draw then
 * relies on that binding and on the index format Bind recorded. Entries hold their mesh weakly, so
 * Sweep can tell which are gone and free their GL objects. All of it, the destructor included,
 * needs the GL context to be current.
 */
#include "platform/render/gl/GlMeshCache.h"

#include <vector>

namespace Platform {

namespace {

// With normalized set, integers reach the shader as fractions: an unsigned byte of 255 reads as
// 1.0, a signed one of -127 as -1.0.
struct GlFormat {
    GLenum type;
    GLboolean normalized;
};

GlFormat ToGl(VertexAttributeFormat _format) {
    switch (_format) {
    case VertexAttributeFormat::Float32:
        return {GL_FLOAT, GL_FALSE};
    case VertexAttributeFormat::Float16:
        return {GL_HALF_FLOAT, GL_FALSE};
    case VertexAttributeFormat::UNorm8:
        return {GL_UNSIGNED_BYTE, GL_TRUE};
    case VertexAttributeFormat::SNorm8:
        return {GL_BYTE, GL_TRUE};
    case VertexAttributeFormat::UNorm16:
        return {GL_UNSIGNED_SHORT, GL_TRUE};
    case VertexAttributeFormat::SNorm16:
        return {GL_SHORT, GL_TRUE};
    }
    return {GL_FLOAT, GL_FALSE};
}

GLenum ToGl(MeshTopology _topology) {
    switch (_topology) {
    case MeshTopology::Triangles:
        return GL_TRIANGLES;
    case MeshTopology::Lines:
        return GL_LINES;
    case MeshTopology::LineStrip:
        return GL_LINE_STRIP;
    case MeshTopology::Points:
        return GL_POINTS;
    }
    return GL_TRIANGLES;
}

} // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [id, entry] : m_entries) Release(entry);
}

// Zeroes each name after deleting it, so an entry can be released again or rebuilt without
// deleting a name twice.
void GlMeshCache::Release(Entry& _entry) {
    if (_entry.vertexArray) glDeleteVertexArrays(1, &_entry.vertexArray);
    for (GLuint& buffer : _entry.buffers) {
        if (buffer) glDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    if (_entry.indexBuffer) glDeleteBuffers(1, &_entry.indexBuffer);
    _entry.vertexArray = 0;
    _entry.indexBuffer = 0;
}

void GlMeshCache::Rebuild(Entry& _entry, const Mesh& _mesh) {
    Release(_entry);
    glGenVertexArrays(1, &_entry.vertexArray);
    glBindVertexArray(_entry.vertexArray);
    for (int s = 0; s < Mesh::MaxStreams; ++s) {
        // A stride of 0 marks an unused stream, whose buffer name stays 0.
        if (_mesh.GetVertexBufferStride(s) == 0) continue;
        glGenBuffers(1, &_entry.buffers[s]);
    }
    for (const VertexAttributeDescriptor& d : _mesh.GetVertexAttributes()) {
        // The attribute's enum value is its shader location, so renumbering the enum means
        // changing the shaders' input locations too.
        GLuint location = static_cast<GLuint>(d.attribute);
        GlFormat format = ToGl(d.format);
        // glVertexAttribPointer records the buffer bound at this moment, so the stream's buffer
        // must be bound first.
        glBindBuffer(GL_ARRAY_BUFFER, _entry.buffers[d.stream]);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(
            location, d.dimension, format.type, format.normalized, _mesh.GetVertexBufferStride(d.stream),
            reinterpret_cast<const void*>(static_cast<uintptr_t>(_mesh.GetVertexAttributeOffset(d.attribute))));
    }
    glGenBuffers(1, &_entry.indexBuffer);
    // The vertex array remembers this binding, so binding the array later brings the index buffer
    // back with it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _entry.indexBuffer);
}

void GlMeshCache::Bind(const std::shared_ptr<Mesh>& _mesh) {
    Entry& entry = m_entries[_mesh->id()];
    entry.mesh = _mesh;
    MeshUploadPlan plan = entry.state.Update(*_mesh);
    // Either branch leaves this mesh's vertex array bound, which the index upload below needs.
    // Rebuilt buffers start out empty and are filled only where the plan asks for it.
    if (plan.layout) {
        Rebuild(entry, *_mesh);
    } else {
        glBindVertexArray(entry.vertexArray);
    }
    GLenum usage = _mesh->isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    for (int s = 0; s < Mesh::MaxStreams; ++s) {
        if (!plan.streams[s]) continue;
        std::span<const uint8_t> bytes = _mesh->GetVertexData(s);
        glBindBuffer(GL_ARRAY_BUFFER, entry.buffers[s]);
        // A whole new store each time, so the GPU never waits for a draw still reading the old one.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), usage);
        m_bytesUploaded += bytes.size();
    }
    if (plan.indices) {
        std::span<const uint32_t> indices = _mesh->indexData();
        entry.indexFormat = _mesh->indexFormat();
        if (entry.indexFormat == IndexFormat::UInt16) {
            // The mesh hands out 32-bit indices, so a 16-bit format needs a narrowed copy; each
            // index must be at most 65535 to survive it.
            std::vector<uint16_t> narrow(indices.begin(), indices.end());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(narrow.size() * 2), narrow.data(), usage);
            m_bytesUploaded += narrow.size() * 2;
        } else {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), usage);
            m_bytesUploaded += indices.size() * 4;
        }
    }
}

void GlMeshCache::Draw(const Mesh& _mesh, int _subMesh) {
    const Entry& entry = m_entries[_mesh.id()];
    SubMeshDescriptor sub = _mesh.GetSubMesh(_subMesh);
    if (sub.indexCount == 0) return;
    bool wide = entry.indexFormat == IndexFormat::UInt32;
    // GL wants a byte offset into the bound index buffer: an indexStart of 300 gives 600 with
    // 16-bit indices and 1200 with 32-bit ones.
    uintptr_t offset = static_cast<uintptr_t>(sub.indexStart) * (wide ? 4u : 2u);
    glDrawElements(ToGl(sub.topology), sub.indexCount, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(offset));
}

void GlMeshCache::Sweep() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.mesh.expired()) {
            Release(it->second);
            // Erasing returns the next entry, so the iterator advances by hand only when the entry
            // stays.
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Platform
