#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Bentfold::Missions {

// A play measure that missions count. Its name is its key in "missions.json"
// and in the text keys ("ms.m.DriveKm").
enum class Metric : int32_t {
    DriveKm = 0,
    TopSpeed = 1,
    LongestAir = 2,
    Runs = 3,
    ScenarioWins = 4,
    ThreeStars = 5,
    CoinsEarned = 6,
    Paints = 7,
    Tunes = 8,
    Purchases = 9,
    Garage = 10,
};

struct Metrics {
    static constexpr std::array<Metric, 11> all = {
        Metric::DriveKm,      Metric::TopSpeed,   Metric::LongestAir,  Metric::Runs,
        Metric::ScenarioWins, Metric::ThreeStars, Metric::CoinsEarned, Metric::Paints,
        Metric::Tunes,        Metric::Purchases,  Metric::Garage,
    };

    static std::string_view Name(Metric _metric);
    // The metric of a name; nothing for a name that is none of them.
    static std::optional<Metric> FromName(std::string_view _name);
};

} // namespace Bentfold::Missions
