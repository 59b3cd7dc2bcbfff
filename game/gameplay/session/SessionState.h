#pragma once

namespace Bentfold::Gameplay {

// Where a drive is: loading its map and car, driving, paused, or showing its result.
enum class SessionState { Loading = 0, Driving = 1, Paused = 2, Results = 3 };

} // namespace Bentfold::Gameplay
