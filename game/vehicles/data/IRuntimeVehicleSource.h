#pragma once

#include <functional>

#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Routine.h"

namespace Platform {
class GameObject;
class Transform;
} // namespace Platform

namespace Bentfold::Vehicles {

// A car variant built in code (a mod car) instead of from a stored template.
class IRuntimeVehicleSource {
public:
    virtual ~IRuntimeVehicleSource() = default;
    // Builds the car's root under _parent at the pose, stepped once per frame
    // by the caller, and calls _done once with the root, or with null after a failure.
    virtual Platform::Routine Build(Platform::Transform& _parent, Platform::Vec3 _position, Platform::Quat _rotation,
                                    std::function<void(Platform::GameObject*)> _done) = 0;
};

} // namespace Bentfold::Vehicles
