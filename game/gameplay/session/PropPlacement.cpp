/*
 * Runs one prop placement from choice to confirmation: Begin stops offline time, frees the camera
 * and starts an asynchronous template load, and the finished load builds a ghost that Update moves
 * with the camera. A non-null m_prop marks a placement as running; the load routine compares it
 * after waiting, and End clears it first. Confirm, a new Begin, a session state other than Driving
 * or Paused, and disabling or destroying the component all go through End, which undoes what Begin
 * changed. The tinted material outlives single placements and is kept until OnDestroy.
 */
#include "game/gameplay/session/PropPlacement.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "game/gameplay/content/PropDefinition.h"
#include "game/gameplay/session/GameSession.h"
#include "platform/assets/Assets.h"
#include "platform/assets/Resources.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialAsset.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

namespace Bentfold::Gameplay {

using Platform::Quat;
using Platform::Vec3;

namespace {

constexpr const char* BaseColor = "_BaseColor";

// The mesh a renderer draws, from its filter or its skin; none for other renderers.
std::shared_ptr<Platform::Mesh> MeshOf(Platform::Renderer& _renderer) {
    if (auto* skinned = dynamic_cast<Platform::SkinnedMeshRenderer*>(&_renderer)) return skinned->sharedMesh();
    if (dynamic_cast<Platform::MeshRenderer*>(&_renderer)) {
        if (auto* filter = _renderer.gameObject().GetComponent<Platform::MeshFilter>()) return filter->sharedMesh();
    }
    return nullptr;
}

// Whether _part and its parents up to _root are switched on (the holder above is not).
bool ActiveWithin(const Platform::GameObject& _part, const Platform::GameObject& _root) {
    // The root's own switch counts too. The walk stops there, so the inactive holder that
    // BuildGhost puts above the copy doesn't hide every part.
    for (const Platform::GameObject* object = &_part; object; object = object->parent()) {
        if (!object->activeSelf()) return false;
        if (object == &_root) return true;
    }
    return true;
}

} // namespace

void PropPlacement::Awake() { m_session = gameObject().GetComponent<GameSession>(); }

void PropPlacement::Begin(const PropDefinition* _prop) {
    if (!_prop || _prop->templateKey.empty()) return;
    // Ending the earlier placement first puts its camera mode back, so m_wasFree below reads the
    // player's own setting. Without this, a switch of prop would record the free camera turned on
    // here and leave it on afterwards.
    if (active()) End();
    m_prop = _prop;
    turn = 0.0f;
    raise = 0.0f;
    lift = _prop->placeLift;
    Platform::Camera* camera = Platform::Camera::main();
    // The ghost starts out facing the way the camera looks; without a camera it starts at yaw 0.
    m_yaw = camera ? Platform::EulerAngles(camera->transform().rotation()).y : 0.0f;
    m_wasFree = m_session && m_session->freeCamera();
    if (m_session && !m_wasFree) m_session->SetCameraFree(true);
    // Online sessions keep running while a prop is placed; End restores the time scale only if it
    // was stopped here.
    m_paused = !(m_session && m_session->online());
    if (m_paused) Platform::Time::setTimeScale(0.0f);
    StartRoutine(Load(_prop));
    changed.Raise();
}

Platform::Routine PropPlacement::Load(const PropDefinition* _prop) {
    Platform::AssetHandle<Platform::ObjectTemplate> handle;
    if (Platform::Assets::IsValidKey(_prop->templateKey)) {
        handle = Platform::Assets::LoadAsync<Platform::ObjectTemplate>(_prop->templateKey);
        // Stored before the wait so that End can release a load still in progress.
        m_handle = handle;
        co_await handle;
    }
    // A quick change of prop, or an end meanwhile, released this load: nothing to show.
    if (m_prop != _prop || !handle.IsValid() || handle.status() != Platform::AssetStatus::Succeeded) co_return;
    if (std::shared_ptr<Platform::ObjectTemplate> loaded = handle.result()) BuildGhost(*loaded);
}

bool PropPlacement::EnsureMaterial() {
    if (m_material) return true;
    std::shared_ptr<Platform::MaterialAsset> asset = Platform::Resources::Load<Platform::MaterialAsset>(GhostMaterialPath);
    if (!asset || !asset->material()) return false;
    // A copy of our own: its colour changes with the aim.
    m_material = std::make_shared<Platform::Material>(*asset->material());
    return true;
}

void PropPlacement::BuildGhost(const Platform::ObjectTemplate& _template) {
    if (!EnsureMaterial()) return;
    // A copy of the template at the origin, under an inactive holder so that none of
    // its components come alive, shows where its renderers stand relative to its root.
    Platform::GameObject& holder = Platform::GameObject::Create("PropGhostSource");
    holder.SetActive(false);
    Platform::GameObject& copy = _template.Instantiate({}, Quat::Identity(), &holder);

    Platform::GameObject& ghost = Platform::GameObject::Create("PropGhost");
    m_ghost = &ghost;
    float lowest = std::numeric_limits<float>::max();
    std::vector<Platform::Renderer*> renderers;
    for (Platform::Renderer* renderer : copy.GetComponentsInChildren<Platform::Renderer>(true)) {
        if (renderer->enabled() && ActiveWithin(renderer->gameObject(), copy)) renderers.push_back(renderer);
    }
    for (Platform::Renderer* renderer : renderers) {
        std::shared_ptr<Platform::Mesh> mesh = MeshOf(*renderer);
        if (!mesh) continue;
        const Platform::Transform& pose = renderer->transform();
        Platform::GameObject& part = Platform::GameObject::Create(renderer->gameObject().name);
        part.SetParent(&ghost, false);
        part.transform().localPosition = pose.position();
        part.transform().localRotation = pose.rotation();
        part.transform().localScale = pose.lossyScale();
        part.AddComponent<Platform::MeshFilter>().setSharedMesh(mesh);
        auto& drawn = part.AddComponent<Platform::MeshRenderer>();
        // One slot per submesh, at least one, all sharing the same material, so a single colour
        // change tints the whole ghost.
        drawn.sharedMaterials.assign(static_cast<size_t>(std::max(1, mesh->subMeshCount())), m_material);
        drawn.shadowCastingMode = Platform::ShadowCastingMode::Off;
        drawn.receiveShadows = false;

        const Platform::Bounds& box = mesh->bounds();
        // Bits 0, 1 and 2 of the corner number pick max or min for x, y and z: corner 5 (binary
        // 101) is max x, min y, max z. All eight are tested because a rotated part can have any of
        // them lowest.
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 local{corner & 1 ? box.max().x : box.min().x, corner & 2 ? box.max().y : box.min().y,
                             corner & 4 ? box.max().z : box.min().z};
            const Vec3 scale = pose.lossyScale();
            const Vec3 point = pose.position() + pose.rotation() * Vec3{local.x * scale.x, local.y * scale.y,
                                                                        local.z * scale.z};
            lowest = std::min(lowest, point.y);
        }
    }
    // With no mesh found, lowest still holds its start value and the prop's origin serves as its
    // bottom. Box corners are measured, not vertices, so a tilted part may count as lower than it
    // really reaches.
    m_bottom = lowest == std::numeric_limits<float>::max() ? 0.0f : lowest;
    // The renderers list points into this copy and must not be used past here.
    Platform::Object::DestroyImmediate(&holder);
    // Poses the ghost at once, so it doesn't wait at the origin for the next Update.
    PlaceGhost();
}

