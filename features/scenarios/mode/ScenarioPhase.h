#pragma once

namespace Bentfold::Scenarios {

// Where a stage run is: cars held, rules running, and the two final outcomes.
enum class ScenarioPhase : int { Countdown = 0, Running = 1, Won = 2, Lost = 3 };

} // namespace Bentfold::Scenarios
