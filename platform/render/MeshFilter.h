#pragma once

#include <memory>

#include "platform/base/Mesh.h"
#include "platform/render/MeshSlot.h"
#include "platform/scene/Component.h"

namespace Platform {

// Holds the mesh that a MeshRenderer on the same object draws.
class MeshFilter final : public Component {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return m_slot.shared(); }
    void setSharedMesh(std::shared_ptr<Mesh> _mesh) { m_slot.setShared(std::move(_mesh)); }
    // The object's own copy of the mesh (see MeshSlot).
    std::shared_ptr<Mesh> mesh() { return m_slot.own(); }

protected:
    // "m_mesh": the path of a mesh resource (see MeshAsset).
    void ReadSettings(const SettingsReader& _settings) override;

private:
    MeshSlot m_slot;
};

} // namespace Platform
