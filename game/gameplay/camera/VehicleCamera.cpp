/*
 * Moves a camera around a car in a chase, cockpit or free view. SetTarget fetches the car's
 * anchors, measures its size and places the camera at once; after that LateUpdate moves it every
 * frame. Drag and Zoom only change stored angles and the zoom factor, which the chase and cockpit
 * updates turn into a position and a field of view; in free mode they steer the camera directly.
 * Free mode goes before the other views and needs no car. Smoothing uses unscaled time, so the
 * camera keeps moving while game time is slowed or stopped.
 */
#include "game/gameplay/camera/VehicleCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "game/core/services/GameServices.h"
#include "game/core/services/SettingsService.h"
#include "game/gameplay/camera/CameraAnchors.h"
#include "game/vehicles/VehicleController.h"
#include "platform/base/Quat.h"
#include "platform/base/Scalar.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvSoftBody.h"

namespace Bentfold::Gameplay {

namespace {

constexpr Platform::Vec3 Up{0.0f, 1.0f, 0.0f};
// A frame time long enough that every smoothing factor is practically 1.
constexpr float SnapTime = 10.0f;
constexpr float OrbitReturnRate = 2.5f;
// Degrees. The limits apply to the dragged part alone; ChaseUpdate adds m_pitch on top.
constexpr float MinOrbitPitch = -25.0f, MaxOrbitPitch = 60.0f;
constexpr float MaxFreePitch = 85.0f;
constexpr float ZoomStep = 10.0f;
constexpr float MouseDegrees = 0.15f;
constexpr float FovRate = 6.0f, FreeFovRate = 3.0f;
// The speed in km/h at which the whole of m_speedFov is added.
constexpr float FullFovSpeed = 160.0f;
constexpr float MinCockpitZoom = 0.45f, MaxCockpitZoom = 1.3f;
// The heading follows the velocity above this horizontal speed (squared, m²/s²)...
constexpr float HeadingSpeedSquared = 4.0f;
// ...unless the car rolls backwards faster than this, m/s along its forward axis.
constexpr float RollBack = -1.0f;
// The obstacle test sweeps a sphere of this radius instead of a thin ray, which keeps some room
// around the camera.
constexpr float ProbeRadius = 0.25f;
constexpr float WallGap = 0.1f;
constexpr float NearestToFocus = 0.8f;
// The chase distance leaves at least this much room beyond half the car's length.
constexpr float TailRoom = 1.2f;

float Yaw(Platform::Quat _rotation) { return Platform::EulerAngles(_rotation).y; }

// The root itself counts as under itself; a null object gives false.
bool Under(const Platform::GameObject* _object, const Platform::GameObject& _root) {
    for (; _object; _object = _object->parent()) {
        if (_object == &_root) return true;
    }
    return false;
}

// Collects a box in the car's local space. It starts inside out, min at the largest float and max
// at the smallest, so the first corner sets both.
struct LocalBox {
    Platform::Vec3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                       std::numeric_limits<float>::max()};
    Platform::Vec3 max = -min;
    bool empty = true;

    template <class T> void Add(const Platform::Transform& _car) {
        for (T* renderer : _car.gameObject().GetComponentsInChildren<T>()) {
            if (!renderer->enabled()) continue;
            const Platform::Bounds world = renderer->bounds();
            // World bounds are aligned to the world axes, so all eight corners are converted. For
            // a turned car the box can come out larger than the car, never smaller than the bounds
            // require.
            for (int corner = 0; corner < 8; ++corner) {
                const Platform::Vec3 p = _car.InverseTransformPoint(world.Corner(corner));
                min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z)};
                max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z)};
            }
            empty = false;
        }
    }
};

} // namespace

void VehicleCamera::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_pitch", m_pitch);
    _settings.Read("m_focusHeight", m_focusHeight);
    _settings.Read("m_lift", m_lift);
    _settings.Read("m_followSharpness", m_followSharpness);
    _settings.Read("m_returnDelay", m_returnDelay);
    _settings.Read("m_minDistance", m_minDistance);
    _settings.Read("m_baseFov", m_baseFov);
    _settings.Read("m_speedFov", m_speedFov);
    _settings.Read("m_obstacles", m_obstacles);
}

void VehicleCamera::Awake() { m_camera = gameObject().GetComponent<Platform::Camera>(); }

