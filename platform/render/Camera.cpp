/*
 * Converts between world, camera, clip and screen space from the object's transform and the lens
 * fields. One focal scale feeds the projection matrix and both point conversions, which keeps them
 * in agreement. Enabling and disabling maintain the live list that the main camera lookup
 * searches.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Scalar.h"
#include "platform/render/ComponentList.h"
#include "platform/render/Screen.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Transform.h"

namespace Platform {

namespace {

// A field of view outside 0.01..179 degrees would make the projection degenerate.
float FocalScale(float _fieldOfView) {
    // The cotangent of half the angle: 90 degrees gives 1, 60 degrees about 1.73.
    return 1.0f / std::tan(std::clamp(_fieldOfView, 0.01f, 179.0f) * 0.5f * Deg2Rad);
}

} // namespace

float Camera::aspect() const {
    return m_aspect > 0.0f ? m_aspect : static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

Mat4 Camera::worldToCameraMatrix() const {
    // A fixed scale of 1 keeps the object's own scale out of the view, so camera-space depth stays
    // in metres.
    return Mat4::InverseTRS(transform().position(), transform().rotation(), {1.0f, 1.0f, 1.0f});
}

Mat4 Camera::projectionMatrix() const {
    float f = FocalScale(fieldOfView);
    // These floors keep the far and near planes apart, so the divisions by their difference below
    // stay finite.
    float n = std::max(nearClipPlane, 1e-4f), far = std::max(farClipPlane, n * 1.001f);
    // Each brace is a column. The 1 in the third copies view depth into w, so after the divide the
    // near plane lands at -1 and the far plane at 1.
    return {{f / aspect(), 0.0f, 0.0f, 0.0f},
            {0.0f, f, 0.0f, 0.0f},
            {0.0f, 0.0f, (far + n) / (far - n), 1.0f},
            {0.0f, 0.0f, -2.0f * far * n / (far - n), 0.0f}};
}

// On an 800 by 600 screen a point straight ahead at 5 metres gives (400, 300, 5). The result marks
// a visible place only when z is positive: behind the camera the divide mirrors x and y.
Vec3 Camera::WorldToScreenPoint(Vec3 _world) const {
    Vec3 v = TransformPoint(worldToCameraMatrix(), _world);
    float f = FocalScale(fieldOfView);
    float x = f / aspect() * v.x / v.z;
    float y = f * v.y / v.z;
    return {(x + 1.0f) * 0.5f * static_cast<float>(pixelWidth()), (y + 1.0f) * 0.5f * static_cast<float>(pixelHeight()),
            v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 _screen) const {
    float f = FocalScale(fieldOfView);
    float x = _screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f;
    float y = _screen.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f;
    // Undoes the perspective divide: at 90 degrees and aspect 1.5, the right edge at depth 10 is
    // 15 metres to the right.
    Vec3 v{x * _screen.z * aspect() / f, y * _screen.z / f, _screen.z};
    return transform().position() + transform().rotation() * v;
}

Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* camera : ComponentList<Camera>::Live().items()) {
        if (!best || camera->depth < best->depth) best = camera;
    }
    return best;
}

const std::vector<Camera*>& Camera::allCameras() { return ComponentList<Camera>::Live().items(); }

void Camera::ReadSettings(const SettingsReader& _settings) {
    _settings.Read("fieldOfView", fieldOfView);
    _settings.Read("nearClipPlane", nearClipPlane);
    _settings.Read("farClipPlane", farClipPlane);
    _settings.Read("depth", depth);
    // A file that names a background colour also switches from the sky to that colour; otherwise
    // the clear flags stay.
    if (_settings.Read("backgroundColor", backgroundColor)) clearFlags = CameraClearFlags::SolidColor;
}

void Camera::OnEnable() { ComponentList<Camera>::Live().Add(this); }
void Camera::OnDisable() { ComponentList<Camera>::Live().Remove(this); }

} // namespace Platform
