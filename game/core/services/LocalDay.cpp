/*
 * Formats the platform clock's local date with zero padding, so 7 March 2024 gives "20240307" and
 * keys sort by date as plain text.
 */
#include "game/core/services/LocalDay.h"

#include <cstdio>

#include "platform/scene/Time.h"

namespace Bentfold {

std::string LocalDay::Today() {
    const Platform::LocalDateTime now = Platform::Time::localNow();
    char key[16];
    std::snprintf(key, sizeof key, "%04d%02d%02d", now.year % 10000, now.month % 100, now.day % 100);
    return key;
}

} // namespace Bentfold