// The player's setting wins and is held to its allowed range; m_baseFov serves only when no
// settings service is registered.
float VehicleCamera::baseFov() const {
    SettingsService* settings = nullptr;
    if (!GameServices::TryGet(settings)) return m_baseFov;
    return std::clamp(settings->values().fov, SettingsSave::MinFov, SettingsSave::MaxFov);
}

// A null car clears the target. The anchors are read before Measure, which needs the pivot, and
// the yaw starts at the car's own so the view does not swing in from the previous car.
void VehicleCamera::SetTarget(Vehicles::VehicleController* _car) {
    m_target = _car;
    m_anchored = false;
    m_chasePivot = nullptr;
    m_cockpit = nullptr;
    m_chaseDistance = CameraAnchors::DefaultChaseDistance;
    if (_car) {
        if (const std::optional<CameraAnchors> anchors = CameraAnchors::Of(*_car)) {
            m_anchored = true;
            m_chasePivot = anchors->chasePivot;
            m_chaseDistance = anchors->chaseDistance;
            m_cockpit = anchors->cockpit;
        }
        m_yaw = Yaw(_car->transform().rotation());
        Measure();
    }
    ResetOrbit();
    Snap();
}

void VehicleCamera::Measure() {
    const Platform::Transform& car = m_target->transform();
    LocalBox box;
    box.Add<Platform::MeshRenderer>(car);
    box.Add<Platform::SkinnedMeshRenderer>(car);
    // Nothing visible to measure: fixed sizes of an ordinary car stand in, and a fit distance of 0
    // leaves the choice to the other distances in ChaseUpdate.
    if (box.empty) {
        m_focusOffset = 0.8f;
        m_carHeight = 1.5f;
        m_fitDistance = 0.0f;
        m_halfLength = 2.0f;
        return;
    }
    const Platform::Vec3 scale = car.lossyScale();
    const Platform::Transform* pivot = m_chasePivot.get();
    const float pivotHeight = pivot ? car.InverseTransformPoint(pivot->position()).y : 0.0f;
    m_carHeight = std::max(0.5f, (box.max.y - box.min.y) * scale.y);
    // Measured from the pivot, because ChaseUpdate adds it to the pivot's position. With scale 1,
    // a lowest point of -0.5, height 1.5, m_focusHeight 0.6 and the pivot at 0.2, the focus lies
    // 0.2 above the pivot (-0.5 + 0.9 - 0.2).
    m_focusOffset = box.min.y * scale.y + m_carHeight * m_focusHeight - pivotHeight * scale.y;
    const float length = std::max((box.max.z - box.min.z) * scale.z, (box.max.x - box.min.x) * scale.x);
    // A car 4 long and 1.5 high gives 3.6 + 1.2 + 1.0 = 5.8.
    m_fitDistance = length * 0.9f + m_carHeight * 0.8f + 1.0f;
    m_halfLength = length * 0.5f;
}

void VehicleCamera::Snap() {
    if (!m_target) return;
    if (CockpitView()) {
        CockpitUpdate();
    } else {
        ChaseUpdate(SnapTime);
    }
}

// Without a cockpit this always ends in the chase view.
void VehicleCamera::CycleMode() {
    mode = m_cockpit && mode == CameraMode::Chase ? CameraMode::Cockpit : CameraMode::Chase;
    ResetOrbit();
    Snap();
}

void VehicleCamera::SetFreeMode(bool _on) {
    freeMode = _on;
    freeMove = {0.0f, 0.0f};
    freeLift = 0.0f;
    const Platform::Vec3 angles = Platform::EulerAngles(transform().rotation());
    m_freeYaw = angles.y;
    // Euler angles may come back as 0 to 360: 350 has to become -10, or the pitch clamp would turn
    // it into 85.
    m_freePitch = angles.x > 180.0f ? angles.x - 360.0f : angles.x;
    if (!_on) Snap();
}

// The orbit angles are offsets from the follow direction, the free angles are absolute. Only an
// orbit drag restarts the return delay.
void VehicleCamera::Drag(float _dx, float _dy) {
    if (freeMode) {
        m_freeYaw += _dx;
        m_freePitch = std::clamp(m_freePitch - _dy, -MaxFreePitch, MaxFreePitch);
        return;
    }
    m_orbitYaw += _dx;
    m_orbitPitch = std::clamp(m_orbitPitch - _dy, MinOrbitPitch, MaxOrbitPitch);
    m_lastDrag = Platform::Time::unscaledTime();
}

