#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/missions/Metric.h"
#include "features/missions/MissionDef.h"
#include "platform/base/Event.h"
#include "platform/json/Json.h"

namespace Bentfold::Missions {

// Daily missions and achievements over play metrics. It counts the metrics from
// the game's events, draws three dailies per local day from a fixed pool, keeps
// three tiers of achievements per metric and pays claims into the wallet. The
// state lives in "missions.json" in the data folder, read on first use.
class MissionService {
public:
    static constexpr int DailyCount = 3;

    // One metric's value.
    struct Entry {
        // The metric's name.
        std::string key;
        float value = 0;
    };

    // The stored state, the record of "missions.json".
    struct Data {
        int32_t version = 1;
        // The local date "yyyyMMdd" of the current daily draw.
        std::string day;
        // Today's dailies, in draw order.
        std::vector<std::string> dailies;
        // Today's metric values.
        std::vector<Entry> dayCounters;
        // Lifetime metric values.
        std::vector<Entry> counters;
        // Claimed missions: today's dailies and all achievements.
        std::vector<std::string> claimed;
    };

    // The start-up hook, run once before the first scene: the texts, and the
    // game's events counted from then on. The file is read again on next use.
    static void Init();

    // Today's dailies in draw order.
    static std::vector<const MissionDef*> dailies();
    // The 24 achievements: three tiers per metric.
    static const std::vector<MissionDef>& achievements();
    // One achievement per metric: the first unclaimed tier, else the last.
    static std::vector<const MissionDef*> currentAchievements();
    // The fixed pool the dailies are drawn from.
    static const std::vector<MissionDef>& dailyPool();
    // The mission of an id; null for none.
    static const MissionDef* Find(const std::string& _id);

    // Today's value of the metric for a daily, the lifetime value for an achievement.
    static float Progress(const MissionDef& _mission);
    static bool IsDone(const MissionDef& _mission);
    static bool IsClaimed(const MissionDef& _mission);
    // A daily when today drew it; an achievement when it is its metric's first unclaimed tier.
    static bool IsCurrentTier(const MissionDef& _mission);
    static bool CanClaim(const MissionDef& _mission);
    // 1-based tier of an achievement within its metric.
    static int Tier(const MissionDef& _mission);
    // How many of today's dailies and of the achievements can be claimed.
    static int claimable();

    // Marks the mission claimed and pays its reward _times times (once below 2)
    // through the wallet, then writes the save and the missions file. False, and
    // nothing changed, when it cannot be claimed or no wallet is there to pay.
    static bool Claim(const MissionDef& _mission, int32_t _times);

    // Time left until the next local midnight, when the dailies change.
    static std::chrono::seconds untilReset();

    static void Save();
    static void FlushIfDirty();

    // Raised when the counters change and after every write.
    static Platform::Event<> changed;

private:
    static Data& Access();
    static void Load();
    static void RollDay(Data& _data);
    static void Add(Metric _metric, float _value);
    static void Max(Metric _metric, float _value);
    static void MarkChanged();
    static void Hook();

    static std::optional<Data> s_data;
    static bool s_hooked;
    static bool s_dirty;
};

BENTFOLD_JSON_RECORD(MissionService::Entry, key, value)
BENTFOLD_JSON_RECORD(MissionService::Data, version, day, dailies, dayCounters, counters, claimed)

} // namespace Bentfold::Missions
