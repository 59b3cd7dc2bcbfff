#include "engine/api/KvStartup.h"
#include "features/missions/MissionService.h"
#include "features/multiplayer/service/OnlineService.h"
#include "game/core/sdk/SdkBoot.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "platform/base/Log.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/scene/StartupHooks.h"
#include "runtime/components/KvComponentTypes.h"

// The game program. It runs the start-up hooks where the first scene will load;
// until the game's scenes exist it says what it cannot do.
int main() {
    // Before any other code of the system: the physics core binds the C maths library.
    Lattix::KvStartup::BindMathLibrary();
    // Scene and template files can hold the physics components from the first scene on.
    Platform::StartupHooks::Add(Platform::StartupPhase::Earliest, "PhysicsComponentTypes",
                                Platform::PhysicsComponentTypes::Register);
    Platform::StartupHooks::Add(Platform::StartupPhase::Earliest, "KvComponentTypes", KvComponentTypes::Register);
    Platform::StartupHooks::Add(Platform::StartupPhase::Earliest, "VehicleComponentTypes",
                                Bentfold::Vehicles::VehicleComponentTypes::Register);
    Platform::StartupHooks::Add(Platform::StartupPhase::BeforeFirstScene, "SdkBoot", Bentfold::Sdk::SdkBoot::Start);
    Platform::StartupHooks::Add(Platform::StartupPhase::BeforeFirstScene, "MissionService",
                                Bentfold::Missions::MissionService::Init);
    Platform::StartupHooks::Add(Platform::StartupPhase::BeforeFirstScene, "OnlineService",
                                Bentfold::Net::OnlineService::Init);
    Platform::StartupHooks::RunAll();
    Platform::Log::Info(
        "Bentfold: the platform started; the game's scenes are not built yet, so there is nothing to play.");
    return 0;
}
