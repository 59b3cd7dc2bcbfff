#pragma once

namespace Bentfold::Gameplay {

// Names the gameplay components for scene and template files; a start-up hook.
class GameplayComponentTypes {
public:
    static void Register();
};

} // namespace Bentfold::Gameplay
