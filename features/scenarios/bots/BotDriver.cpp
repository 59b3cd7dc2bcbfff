/*
 * Drives a bot car by turning its pose and the path ahead into throttle and steering once per
 * frame. Init must have set the tracker and Awake found the car, or Update does nothing. Update
 * moves the tracker first, since the aim point, the speed limit from SafeSpeedKmh and the progress
 * check read it, then lets the reversing timers override the result. Speeds are in km/h, while
 * SafeSpeedKmh works inside in metres and seconds.
 */
#include "features/scenarios/bots/BotDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "game/vehicles/VehicleController.h"
#include "platform/base/Scalar.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

namespace Bentfold::Scenarios {

namespace {

constexpr float Largest = std::numeric_limits<float>::max();

Platform::Vec3 Horizontal(Platform::Vec3 _v) { return {_v.x, 0.0f, _v.z}; }

// The phase that makes bots of equal skill drive a little apart: any uniform
// source will do, so one fixed sequence keeps runs repeatable.
float NextSeed() {
    static std::mt19937 s_random;
    return static_cast<float>(s_random() % 100000u) / 100000.0f * 10.0f;
}

Vehicles::VehicleInput Input(float _throttle, float _steer, bool _handbrake) {
    Vehicles::VehicleInput input;
    input.throttle = _throttle;
    input.steer = _steer;
    input.handbrake = _handbrake;
    input.directThrottle = true;
    return input;
}

} // namespace

void BotDriver::Init(std::span<const Platform::Vec3> _path, bool _loop, int _startIndex, int _lap) {
    m_path = _path;
    m_loop = _loop;
    tracker.emplace(_path, _loop, _startIndex);
    tracker->Reset(_startIndex, _lap);
    m_seed = NextSeed();
}

void BotDriver::Awake() { m_vehicle = gameObject().GetComponent<Vehicles::VehicleController>(); }

void BotDriver::Update() {
    Vehicles::VehicleController* car = m_vehicle.get();
    if (!tracker || !car) return;
    const Platform::Transform& pose = car->transform();
    const float now = Platform::Time::time();
    const float dt = Platform::Time::deltaTime();
    tracker->Update(pose.position());

    const float v = car->speedKmh();
    if (hold || finished || tracker->atEnd()) {
        m_lastProgress = now;
        // Brakes down to 2 km/h, then lets go of the throttle, since a negative one also drives
        // the car backwards.
        car->input = Input(v > 2.0f ? -1.0f : 0.0f, 0.0f, true);
        return;
    }

    const float look = lookBase + v / 3.6f * lookGain;
    Platform::Vec3 target = tracker->Ahead(look);
    if (lane != 0.0f) {
        const Platform::Vec3 d = Horizontal(tracker->Ahead(look + 4.0f) - target);
        // Positive lanes lie to the right of the path's direction: cross(up, d).
        if (Platform::LengthSquared(d) > 0.01f)
            target += lane * Platform::Cross({0.0f, 1.0f, 0.0f}, Platform::Normalized(d));
    }

    const Platform::Vec3 local = pose.InverseTransformPoint(target);
    float angle = std::atan2(local.x, std::max(local.z, 0.1f)) * Platform::Rad2Deg;
    const bool behind = local.z < 0.0f;
    if (behind) angle = local.x < 0.0f ? -90.0f : 90.0f;

    const Platform::Vec3 forward = pose.forward();
    const float yaw = std::atan2(forward.x, forward.z) * Platform::Rad2Deg;
    const float yawRate = dt > 0.0f ? Platform::DeltaAngle(m_lastYaw, yaw) / dt * 0.004f : 0.0f;
    m_lastYaw = yaw;

    // With the defaults the top speed is 150 * 0.85 = 127.5 km/h unless a bend asks for less; the
    // sine adds up to 4 km/h either way, shifted by the bot's own phase.
    const float targetSpeed = 4.0f * std::sin(now * 0.37f + m_seed) + std::min(maxSpeedKmh * skill, SafeSpeedKmh());
    // Steering weakens with speed; the yaw-rate term damps swinging.
    float steer = std::clamp(angle / ((v / 70.0f + 1.0f) * MaxSteerDegrees) - Platform::Clamp01(v / 60.0f) * yawRate,
                             -1.0f, 1.0f);
    float throttle = v < targetSpeed ? 1.0f : (v > targetSpeed + 10.0f ? -1.0f : 0.15f);
    if (std::abs(angle) > 50.0f && v > 30.0f) throttle = -0.6f;

    // Turning back towards a target behind.
    if (v < 20.0f && behind && now >= m_reverseUntil && now - m_lastTurn > 2.5f) {
        // Backs up for 1.8 s; counting 2.5 s from the start of the last turn leaves at least 0.7 s
        // before another can begin.
        m_reverseUntil = now + 1.8f;
        m_lastTurn = now;
    }
    if (now < m_reverseUntil) {
        throttle = -1.0f;
        // In reverse the nose swings the other way for the same steering, so the sign flips to
        // keep turning towards the target.
        steer = -steer;
    } else if (v < 3.0f) {
        m_stuckTime += dt;
        if (m_stuckTime > 2.5f) {
            m_reverseUntil = now + 1.6f;
            m_stuckTime = 0.0f;
        }
    } else {
        m_stuckTime = 0.0f;
    }

    m_flipTime = pose.up().y < 0.35f ? m_flipTime + dt : 0.0f;
    if (tracker->index() != m_lastIndex) {
        m_lastIndex = tracker->index();
        m_lastProgress = now;
    }
    car->input = Input(throttle, steer, false);
    if (m_flipTime > 2.5f || tracker->distanceToPath() > 45.0f || now - m_lastProgress > 8.0f) {
        m_flipTime = 0.0f;
        m_lastProgress = now;
        // Raised last, because the listener may destroy this car. Both timers restart first, so a
        // request that is ignored is not repeated on every frame on their account.
        needsRespawn.Raise(*this);
    }
}

float BotDriver::SafeSpeedKmh() const {
    if (!tracker) return Largest;
    const int n = static_cast<int>(m_path.size());
    // Grip used: 70 % at skill 0.5 or less, 105 % at skill 1.2 or more.
    const float s = Platform::Clamp01((skill - 0.5f) / 0.7f);
    const float a = grip * (0.7f + 0.35f * s);
    int b = std::clamp(tracker->index(), 0, std::max(0, n - 1));
    float walked = 0.0f;
    float limit = Largest;
    for (int segment = 0; segment < 24 && walked < 160.0f; ++segment) {
        int i = b + 1;
        if (i >= n) {
            if (!m_loop || n == 0) break;
            i = 0;
        }
        int k = i + 1;
        // At the end of an open path k falls on i, so f has no length and the last point counts as
        // no bend.
        if (k >= n) k = m_loop ? 0 : i;
        const Platform::Vec3 e = Horizontal(m_path[i] - m_path[b]);
        const Platform::Vec3 f = Horizontal(m_path[k] - m_path[i]);
        const float eLength = Platform::Length(e);
        walked += eLength;
        if (eLength > 0.1f && Platform::LengthSquared(f) > 0.01f) {
            const float theta = std::atan2(std::abs(e.z * f.x - e.x * f.z), Platform::Dot(e, f));
            if (theta > 0.002f) {
                // Treats the corner as an arc: two 10 m segments meeting at 0.5 rad give a radius
                // of 20 m. With a = 5.25 (grip 6, skill 0.85) the bend allows sqrt(105) = 10.2
                // m/s, about 37 km/h; seen 30 m ahead, braking at 6.5 over 24 m raises that to
                // sqrt(417) = 20.4 m/s, about 74 km/h.
                const float radius = (eLength + Platform::Length(f)) * 0.5f / theta;
                const float bend = a * radius;
                // The speed from which the bot can still brake to the bend's over the distance left, less 6 m.
                limit = std::min(limit, std::sqrt(bend + 2.0f * braking * std::max(0.0f, walked - 6.0f)));
            }
        }
        b = i;
    }
    if (limit == Largest) return Largest;
    // The floor keeps sharp corners from stopping the bot: 32 * 0.7 = 22.4 km/h by default.
    return std::max(minCornerKmh * 0.7f, limit * 3.6f);
}

} // namespace Bentfold::Scenarios
