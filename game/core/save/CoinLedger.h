#pragma once

#include <cstdint>

#include "platform/json/Json.h"

namespace Bentfold {

// The coin totals the wallet checks the balance against.
struct CoinLedger {
    // Given for free (starting coins).
    int64_t granted = 0;
    // Paid for play.
    int64_t earned = 0;
    int64_t spent = 0;
};

BENTFOLD_JSON_RECORD(CoinLedger, granted, earned, spent)

} // namespace Bentfold
