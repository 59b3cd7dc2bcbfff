#pragma once

#include <cstdint>

namespace Bentfold {

class SaveService;

// The per-day ad rewards kept in the save: the result screens' coin multiplier
// and the garage's coin bonus. The counters start over at local midnight.
class AdRewards {
public:
    static constexpr int32_t GarageBonus = 3000;
    static constexpr int32_t GarageBonusesPerDay = 5;

    // 3 while no multiplier was used today, else 2 (also without a save).
    static int32_t multiplier();
    static void MultiplierUsed();
    static int32_t garageBonusesLeft();
    // Pays the garage bonus through the wallet while some are left today.
    static void GiveGarageBonus();

private:
    // The registered save with its counters rolled to today; null without one.
    static SaveService* Today();
};

} // namespace Bentfold
