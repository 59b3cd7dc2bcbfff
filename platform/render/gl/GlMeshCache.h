#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/base/Mesh.h"
#include "platform/render/MeshUploadState.h"
#include "platform/render/gl/GlApi.h"

namespace Platform {

// The GPU copies of CPU meshes: one vertex array per mesh with a buffer per
// vertex stream and an index buffer. Before each draw the mesh's change stamps
// say what to upload again: a new layout remakes the buffers, a written stream
// goes up alone, new indices alone. Copies of meshes that are gone are freed.
class GlMeshCache {
public:
    GlMeshCache() = default;
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;
    ~GlMeshCache();

    // Binds the mesh's vertex array, uploading what changed.
    void Bind(const std::shared_ptr<Mesh>& _mesh);
    // Draws one sub-mesh of the mesh bound last.
    void Draw(const Mesh& _mesh, int _subMesh);
    // Frees the copies of meshes that no longer exist.
    void Sweep();

    // Bytes sent to the GPU since the cache was made (for tests of re-uploads).
    uint64_t bytesUploaded() const { return m_bytesUploaded; }

private:
    struct Entry {
        std::weak_ptr<Mesh> mesh;
        MeshUploadState state;
        GLuint vertexArray = 0;
        std::array<GLuint, Mesh::MaxStreams> buffers{};
        GLuint indexBuffer = 0;
        IndexFormat indexFormat = IndexFormat::UInt16;
    };

    void Release(Entry& _entry);
    void Rebuild(Entry& _entry, const Mesh& _mesh);

    std::unordered_map<uint64_t, Entry> m_entries;
    uint64_t m_bytesUploaded = 0;
};

} // namespace Platform
