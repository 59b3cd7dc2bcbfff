#include "game/gameplay/GameplayComponentTypes.h"

#include "game/gameplay/boot/Bootstrapper.h"
#include "platform/scene/ComponentRegistry.h"

namespace Bentfold::Gameplay {

void GameplayComponentTypes::Register() { Platform::ComponentRegistry::Register<Bootstrapper>("Bootstrapper"); }

} // namespace Bentfold::Gameplay
