#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "features/scenarios/path/PathTracker.h"
#include "platform/base/Event.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

namespace Bentfold::Vehicles {
class VehicleController;
}

namespace Bentfold::Scenarios {

// The computer driver of a bot car in a race, on the car's root object. Every
// frame it aims at a point ahead on the path, steers towards it, picks a speed
// the bends ahead allow, reverses out of dead ends and asks for a re-spawn when
// stuck, overturned or lost. It drives only through the car's VehicleInput.
class BotDriver final : public Platform::Component {
public:
    // Target angle, degrees, that gives full steering at rest.
    static constexpr float MaxSteerDegrees = 26.0f;

    // Follows the car along the path; set by Init.
    std::optional<PathTracker> tracker;
    // Driving skill (1 = full): scales top speed and cornering.
    float skill = 0.85f;
    // Top speed at skill 1, km/h.
    float maxSpeedKmh = 150.0f;
    // Floor of the corner speed (times 0.7), km/h.
    float minCornerKmh = 32.0f;
    // Look-ahead at rest, metres, and added per m/s of speed, seconds.
    float lookBase = 7.0f;
    float lookGain = 0.55f;
    // Sideways offset from the path, metres, positive to the right.
    float lane = 0.0f;
    // Hold still (the countdown).
    bool hold = false;
    // Raised when the bot is stuck, overturned or lost.
    Platform::Event<BotDriver&> needsRespawn;
    // The bot has completed the race; never goes back.
    bool finished = false;
    // Lateral acceleration the bot dares in bends, m/s^2.
    float grip = 6.0f;
    // Deceleration the bot plans with, m/s^2.
    float braking = 6.5f;

    // Keeps the path (shared: it must outlive the bot) and starts the tracker at
    // _startIndex with _lap laps done.
    void Init(std::span<const Platform::Vec3> _path, bool _loop, int _startIndex, int _lap);
    // The speed, km/h, from which the bot can still make the bends ahead; the
    // largest float without a bend.
    float SafeSpeedKmh() const;

    Vehicles::VehicleController* vehicle() const { return m_vehicle.get(); }

protected:
    void Awake() override;
    void Update() override;

private:
    Platform::Ptr<Vehicles::VehicleController> m_vehicle;
    float m_stuckTime = 0.0f;
    float m_reverseUntil = 0.0f;
    float m_flipTime = 0.0f;
    float m_lastTurn = -10.0f;
    float m_lastProgress = 0.0f;
    int m_lastIndex = -1;
    float m_lastYaw = 0.0f;
    float m_seed = 0.0f;
    std::span<const Platform::Vec3> m_path;
    bool m_loop = false;
};

} // namespace Bentfold::Scenarios