void VehicleCamera::Zoom(float _amount) {
    if (freeMode) {
        transform().setPosition(transform().position() + transform().forward() * (_amount * ZoomStep));
        return;
    }
    // The exponent makes opposite steps cancel: 0.1 gives a factor of 0.905 and -0.1 one of 1.105,
    // together 1, unless a limit cuts in. A positive amount moves closer.
    m_zoom = std::clamp(m_zoom * std::exp(-_amount), MinZoom, MaxZoom);
}

void VehicleCamera::LateUpdate() {
    const float dt = Platform::Time::unscaledDeltaTime();
    if (freeMode) {
        FreeUpdate(dt);
        return;
    }
    Vehicles::VehicleController* car = m_target.get();
    if (!car) return;
    // After m_returnDelay without a drag the view eases back behind the car. The yaw takes the
    // shorter way, so 350 degrees runs up to 360 rather than back through a full turn.
    if (Platform::Time::unscaledTime() - m_lastDrag > m_returnDelay) {
        const float k = Platform::Clamp01(Platform::SmoothingFactor(OrbitReturnRate, dt));
        m_orbitYaw += k * Platform::DeltaAngle(m_orbitYaw, 0.0f);
        m_orbitPitch += k * (0.0f - m_orbitPitch);
    }
    const bool cockpit = CockpitView();
    if (cockpit) {
        CockpitUpdate();
    } else {
        ChaseUpdate(dt);
    }
    // At 80 km/h half of m_speedFov is added, from 160 km/h all of it.
    float fov = baseFov() + m_speedFov * Platform::Clamp01(car->speedKmh() / FullFovSpeed);
    // The seat is fixed, so zoom narrows the view instead of moving the camera: a factor of 0.5
    // turns 60 degrees into 30.
    if (cockpit) fov *= std::clamp(m_zoom, MinCockpitZoom, MaxCockpitZoom);
    MoveFov(fov, Platform::Clamp01(Platform::SmoothingFactor(FovRate, dt)));
}

// mode may stay on Cockpit for a car without a seat; the chase view is then used. CockpitUpdate
// relies on this check, as it dereferences m_cockpit.
bool VehicleCamera::CockpitView() const { return mode == CameraMode::Cockpit && m_cockpit; }

void VehicleCamera::ResetOrbit() {
    m_orbitYaw = 0.0f;
    m_orbitPitch = 0.0f;
}

void VehicleCamera::CockpitUpdate() {
    const Platform::Transform& seat = *m_cockpit;
    // Multiplied on the right, the orbit turns within the seat's own frame, so looking around
    // follows the car's tilt.
    transform().SetPositionAndRotation(seat.position(),
                                       seat.rotation() * Platform::Quat::Euler(m_orbitPitch, m_orbitYaw, 0.0f));
}

