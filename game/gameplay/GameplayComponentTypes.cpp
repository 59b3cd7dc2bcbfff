#include "game/gameplay/GameplayComponentTypes.h"

#include "game/gameplay/boot/Bootstrapper.h"
#include "game/gameplay/stage/GarageSpot.h"
#include "game/gameplay/stage/StageDressing.h"
#include "platform/scene/ComponentRegistry.h"

namespace Bentfold::Gameplay {

void GameplayComponentTypes::Register() {
    Platform::ComponentRegistry::Register<Bootstrapper>("Bootstrapper");
    Platform::ComponentRegistry::Register<StageDressing>("StageDressing");
    Platform::ComponentRegistry::Register<GarageSpot>("GarageSpot");
}

} // namespace Bentfold::Gameplay
