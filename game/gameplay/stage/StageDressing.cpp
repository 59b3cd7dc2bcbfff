/*
 * Builds the garage's room in code, once, when the component awakes. Each piece is a child of this
 * object with its own components, and the plate and the fill light are made only if their radius
 * or intensity is above zero. The settings must be in place before Awake, since nothing reads them
 * afterwards and a later change leaves the room as it is.
 */
#include "game/gameplay/stage/StageDressing.h"

#include "platform/base/Quat.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Transform.h"

namespace Bentfold::Gameplay {

namespace {

// A slab this thick under the floor's top face, so that probes from above always hit it.
constexpr float FloorThickness = 1.0f;

// The plate is this thin, so that a car set down on the floor stands on it.
constexpr float SpotHeight = 0.01f;

// Makes a new material on each call, so the floor and the plate can be coloured without affecting
// each other.
std::shared_ptr<Platform::Material> Lit(const char* _name, Platform::Color _color) {
    auto material = std::make_shared<Platform::Material>(Platform::Shader::Find("Bentfold/Lit"), _name);
    material->setColor(_color);
    return material;
}

// Creates the object in the parent's own scene before attaching it, so that the room belongs to
// the same scene as the component that builds it.
Platform::GameObject& Child(Platform::GameObject& _parent, const char* _name) {
    Platform::GameObject& object = Platform::GameObject::Create(_name, _parent.scene());
    object.SetParent(&_parent, false);
    return object;
}

} // namespace

void StageDressing::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_floorSize", m_floorSize);
    _settings.Read("m_floorColor", m_floorColor);
    _settings.Read("m_sunDirection", m_sunDirection);
    _settings.Read("m_sunIntensity", m_sunIntensity);
    _settings.Read("m_fillPosition", m_fillPosition);
    _settings.Read("m_fillRange", m_fillRange);
    _settings.Read("m_fillIntensity", m_fillIntensity);
    _settings.Read("m_spotRadius", m_spotRadius);
    _settings.Read("m_spotColor", m_spotColor);
}

void StageDressing::Awake() {
    Platform::GameObject& root = gameObject();

    Platform::GameObject& floor = Child(root, "Floor");
    floor.AddComponent<Platform::MeshFilter>().setSharedMesh(Platform::MeshPrimitives::Plane(m_floorSize));
    floor.AddComponent<Platform::MeshRenderer>().setSharedMaterial(Lit("Floor", m_floorColor));
    Platform::BoxCollider& ground = floor.AddComponent<Platform::BoxCollider>();
    // The box is centred half its thickness down, so it spans heights -1 to 0 and its top face
    // coincides with the visible plane. Without the offset cars would stand half a metre above the
    // floor.
    ground.setSize({m_floorSize, FloorThickness, m_floorSize});
    ground.setCenter({0.0f, -0.5f * FloorThickness, 0.0f});

    if (m_spotRadius > 0.0f) {
        Platform::GameObject& spot = Child(root, "Spot");
        // Raised by half its height, the plate spans 0 to 0.01 m: its underside rests on the floor
        // and its top is clear of the floor's plane. It gets no collider, so the floor's box
        // remains the ground here too.
        spot.transform().localPosition = {0.0f, 0.5f * SpotHeight, 0.0f};
        spot.AddComponent<Platform::MeshFilter>().setSharedMesh(
            Platform::MeshPrimitives::Cylinder(m_spotRadius, SpotHeight, 48));
        spot.AddComponent<Platform::MeshRenderer>().setSharedMaterial(Lit("Spot", m_spotColor));
    }

    Platform::GameObject& sun = Child(root, "Sun");
    // A world rotation, so the sunlight keeps its direction however the object is turned, while
    // the fill light below is placed relative to the object and turns with it.
    sun.transform().setRotation(Platform::Quat::LookRotation(m_sunDirection));
    Platform::Light& light = sun.AddComponent<Platform::Light>();
    light.type = Platform::LightType::Directional;
    light.intensity = m_sunIntensity;
    light.shadows = Platform::LightShadows::Soft;

    // Only the sun is given a shadow mode here; the fill light keeps its component's default.
    if (m_fillIntensity > 0.0f) {
        Platform::GameObject& fill = Child(root, "Fill");
        fill.transform().localPosition = m_fillPosition;
        Platform::Light& soft = fill.AddComponent<Platform::Light>();
        soft.type = Platform::LightType::Point;
        soft.range = m_fillRange;
        soft.intensity = m_fillIntensity;
    }
}

} // namespace Bentfold::Gameplay