// Needs a target. Heading, wanted position and obstacle test are worked out in that order; a _dt
// of SnapTime makes the smoothing jump to the result.
void VehicleCamera::ChaseUpdate(float _dt) {
    Vehicles::VehicleController& car = *m_target;
    const Platform::Transform& pivot = m_chasePivot ? *m_chasePivot : car.transform();

    // The largest distance wins: with a fit of 5.8 and an anchor distance of 7, that is 8.4 if
    // m_minDistance is lower. Zoom 0.5 makes it 4.2, still above the floor of 3.2 for a half
    // length of 2.
    float distance = std::max(
        {m_minDistance, m_fitDistance, m_anchored ? m_chaseDistance * 1.2f : CameraAnchors::DefaultChaseDistance});
    distance = std::max(distance * m_zoom, m_halfLength + TailRoom);

    // Trail the direction of travel, but not while rolling or driving backwards (which the
    // roll-back limit covers): then the camera stays behind the car's tail instead of swinging
    // round to face it.
    float heading = Yaw(car.transform().rotation());
    const Platform::Vec3 velocity = car.frame() ? car.frame()->linearVelocity() : Platform::Vec3{};
    if (velocity.x * velocity.x + velocity.z * velocity.z > HeadingSpeedSquared && car.forwardSpeed() > RollBack)
        heading = std::atan2(velocity.x, velocity.z) * Platform::Rad2Deg;
    // Turning follows at half of m_followSharpness and the position below at double, so the camera
    // swings round gently yet keeps up with the car. DeltaAngle goes the short way: from 350 to 10
    // is +20.
    m_yaw += Platform::Clamp01(Platform::SmoothingFactor(m_followSharpness * 0.5f, _dt)) *
             Platform::DeltaAngle(m_yaw, heading);

    const Platform::Quat rotation = Platform::Quat::Euler(m_pitch + m_orbitPitch, m_yaw + m_orbitYaw, 0.0f);
    const Platform::Vec3 focus = pivot.position() + Up * m_focusOffset;
    const Platform::Vec3 desired =
        focus - rotation * Platform::Vec3{0.0f, 0.0f, 1.0f} * distance + Up * (m_carHeight * m_lift);
    const Platform::Vec3 direction = desired - focus;
    float length = Platform::Length(direction);
    // The lower bound avoids a division by zero.
    const Platform::Vec3 unit = direction / std::max(length, 0.001f);

    // Cast from the focus outwards, so a hit's distance is the room left on the car's side of the
    // obstacle.
    const int count =
        Platform::Physics::SphereCastNonAlloc(focus, ProbeRadius, unit, std::span(m_hits), length, m_obstacles);
    for (int i = 0; i < count; ++i) {
        const Platform::RaycastHit& hit = m_hits[static_cast<std::size_t>(i)];
        // The car's own colliders would otherwise pull the camera in. A hit beyond the length
        // found so far changes nothing.
        if (Under(hit.gameObject(), car.gameObject()) || hit.distance >= length) continue;
        // A hit at 5.0 gives 4.9; one at 0.5 gives 0.8, which keeps the camera from landing on the
        // focus.
        length = std::max(NearestToFocus, hit.distance - WallGap);
    }

    const Platform::Vec3 goal = focus + unit * length;
    const float share = Platform::Clamp01(Platform::SmoothingFactor(m_followSharpness * 2.0f, _dt));
    transform().setPosition(Platform::Lerp(transform().position(), goal, share));
    // Comes after the move, since the direction depends on the new position.
    transform().LookAt(focus, Up);
}

// Pressed keys replace the values in freeMove and freeLift for this frame without changing them.
void VehicleCamera::FreeUpdate(float _dt) {
    Platform::Vec2 move = freeMove;
    float lift = freeLift;
    float speed = FreeSpeed;
    using Platform::Key;
    if (const Platform::Keyboard* keys = Platform::Input::keyboard()) {
        // Earlier checks win: A over D, S over W, Q over E.
        if (keys->IsPressed(Key::A)) {
            move.x = -1.0f;
        } else if (keys->IsPressed(Key::D)) {
            move.x = 1.0f;
        }
        if (keys->IsPressed(Key::S)) {
            move.y = -1.0f;
        } else if (keys->IsPressed(Key::W)) {
            move.y = 1.0f;
        }
        if (keys->IsPressed(Key::Q)) {
            lift = -1.0f;
        } else if (keys->IsPressed(Key::E)) {
            lift = 1.0f;
        }
        if (keys->IsPressed(Key::LeftShift)) speed = FreeFastSpeed;
    }
    if (const Platform::Mouse* mouse = Platform::Input::mouse();
        mouse && mouse->IsPressed(Platform::MouseButton::Right)) {
        // The mouse delta is already the movement of one frame, so it is not multiplied by _dt; a
        // delta of 100 turns the view 15 degrees.
        m_freeYaw += mouse->delta().x * MouseDegrees;
        m_freePitch = std::clamp(m_freePitch - mouse->delta().y * MouseDegrees, -MaxFreePitch, MaxFreePitch);
    }
    const Platform::Quat rotation = Platform::Quat::Euler(m_freePitch, m_freeYaw, 0.0f);
    // Movement follows the view, so going forward while looking down also descends; lift stays
    // along the world's up axis.
    const Platform::Vec3 velocity = rotation * Platform::Vec3{move.x, 0.0f, move.y} + Up * lift;
    transform().SetPositionAndRotation(transform().position() + velocity * (speed * _dt), rotation);
    MoveFov(baseFov(), Platform::Clamp01(Platform::SmoothingFactor(FreeFovRate, _dt)));
}

// A share of 0 changes nothing and 1 jumps to the target; from 60 towards 70, a share of 0.1 gives
// 61. Without a camera component it does nothing.
void VehicleCamera::MoveFov(float _target, float _share) {
    Platform::Camera* camera = m_camera.get();
    if (camera) camera->fieldOfView += (_target - camera->fieldOfView) * _share;
}

} // namespace Bentfold::Gameplay
