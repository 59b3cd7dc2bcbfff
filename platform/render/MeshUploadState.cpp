/*
 * Compares a mesh's version stamps with those of the previous call, then stores the new ones, so
 * each call uses up the changes it reports. A new layout also marks the indices and each stream
 * with a non-zero stride, since remade buffers start without data.
 */
#include "platform/render/MeshUploadState.h"

namespace Platform {

MeshUploadPlan MeshUploadState::Update(const Mesh& _mesh) {
    MeshUploadPlan plan;
    plan.layout = !m_uploaded || _mesh.layoutVersion() != m_layout;
    for (int s = 0; s < Mesh::MaxStreams; ++s) {
        plan.streams[s] = _mesh.GetVertexBufferStride(s) > 0 && (plan.layout || _mesh.streamVersion(s) != m_streams[s]);
        m_streams[s] = _mesh.streamVersion(s);
    }
    plan.indices = plan.layout || _mesh.indexVersion() != m_indices;
    m_uploaded = true;
    m_layout = _mesh.layoutVersion();
    m_indices = _mesh.indexVersion();
    return plan;
}

} // namespace Platform
