/*
 * Turns a day key into a repeatable choice of missions: Hash reduces the key to a seed, and Draw
 * uses it to pick without replacement, keeping at most one mission per metric.
 */
#include "features/missions/DailyDraw.h"

#include <algorithm>
#include <random>

namespace Bentfold::Missions {

uint32_t DailyDraw::Hash(std::string_view _text) {
    uint32_t hash = 2166136261u;
    for (const char c : _text) {
        hash ^= uint8_t(c);
        hash *= 16777619u;
    }
    return hash;
}

std::vector<std::string> DailyDraw::Draw(std::string_view _day, const std::vector<MissionDef>& _pool, int _count) {
    // The standard fixes mt19937's sequence but not its distributions' arithmetic,
    // so the index is taken from the raw numbers.
    std::mt19937 random(Hash(_day));
    std::vector<const MissionDef*> candidates;
    for (const MissionDef& mission : _pool) candidates.push_back(&mission);
    std::vector<std::string> drawn;
    std::vector<Metric> metrics;
    while (int(drawn.size()) < _count && !candidates.empty()) {
        const size_t index = size_t(random() % candidates.size());
        const MissionDef* candidate = candidates[index];
        // Removed before the metric test, so a rejected candidate cannot come up again and the
        // loop ends even when the pool has fewer metrics than _count.
        candidates.erase(candidates.begin() + std::ptrdiff_t(index));
        if (std::find(metrics.begin(), metrics.end(), candidate->metric) != metrics.end()) continue;
        metrics.push_back(candidate->metric);
        drawn.push_back(candidate->id);
    }
    return drawn;
}

} // namespace Bentfold::Missions
