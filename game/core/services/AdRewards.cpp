/*
 * Counts the ad rewards taken per local day in the save. Each public method goes through Today,
 * which zeroes the counters when the day has changed, so none works with yesterday's counts.
 * Without a registered save nothing is counted or paid.
 */
#include "game/core/services/AdRewards.h"

#include <algorithm>
#include <string>

#include "game/core/save/SaveService.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/LocalDay.h"
#include "game/core/services/Wallet.h"

namespace Bentfold {

SaveService* AdRewards::Today() {
    SaveService* save = nullptr;
    if (!GameServices::TryGet(save)) return nullptr;
    AdsSave& ads = save->data().ads;
    const std::string today = LocalDay::Today();
    // Any other day text resets the counters, an earlier date too.
    if (ads.day != today) {
        ads.day = today;
        ads.multiplied = 0;
        ads.bonuses = 0;
        save->MarkDirty();
    }
    return save;
}

int32_t AdRewards::multiplier() {
    SaveService* save = Today();
    return save && save->data().ads.multiplied <= 0 ? 3 : 2;
}

void AdRewards::MultiplierUsed() {
    SaveService* save = Today();
    if (!save) return;
    save->data().ads.multiplied += 1;
    save->MarkDirty();
}

int32_t AdRewards::garageBonusesLeft() {
    SaveService* save = Today();
    // A stored count above the limit gives zero: 5 - 7 is -2, raised to 0.
    return save ? std::max(0, GarageBonusesPerDay - save->data().ads.bonuses) : 0;
}

void AdRewards::GiveGarageBonus() {
    SaveService* save = Today();
    if (!save || save->data().ads.bonuses >= GarageBonusesPerDay) return;
    AdsSave& ads = save->data().ads;
    // With 4 used this is the day's last payment; at 5 the check above returns.
    ads.bonuses += 1;
    save->MarkDirty();
    Wallet* wallet = nullptr;
    if (GameServices::TryGet(wallet)) wallet->Add(GarageBonus, CoinSource::GarageBonus);
    GameEvents::Track("ad_garage_bonus", GameEvents::Params({"coins", GarageBonus, "today", ads.bonuses}));
}

} // namespace Bentfold
