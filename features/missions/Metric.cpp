/*
 * Converts between metrics and their text names in both directions, with the switch in Name as the
 * single table that FromName searches.
 */
#include "features/missions/Metric.h"

namespace Bentfold::Missions {

std::string_view Metrics::Name(Metric _metric) {
    switch (_metric) {
    case Metric::DriveKm:
        return "DriveKm";
    case Metric::TopSpeed:
        return "TopSpeed";
    case Metric::LongestAir:
        return "LongestAir";
    case Metric::Runs:
        return "Runs";
    case Metric::ScenarioWins:
        return "ScenarioWins";
    case Metric::ThreeStars:
        return "ThreeStars";
    case Metric::CoinsEarned:
        return "CoinsEarned";
    case Metric::Paints:
        return "Paints";
    case Metric::Tunes:
        return "Tunes";
    case Metric::Purchases:
        return "Purchases";
    case Metric::Garage:
        return "Garage";
    }
    // Reached only for a value outside the enumerators, such as a cast integer, and yields an
    // empty view.
    return {};
}

std::optional<Metric> Metrics::FromName(std::string_view _name) {
    for (Metric metric : all) {
        // The comparison is exact, including letter case.
        if (Name(metric) == _name) return metric;
    }
    return std::nullopt;
}

} // namespace Bentfold::Missions
