#pragma once

#include <string>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"

namespace Bentfold::Gameplay {

// Makes the shapes of map scenes and props visible in one colour, faceted: the
// mesh stored with it (a decal with no collider), else the surface faces of its
// truss (a soft body skins that mesh, so it goes before the soft body on its
// object), else the object's own collider (box, triangle mesh, or terrain with
// optional grass). A colour with alpha below 1 is drawn see-through (water).
class ColliderVisual : public Platform::Component {
public:
    Platform::Color m_color{0.6f, 0.6f, 0.6f, 1.0f};
    float m_smoothness = 0.2f;
    // Inline render mesh: positions and triangle indices in the object's frame.
    std::vector<Platform::Vec3> m_vertices;
    std::vector<int> m_indices;
    // A truss resource whose surface faces are drawn.
    std::string m_truss;
    // Terrains: grass per height sample (0..1), or none.
    std::vector<float> m_grass;
    Platform::Color m_grassColor{0.32f, 0.5f, 0.18f, 1.0f};

protected:
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;

private:
    void ShowTerrain();
    void ShowMesh(const std::vector<Platform::Vec3>& _vertices, const std::vector<int>& _indices);
};

} // namespace Bentfold::Gameplay
