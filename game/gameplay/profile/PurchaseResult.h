#pragma once

namespace Bentfold::Gameplay {

// The result of the profile's purchases and tuning choices.
enum class PurchaseResult { Ok = 0, AlreadyOwned = 1, NotEnoughCoins = 2, Invalid = 3 };

} // namespace Bentfold::Gameplay
