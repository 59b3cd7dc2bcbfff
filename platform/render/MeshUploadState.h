#pragma once

#include <array>
#include <cstdint>

#include "platform/base/Mesh.h"

namespace Platform {

// Which parts of a mesh must go to the GPU again.
struct MeshUploadPlan {
    // The buffers must be made anew (first upload, or a new layout or vertex count).
    bool layout = false;
    std::array<bool, Mesh::MaxStreams> streams{};
    bool indices = false;

    bool any() const {
        bool any = layout || indices;
        for (bool stream : streams) any = any || stream;
        return any;
    }
};

// What a back end last uploaded of one mesh, by the mesh's change stamps.
class MeshUploadState {
public:
    // What changed since the last call (everything on the first), remembering
    // the mesh as it is now.
    MeshUploadPlan Update(const Mesh& _mesh);

private:
    bool m_uploaded = false;
    uint64_t m_layout = 0;
    std::array<uint64_t, Mesh::MaxStreams> m_streams{};
    uint64_t m_indices = 0;
};

} // namespace Platform
