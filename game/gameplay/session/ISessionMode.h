#pragma once

#include <memory>
#include <string>

#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"

namespace Bentfold::Vehicles {
struct VehicleConfiguration;
struct VehicleDefinition;
} // namespace Bentfold::Vehicles

namespace Bentfold::Gameplay {

class GameSession;
struct MapDefinition;

// A task the drive runs (a career stage, an online room); no mode is free roam.
class ISessionMode {
public:
    virtual ~ISessionMode() = default;

    // The map to load; null for the player's selected map.
    virtual const MapDefinition* map() const = 0;
    // The car to drive; null for the player's car.
    virtual const Vehicles::VehicleDefinition* vehicle() const = 0;
    // The variant of that car; null for its first configuration.
    virtual const Vehicles::VehicleConfiguration* configuration() const = 0;
    virtual bool allowProps() const = 0;
    // Whether Finish pays a run result; false pays nothing.
    virtual bool freeRoamRewards() const = 0;
    // True when the mode sets the spawn pose.
    virtual bool GetSpawn(Platform::Vec3& _position, Platform::Quat& _rotation) = 0;
    // A fresh mode for the same task (the pause menu's restart).
    virtual std::unique_ptr<ISessionMode> Retry() = 0;
    virtual void Begin(GameSession& _session) = 0;
    // Every frame while driving, with the scaled frame time.
    virtual void Tick(float _dt) = 0;
    virtual void End() = 0;
};

// A mode that also implements this makes the session online.
class IOnlineSession {
public:
    virtual ~IOnlineSession() = default;
    // What the pause menu shows.
    virtual const std::string& pauseInfo() const = 0;
};

} // namespace Bentfold::Gameplay