void PropPlacement::Update() {
    if (!active()) return;
    if (!m_session ||
        (m_session->state() != SessionState::Driving && m_session->state() != SessionState::Paused)) {
        End();
        return;
    }
    // Scaled time would be zero while the placement holds the time scale at 0, and turning and
    // raising would stall. Holding turn at 1 for half a second adds 60 degrees; raise at 1 adds
    // 0.75 to lift.
    const float dt = Platform::Time::unscaledDeltaTime();
    m_yaw += dt * turn * TurnSpeed;
    lift = std::clamp(lift + dt * raise * LiftSpeed, 0.0f, MaxLift);
    PlaceGhost();
}

void PropPlacement::PlaceGhost() {
    Platform::GameObject* ghost = m_ghost.get();
    Platform::Camera* camera = Platform::Camera::main();
    if (!ghost || !camera) return;
    const Platform::Transform& eye = camera->transform();
    Platform::RaycastHit hit;
    // The ghost's parts carry no colliders, so the ray passes through the ghost itself.
    grounded = Platform::Physics::Raycast(eye.position(), eye.forward(), hit, RayLength);
    const Vec3 point = grounded ? hit.point : eye.position() + eye.forward() * AirDistance;
    // Subtracting m_bottom rests the lowest point on the aim: with a hit at y 2, a bottom of -0.5
    // and no lift, the origin goes to 2.5. The ghost turns about the vertical axis only, so this
    // offset holds at every yaw.
    ghost->transform().setPosition({point.x, point.y - m_bottom + lift, point.z});
    ghost->transform().setRotation(Quat::Euler(0.0f, m_yaw, 0.0f));
    const Platform::Color color = grounded ? Valid : InAir;
    m_material->setColor(color);
    if (m_material->HasProperty(BaseColor)) m_material->SetColor(BaseColor, color);
}

void PropPlacement::Confirm() {
    // While the template is still loading there is no ghost, and the placement simply stays
    // active.
    if (!active() || !m_ghost) return;
    // Prop and pose are copied out first because End clears both. End also runs before the session
    // is asked for the prop, so camera and time scale are handled by then.
    const PropDefinition* prop = m_prop;
    const Vec3 position = m_ghost->transform().position();
    const Quat rotation = m_ghost->transform().rotation();
    End();
    if (m_session) m_session->PlaceProp(prop, position, rotation);
}

// Repeated calls do nothing, so changed is raised once per placement, with active() already false
// for its listeners.
void PropPlacement::End() {
    if (!active()) return;
    m_prop = nullptr;
    DestroyGhost();
    if (m_handle.IsValid()) m_handle.Release();
    m_handle = {};
    if (m_session && !m_wasFree) m_session->SetCameraFree(false);
    // Goes back to the session's slow motion factor, not to 1. In the Paused state the time scale
    // is left as it is.
    if (m_paused && m_session && m_session->state() == SessionState::Driving) {
        Platform::Time::setTimeScale(m_session->slowMotion());
    }
    m_paused = false;
    changed.Raise();
}

void PropPlacement::DestroyGhost() {
    if (Platform::GameObject* ghost = m_ghost.get()) Platform::Object::Destroy(ghost);
    m_ghost = nullptr;
}

void PropPlacement::OnDisable() { End(); }

void PropPlacement::OnDestroy() {
    End();
    m_material.reset();
}

} // namespace Bentfold::Gameplay
