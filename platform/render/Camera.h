#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Mat4.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"

namespace Platform {

// What a camera draws first: the sky, a solid colour, or nothing (depth only
// cleared, or not even that), so that a later camera can draw over an earlier one.
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// A perspective view from its object's transform, looking along the object's
// forward (z) axis with y up. Screen points are pixels of Screen from the
// bottom-left corner, with z the distance in front of the camera along its
// forward axis (metres).
class Camera final : public Component {
public:
    // Vertical field of view, degrees (drawn within 0.01..179).
    float fieldOfView = 60.0f;
    // Metres; the far plane is drawn at least a little beyond the near one.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Cameras draw in order of depth, lowest first.
    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    // Bit n set: objects on layer n are drawn.
    uint32_t cullingMask = 0xFFFFFFFFu;

    // Width over height: the screen's, unless set.
    float aspect() const;
    void setAspect(float _aspect) { m_aspect = _aspect; }
    // Back to following the screen.
    void ResetAspect() { m_aspect = 0.0f; }

    int pixelWidth() const;
    int pixelHeight() const;

    // World to the camera's frame (x right, y up, z forward; no scale).
    Mat4 worldToCameraMatrix() const;
    // The camera's frame to clip space as OpenGL takes it (x, y, z within -w..w).
    Mat4 projectionMatrix() const;

    Vec3 WorldToScreenPoint(Vec3 _world) const;
    // The world point at screen point (x, y), _screen.z metres in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 _screen) const;

    // The enabled camera of lowest depth (the first enabled among equals); null without one.
    static Camera* main();
    // Enabled cameras on active objects, in order of enabling.
    static const std::vector<Camera*>& allCameras();

protected:
    // "fieldOfView", "nearClipPlane", "farClipPlane", "depth", "backgroundColor" ([r, g, b, a]).
    void ReadSettings(const SettingsReader& _settings) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_aspect = 0.0f;
};

} // namespace Platform
