#pragma once

namespace Bentfold::Gameplay {

// The view VehicleCamera gives of its car (the free view is a switch of its own).
enum class CameraMode : int { Chase = 0, Cockpit = 1 };

} // namespace Bentfold::Gameplay
