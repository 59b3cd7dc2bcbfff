/*
 * Draws the soft bodies as lines and turns a touch into impulses on one of their nodes. A scan,
 * repeated about once a second, lists the usable bodies, and both the drawing and the grabbing
 * work from that list. TryGrab picks a node and stores its depth and a gain from the body's mass;
 * DragTo moves the pointer; Update then pulls the node toward the pointer each frame until
 * Release. LateUpdate rebuilds a single mesh for all bodies while the tool is visible.
 */
#include "game/gameplay/tools/TrussTools.h"

#include <algorithm>

#include "game/vehicles/VehicleController.h"
#include "platform/assets/Resources.h"
#include "platform/base/Bounds.h"
#include "platform/base/Mesh.h"
#include "platform/render/Camera.h"
#include "platform/render/MaterialAsset.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvSoftBody.h"

namespace Bentfold::Gameplay {

using Platform::Vec3;

namespace {

constexpr const char* ViewName = "TrussView";
constexpr const char* LineMaterialPath = "TrussLines";
constexpr float ScanInterval = 1.0f;
// Side of the box the line mesh claims around the camera, so that it is never culled while drawn.
constexpr float ViewBox = 225.0f;

// Asked again at each use and not only in the scan, because a listed body may be destroyed,
// switched off or lose its truss before the next scan. The null check must come first.
bool Usable(const KvSoftBody* _body) {
    return _body && _body->enabled() && _body->gameObject().activeInHierarchy() && _body->truss();
}

} // namespace

// The gain per kilogram falls in steps as bodies get heavier: 30 kg gives 24, 80 kg gives 40 and
// 1400 kg gives 100.
float TrussTools::PullGain(float _mass) {
    if (_mass < 40.0f) return _mass / 1.25f;
    if (_mass < 100.0f) return _mass * 0.5f;
    return _mass / 14.0f;
}

void TrussTools::Toggle() {
    visible = !visible;
    // Update pulls whatever is grabbed without looking at visible, so hiding the tool must also
    // let go.
    if (!visible) Release();
    if (Platform::GameObject* view = m_view.get()) view->SetActive(visible);
    // Makes the next drawing or grab scan at once, so that a list from before the tool was hidden
    // is not used.
    m_nextScan = 0.0f;
}

void TrussTools::Release() {
    m_grabBody = nullptr;
    m_grabNode = -1;
}

void TrussTools::ScanIfDue() {
    if (Platform::Time::unscaledTime() >= m_nextScan) Scan();
}

void TrussTools::Scan() {
    m_bodies.clear();
    for (KvSoftBody* body : Platform::Scenes::FindObjectsOfType<KvSoftBody>()) {
        if (Usable(body)) m_bodies.emplace_back(body);
    }
    // Counted in unscaled time, so that the list is also renewed while the game is paused.
    m_nextScan = Platform::Time::unscaledTime() + ScanInterval;
}

bool TrussTools::TryGrab(Platform::Vec2 _screen) {
    Platform::Camera* camera = Platform::Camera::main();
    if (!visible || !camera) return false;
    ScanIfDue();
    // An earlier grab ends even if this touch finds no node.
    Release();
    // Distances are compared squared, which spares the root. A node 30 px across and 40 px up
    // gives 2500, over the limit of 2304, and is not taken.
    float best = GrabRadiusPx * GrabRadiusPx;
    KvSoftBody* found = nullptr;
    for (const Platform::Ptr<KvSoftBody>& entry : m_bodies) {
        KvSoftBody* body = entry.get();
        if (!Usable(body)) continue;
        const int32_t count = body->nodeCount();
        const auto positions = body->nodePosition();
        for (int32_t node = 0; node < count; ++node) {
            const Vec3 screen = camera->WorldToScreenPoint(positions[node]);
            // Points behind the camera also project onto the screen; without this test a node
            // there could be grabbed.
            if (screen.z <= MinGrabDepth) continue;
            const float dx = screen.x - _screen.x;
            const float dy = screen.y - _screen.y;
            const float distance = dx * dx + dy * dy;
            if (distance < best) {
                best = distance;
                found = body;
                m_grabNode = node;
                // Kept for the whole drag, so the node moves in a plane parallel to the screen at
                // the depth where it was picked up.
                m_grabDepth = screen.z;
            }
        }
    }
    if (!found) {
        m_grabNode = -1;
        return false;
    }
    float mass = 0.0f;
    for (float nodeMass : found->truss()->nodeMass) mass += nodeMass;
    mass *= found->massScale();
    m_grabBody = found;
    m_grabPower = PullGain(mass);
    m_pointer = _screen;
    return true;
}

Vec3 TrussTools::PointerWorld(const Platform::Camera& _camera) const {
    return _camera.ScreenToWorldPoint({m_pointer.x, m_pointer.y, m_grabDepth});
}

void TrussTools::Update() {
    KvSoftBody* body = m_grabBody.get();
    if (!body) return;
    Platform::Camera* camera = Platform::Camera::main();
    // A sleeping body stays grabbed: the pull wakes it.
    if (!camera || !Usable(body) || m_grabNode >= body->nodeCount()) {
        Release();
        return;
    }
    // Scales the pull by the frame's length, 1 at 60 frames a second and 2 at 30, so that it is
    // about equally strong at either rate. The limit of 3, reached at 20, keeps a long hitch from
    // becoming one huge impulse.
    const float k = std::clamp(Platform::Time::deltaTime() * 60.0f, 0.0f, 3.0f) * m_grabPower * strength;
    // Stopped time pulls nothing: the impulses would pile up for the next step.
    if (k <= 0.0f) return;
    // Works like a spring: the impulse grows with the distance from node to pointer. At 60 frames
    // a second and strength 1, a 1400 kg body held 0.2 m away gets 100 * 0.2 = 20.
    body->ApplyImpulse((PointerWorld(*camera) - body->nodePosition()[m_grabNode]) * k, m_grabNode);
}

void TrussTools::EnsureView() {
    // Mesh and view are checked separately, so if the view object is destroyed elsewhere a new one
    // takes over the same mesh.
    if (!m_mesh) {
        m_mesh = std::make_shared<Platform::Mesh>(ViewName);
        // Each node takes 7 vertices, one for the links and 6 for its cross, so 16-bit indices
        // would run out at about 9,400 nodes in view.
        m_mesh->setIndexFormat(Platform::IndexFormat::UInt32);
        m_mesh->MarkDynamic();
    }
    if (m_view) return;
    // The vertices are world positions, so the view is not made a child of this object, whose
    // movement would shift the lines.
    Platform::GameObject& view = Platform::GameObject::Create(ViewName, gameObject().scene());
    view.AddComponent<Platform::MeshFilter>().setSharedMesh(m_mesh);
    auto& renderer = view.AddComponent<Platform::MeshRenderer>();
    if (auto asset = Platform::Resources::Load<Platform::MaterialAsset>(LineMaterialPath)) {
        renderer.setSharedMaterial(asset->material());
    }
    renderer.shadowCastingMode = Platform::ShadowCastingMode::Off;
    renderer.receiveShadows = false;
    m_view = &view;
}

void TrussTools::LateUpdate() {
    if (visible) Draw();
}

void TrussTools::AddLine(Vec3 _from, Vec3 _to, Platform::Color _color) {
    const auto first = static_cast<uint32_t>(m_verts.size());
    m_verts.push_back(_from);
    m_verts.push_back(_to);
    m_colors.push_back(_color);
    m_colors.push_back(_color);
    m_indices.push_back(first);
    m_indices.push_back(first + 1);
}

void TrussTools::AddCross(Vec3 _at, float _half, Platform::Color _color) {
    AddLine(_at - Vec3{_half, 0.0f, 0.0f}, _at + Vec3{_half, 0.0f, 0.0f}, _color);
    AddLine(_at - Vec3{0.0f, _half, 0.0f}, _at + Vec3{0.0f, _half, 0.0f}, _color);
    AddLine(_at - Vec3{0.0f, 0.0f, _half}, _at + Vec3{0.0f, 0.0f, _half}, _color);
}

void TrussTools::Draw() {
    EnsureView();
    ScanIfDue();
    m_verts.clear();
    m_colors.clear();
    m_indices.clear();
    Platform::Camera* camera = Platform::Camera::main();
    const Vec3 eye = camera ? camera->transform().position() : Vec3{};

    for (const Platform::Ptr<KvSoftBody>& entry : m_bodies) {
        KvSoftBody* body = entry.get();
        if (!Usable(body)) continue;
        if (LengthSquared(body->transform().position() - eye) > ViewDistance * ViewDistance) continue;
        const Platform::Color color =
            body->gameObject().GetComponentInParent<Vehicles::VehicleController>() ? VehicleLink : PropLink;
        const int32_t count = body->nodeCount();
        const auto positions = body->nodePosition();
        // Link indices count from the body's own first node, so they are offset by the vertices
        // already present. After a body of 100 nodes, which adds 100 + 600, the link 3-5 of the
        // next becomes 703-705.
        const auto first = static_cast<uint32_t>(m_verts.size());
        for (int32_t node = 0; node < count; ++node) {
            m_verts.push_back(positions[node]);
            m_colors.push_back(color);
        }
        const std::vector<int32_t>& links = body->truss()->linkNodes;
        for (size_t i = 0; i + 1 < links.size(); i += 2) {
            // A damaged truss may name nodes it does not have: such a link is left out.
            if (links[i] < 0 || links[i + 1] < 0 || links[i] >= count || links[i + 1] >= count) continue;
            m_indices.push_back(first + static_cast<uint32_t>(links[i]));
            m_indices.push_back(first + static_cast<uint32_t>(links[i + 1]));
        }
        for (int32_t node = 0; node < count; ++node) {
            const bool grabbed = body == m_grabBody.get() && node == m_grabNode;
            // The position is passed by value, which matters: AddLine grows m_verts, and a
            // reference to one of its elements could be left dangling.
            AddCross(m_verts[first + static_cast<uint32_t>(node)], grabbed ? Cross * 3.0f : Cross,
                     grabbed ? GrabColor : NodeColor);
        }
    }
    if (KvSoftBody* body = m_grabBody.get(); body && camera && m_grabNode < body->nodeCount()) {
        AddLine(body->nodePosition()[m_grabNode], PointerWorld(*camera), GrabColor);
    }

    // Emptied before refilling, so that old indices do not refer to vertices missing from a
    // shorter new list.
    m_mesh->Clear();
    m_mesh->SetVertices(m_verts);
    m_mesh->SetColors(m_colors);
    m_mesh->SetIndices(m_indices, Platform::MeshTopology::Lines);
    m_mesh->setBounds({eye, Vec3{ViewBox, ViewBox, ViewBox} * 0.5f});
}

void TrussTools::OnDestroy() {
    // The view is a separate object in the scene and would otherwise stay behind, showing the last
    // lines drawn.
    if (Platform::GameObject* view = m_view.get()) Platform::Object::Destroy(view);
    m_view = nullptr;
    m_mesh.reset();
}

} // namespace Bentfold::Gameplay
