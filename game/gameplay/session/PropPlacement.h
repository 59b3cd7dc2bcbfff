#pragma once

#include <memory>

#include "platform/assets/AssetHandle.h"
#include "platform/assets/ObjectTemplate.h"
#include "platform/base/Color.h"
#include "platform/base/Event.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

namespace Platform {
class GameObject;
class Material;
} // namespace Platform

namespace Bentfold::Gameplay {

class GameSession;
struct PropDefinition;

// Puts a prop exactly where the player wants it: the free camera flies, time
// stands still offline, and a see-through ghost of the prop stands where the
// camera's centre line meets the world (or floats ahead of it), turned and
// raised by the HUD's buttons. Confirming hands the ghost's pose to the
// session, which spawns the real prop. Lives on the session's object.
class PropPlacement : public Platform::Component {
public:
    static constexpr const char* GhostMaterialPath = "PropGhost";
    static constexpr float RayLength = 80.0f;
    static constexpr float AirDistance = 12.0f;
    static constexpr float TurnSpeed = 120.0f;
    static constexpr float LiftSpeed = 1.5f;
    static constexpr float MaxLift = 8.0f;
    static constexpr Platform::Color Valid{0.35f, 0.8f, 1.0f, 0.38f};
    static constexpr Platform::Color InAir{1.0f, 0.75f, 0.3f, 0.38f};

    // Metres above the aimed point.
    float lift = 0.0f;
    // -1..1, written by the HUD.
    float turn = 0.0f;
    float raise = 0.0f;
    // The aiming ray hit something.
    bool grounded = false;
    // Raised by Begin and End.
    Platform::Event<> changed;

    bool active() const { return m_prop != nullptr; }
    const PropDefinition* prop() const { return m_prop; }
    // The ghost, none while its template loads or when it could not be built.
    Platform::GameObject* ghost() const { return m_ghost.get(); }
    // The private ghost material, once made.
    const std::shared_ptr<Platform::Material>& material() const { return m_material; }
    // Height of the prop's lowest mesh point relative to its origin.
    float bottom() const { return m_bottom; }

    // Ignored for none or a prop without a template.
    void Begin(const PropDefinition* _prop);
    // Places the prop where the ghost stands; nothing without a ghost.
    void Confirm();
    void Cancel() { End(); }
    void End();

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Platform::Routine Load(const PropDefinition* _prop);
    void BuildGhost(const Platform::ObjectTemplate& _template);
    bool EnsureMaterial();
    void PlaceGhost();
    void DestroyGhost();

    GameSession* m_session = nullptr;
    const PropDefinition* m_prop = nullptr;
    Platform::AssetHandle<Platform::ObjectTemplate> m_handle;
    Platform::Ptr<Platform::GameObject> m_ghost;
    std::shared_ptr<Platform::Material> m_material;
    float m_bottom = 0.0f;
    float m_yaw = 0.0f;
    bool m_wasFree = false;
    bool m_paused = false;
};

} // namespace Bentfold::Gameplay
