#pragma once

namespace Bentfold::Vehicles {

// Engine state changes and gear shifts, raised by the controller's engineEvent.
enum class EngineEvent : int { Starting = 0, Started = 1, Stopped = 2, Broken = 3, GearShift = 4 };

} // namespace Bentfold::Vehicles
