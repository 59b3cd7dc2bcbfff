#include "game/gameplay/GameplayComponentTypes.h"

#include "game/gameplay/boot/Bootstrapper.h"
#include "game/gameplay/stage/StageDressing.h"
#include "game/gameplay/world/ColliderVisual.h"
#include "game/gameplay/world/MapAtmosphere.h"
#include "game/vehicles/paint/VehiclePaint.h"
#include "platform/scene/ComponentRegistry.h"

namespace Bentfold::Gameplay {

void GameplayComponentTypes::Register() {
    Platform::ComponentRegistry::Register<Bootstrapper>("Bootstrapper");
    Platform::ComponentRegistry::Register<StageDressing>("StageDressing");
    Platform::ComponentRegistry::Register<ColliderVisual>("ColliderVisual");
    Platform::ComponentRegistry::Register<MapAtmosphere>("MapAtmosphere");
    // Car templates name it; registering it again where the vehicle types are named replaces this.
    Platform::ComponentRegistry::Register<Vehicles::VehiclePaint>("VehiclePaint");
}

} // namespace Bentfold::Gameplay
