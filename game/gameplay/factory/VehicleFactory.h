#pragma once

#include <functional>

#include "game/core/save/VehicleSave.h"
#include "game/vehicles/data/VehicleConfiguration.h"
#include "game/vehicles/data/VehicleDefinition.h"
#include "platform/assets/AssetHandle.h"
#include "platform/assets/ObjectTemplate.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Routine.h"

namespace Platform {
class GameObject;
}

namespace Bentfold::Vehicles {
class VehicleController;
}

namespace Bentfold::Gameplay {

class PlayerProfile;

// Where every drivable car comes into being. A car is built under an inactive
// holder, so none of its components (its physics bodies above all) starts before
// tuning and ground placement are done; only then does it leave the holder and
// come alive at its final pose.
class VehicleFactory {
public:
    struct Request {
        const Vehicles::VehicleDefinition* vehicle = nullptr;
        const Vehicles::VehicleConfiguration* configuration = nullptr;
        // The player's record of the car (its tuning); none for cars built without the player's choices.
        const VehicleSave* save = nullptr;
        Platform::Vec3 position;
        Platform::Quat rotation = Platform::Quat::Identity();
    };

    using Done = std::function<void(Vehicles::VehicleController*)>;

    static constexpr const char* HolderName = "VehicleSpawn";

    // Builds the car of _request (a mod car through its run-time source, else its
    // configuration's template), tunes it from the save, sets it on the ground,
    // paints it from _profile (none keeps the template's paint) and hands its
    // controller, or none after a failure (one error line), to _done. The
    // request is copied when the routine starts.
    static Platform::Routine Spawn(Request _request, PlayerProfile* _profile, Done _done);

private:
    // What the routine keeps of its request while it waits.
    struct Job {
        Vehicles::VehicleDefinition vehicle;
        Vehicles::VehicleConfiguration configuration;
        bool hasSave = false;
        VehicleSave save;
        Platform::Vec3 position;
        Platform::Quat rotation;
    };

    static Vehicles::VehicleController* Instantiate(Platform::AssetHandle<Platform::ObjectTemplate> _handle,
                                                    const Job& _job, PlayerProfile* _profile);
    static Vehicles::VehicleController* Finish(Platform::GameObject& _holder, Platform::GameObject& _car,
                                               const Job& _job, PlayerProfile* _profile);
    static Platform::GameObject& CreateHolder();
    static void Fail(const Job& _job, const char* _suffix);
};

} // namespace Bentfold::Gameplay
