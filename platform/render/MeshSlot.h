#pragma once

#include <memory>

#include "platform/base/Mesh.h"

namespace Platform {

// Where a scene object keeps its mesh: the shared mesh (often one asset used by
// many objects), and on request the object's own copy, which it may change
// without touching the others. Used by MeshFilter and SkinnedMeshRenderer.
class MeshSlot {
public:
    const std::shared_ptr<Mesh>& shared() const { return m_shared; }
    // Putting another mesh in drops the object's own copy.
    void setShared(std::shared_ptr<Mesh> _mesh);
    // The object's own copy, made from the shared mesh on the first call (an
    // empty mesh when there is none), and from then on the shared mesh too.
    std::shared_ptr<Mesh> own();

private:
    std::shared_ptr<Mesh> m_shared;
    std::shared_ptr<Mesh> m_own;
};

} // namespace Platform
