#pragma once

#include "platform/render/Renderer.h"

namespace Platform {

// Draws the mesh of the MeshFilter on its object with its materials.
class MeshRenderer final : public Renderer {
public:
    std::shared_ptr<Mesh> renderMesh() const override;

protected:
    // "m_materials" (see ReadMaterials).
    void ReadSettings(const SettingsReader& _settings) override;
};

} // namespace Platform
