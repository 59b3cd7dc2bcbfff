/*
 * Links the names used in scene and template files to the gameplay component classes by
 * registering each class under a fixed string.
 */
#include "game/gameplay/GameplayComponentTypes.h"

#include "game/gameplay/boot/Bootstrapper.h"
#include "game/gameplay/camera/VehicleCamera.h"
#include "game/gameplay/driver/PlayerDriver.h"
#include "game/gameplay/session/GameSession.h"
#include "game/gameplay/stage/GarageStage.h"
#include "game/gameplay/stage/StageDressing.h"
#include "game/gameplay/world/ColliderVisual.h"
#include "game/gameplay/world/MapAtmosphere.h"
#include "platform/scene/ComponentRegistry.h"

namespace Bentfold::Gameplay {

// Has to run before a scene that uses these components is loaded, the Boot scene included. The
// strings are what the files refer to: when a class is renamed, its string has to stay or the
// files must change with it.
void GameplayComponentTypes::Register() {
    Platform::ComponentRegistry::Register<Bootstrapper>("Bootstrapper");
    Platform::ComponentRegistry::Register<StageDressing>("StageDressing");
    Platform::ComponentRegistry::Register<GameSession>("GameSession");
    Platform::ComponentRegistry::Register<VehicleCamera>("VehicleCamera");
    Platform::ComponentRegistry::Register<PlayerDriver>("PlayerDriver");
    Platform::ComponentRegistry::Register<GarageStage>("GarageStage");
    Platform::ComponentRegistry::Register<ColliderVisual>("ColliderVisual");
    Platform::ComponentRegistry::Register<MapAtmosphere>("MapAtmosphere");
}

} // namespace Bentfold::Gameplay
