#pragma once

#include <memory>

#include "platform/render/MeshSlot.h"
#include "platform/render/Renderer.h"

namespace Platform {

// Draws a mesh that the physics deforms on the CPU (a soft body's skin): it
// holds the mesh itself, and its own copy is marked dynamic, so each frame's
// written vertex streams go to the GPU again. The box is the mesh's, which the
// skinning sets with every write.
class SkinnedMeshRenderer final : public Renderer {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return m_slot.shared(); }
    void setSharedMesh(std::shared_ptr<Mesh> _mesh) { m_slot.setShared(std::move(_mesh)); }
    // The object's own copy of the mesh (see MeshSlot), marked dynamic.
    std::shared_ptr<Mesh> mesh();

    std::shared_ptr<Mesh> renderMesh() const override { return m_slot.shared(); }

private:
    MeshSlot m_slot;
};

} // namespace Platform
