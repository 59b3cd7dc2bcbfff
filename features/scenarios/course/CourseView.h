#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Mesh.h"
#include "platform/base/Vec3.h"
#include "platform/render/Material.h"
#include "platform/scene/Ptr.h"

namespace Platform {
class GameObject;
class MeshRenderer;
} // namespace Platform

namespace Bentfold::Scenarios {

class ScenarioCatalog;

// The visible markers of one stage, made of primitive shapes in the gameplay
// scene: a gate (two posts and a bar) per checkpoint, a tall beam over the gate
// to pass next and a ring wall round the target zone. It only shows; passing
// gates and counting the zone are the mode's rules. Everything hangs under one
// root, "ScenarioCourse", at the world origin.
class CourseView {
public:
    enum class PrimitiveType { Cylinder, Box };

    // Marker sizes, metres.
    static constexpr float PostThickness = 0.7f;
    static constexpr float PostHeight = 7.0f;
    static constexpr float BarHeight = 1.4f;
    static constexpr float BarDepth = 0.25f;
    static constexpr float BarLift = 7.2f;
    static constexpr float BeamThickness = 1.6f;
    static constexpr float BeamHeight = 120.0f;
    // The zone ring: columns round it (the last repeats the first), depth below the centre.
    static constexpr int RingColumns = 49;
    static constexpr float RingDepth = 0.5f;
    static constexpr float RingTextureRepeats = 8.0f;

    // The materials come from the catalog's course material texts (see ScenarioCatalog).
    explicit CourseView(const ScenarioCatalog& _catalog);
    CourseView(const CourseView&) = delete;
    CourseView& operator=(const CourseView&) = delete;

    // A gate at _position facing along _direction (horizontally; straight ahead
    // when that has no length), half as wide as 0.8 _radius but at least 4 m.
    void AddGate(Platform::Vec3 _position, Platform::Vec3 _direction, float _radius, bool _finish);
    // Hides the gates before _next, highlights gate _next and stands the beam on
    // it; -1 (or any index past the gates) shows every gate, none highlighted, no beam.
    void SetNext(int _next);
    // Every gate shown (a new lap).
    void ShowAll();
    // The ring wall "Zone" round _center, _height above it and half a metre below.
    void AddZone(Platform::Vec3 _center, float _radius, float _height);
    // Removes every marker.
    void Destroy();

    int gateCount() const { return static_cast<int>(m_gates.size()); }
    Platform::GameObject* root() const { return m_root.get(); }
    Platform::GameObject* gate(int _i) const { return m_gates.at(static_cast<size_t>(_i)).get(); }
    // The beam, once made.
    Platform::GameObject* beam() const { return m_beam.get(); }

    // One marker part under _parent: a primitive without collider, _scale
    // metres across (x, z) and tall (y), casting and receiving no shadows.
    static Platform::MeshRenderer& Part(Platform::GameObject& _parent, PrimitiveType _type, Platform::Vec3 _local,
                                        Platform::Vec3 _scale);
    // The zone ring's mesh, "ZoneRing": two-sided, 98 vertices and 576 indices.
    static std::shared_ptr<Platform::Mesh> ZoneRing(float _radius, float _height);

private:
    std::shared_ptr<Platform::Material> m_gateMaterial;
    std::shared_ptr<Platform::Material> m_gateNextMaterial;
    std::shared_ptr<Platform::Material> m_finishMaterial;
    std::shared_ptr<Platform::Material> m_beamMaterial;
    std::shared_ptr<Platform::Material> m_zoneMaterial;
    Platform::Ptr<Platform::GameObject> m_root;
    std::vector<Platform::Ptr<Platform::GameObject>> m_gates;
    std::vector<std::vector<Platform::Ptr<Platform::MeshRenderer>>> m_gateRenderers;
    Platform::Ptr<Platform::GameObject> m_beam;
};

} // namespace Bentfold::Scenarios
