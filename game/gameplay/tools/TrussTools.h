#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Vec2.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

class KvSoftBody;

namespace Platform {
class Camera;
class GameObject;
class Mesh;
} // namespace Platform

namespace Bentfold::Gameplay {

// A sandbox tool of the drive that makes the soft bodies visible and touchable:
// switched on, it draws every soft body near the camera as a wire frame (its
// links as lines, a small cross on every node) and lets the player grab the
// node nearest the finger and pull it through the world with impulses, so that
// cars and props can be bent and torn by hand. Lives on the session's object;
// the HUD toggles it and forwards touches.
class TrussTools : public Platform::Component {
public:
    static constexpr float ViewDistance = 90.0f;
    static constexpr float GrabRadiusPx = 48.0f;
    static constexpr float Cross = 0.045f;
    static constexpr float MinGrabDepth = 0.3f;
    static constexpr Platform::Color VehicleLink{0.22f, 0.84f, 1.0f, 0.75f};
    static constexpr Platform::Color PropLink{1.0f, 0.75f, 0.25f, 0.7f};
    static constexpr Platform::Color NodeColor{1.0f, 1.0f, 1.0f, 0.9f};
    static constexpr Platform::Color GrabColor{1.0f, 0.45f, 0.1f, 1.0f};

    bool visible = false;
    // Multiplies the pull.
    float strength = 1.0f;

    bool dragging() const { return m_grabBody.get() != nullptr; }
    KvSoftBody* grabbedBody() const { return m_grabBody.get(); }
    int32_t grabbedNode() const { return m_grabNode; }
    float grabPower() const { return m_grabPower; }
    // The bodies of the last scan.
    const std::vector<Platform::Ptr<KvSoftBody>>& bodies() const { return m_bodies; }
    // The wire frame drawn, none before the first drawing.
    Platform::GameObject* view() const { return m_view.get(); }
    const std::shared_ptr<Platform::Mesh>& mesh() const { return m_mesh; }

    void Toggle();
    // Grabs the node nearest _screen within GrabRadiusPx; false when nothing is grabbed.
    bool TryGrab(Platform::Vec2 _screen);
    void DragTo(Platform::Vec2 _screen) { m_pointer = _screen; }
    void Release();

    // Pull gain for a body of _mass kilograms.
    static float PullGain(float _mass);

protected:
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void ScanIfDue();
    void Scan();
    void Draw();
    void AddCross(Platform::Vec3 _at, float _half, Platform::Color _color);
    void AddLine(Platform::Vec3 _from, Platform::Vec3 _to, Platform::Color _color);
    Platform::Vec3 PointerWorld(const Platform::Camera& _camera) const;
    void EnsureView();

    std::vector<Platform::Ptr<KvSoftBody>> m_bodies;
    std::vector<Platform::Vec3> m_verts;
    std::vector<Platform::Color> m_colors;
    std::vector<uint32_t> m_indices;
    std::shared_ptr<Platform::Mesh> m_mesh;
    Platform::Ptr<Platform::GameObject> m_view;
    float m_nextScan = 0.0f;
    Platform::Ptr<KvSoftBody> m_grabBody;
    int32_t m_grabNode = -1;
    float m_grabDepth = 0.0f;
    float m_grabPower = 0.0f;
    Platform::Vec2 m_pointer;
};

} // namespace Bentfold::Gameplay
