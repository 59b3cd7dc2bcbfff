/*
 * Keeps the private copy and the shared pointer equal once own() has run; setting that same copy
 * again keeps it, so repeated calls to own() copy only once.
 */
#include "platform/render/MeshSlot.h"

namespace Platform {

void MeshSlot::setShared(std::shared_ptr<Mesh> _mesh) {
    if (_mesh != m_own) m_own = nullptr;
    m_shared = std::move(_mesh);
}

std::shared_ptr<Mesh> MeshSlot::own() {
    if (!m_own || m_shared != m_own) {
        m_own = m_shared ? std::make_shared<Mesh>(*m_shared) : std::make_shared<Mesh>();
        if (m_shared) m_own->name = m_shared->name + " (copy)";
        m_shared = m_own;
    }
    return m_own;
}

} // namespace Platform
