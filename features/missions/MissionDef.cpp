/*
 * Builds a mission's title by looking up the text under "ms.m." plus the metric's name and filling
 * in the formatted goal.
 */
#include "features/missions/MissionDef.h"

#include <algorithm>
#include <cmath>

#include "game/core/localization/Loc.h"
#include "platform/base/TextFormat.h"

namespace Bentfold::Missions {

namespace {

std::string GoalText(float _goal) {
    if (_goal >= 1000) {
        // Halves go to the even neighbour (the default rounding mode).
        std::string grouped = Platform::TextFormat::FormatValue(int64_t(std::nearbyint(double(_goal))), "#,0");
        // The format groups with commas, so 30000 comes back as "30,000" and leaves as "30 000".
        std::replace(grouped.begin(), grouped.end(), ',', ' ');
        return grouped;
    }
    return Platform::TextFormat::FormatValue(_goal, "0.#");
}

} // namespace

std::string MissionDef::Title() const {
    return Loc::Format("ms.m." + std::string(Metrics::Name(metric)), GoalText(goal));
}

} // namespace Bentfold::Missions
