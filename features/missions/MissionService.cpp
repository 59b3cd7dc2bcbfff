/*
 * Turns game events into mission progress and pays out claims. Handlers added by Hook() feed Add()
 * and Max(), which change today's and the lifetime counters together, and the queries compare
 * those counters with the goals of two fixed lists. Counting and queries reach the state through
 * Access(), which loads it on first use and starts a new day when the date has changed, so even a
 * query can alter it. Progress and earned coins only mark the state dirty, while finished runs,
 * purchases and claims are written at once. Everything is static and unlocked, so calls must come
 * from one thread.
 */
#include "features/missions/MissionService.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "features/missions/DailyDraw.h"
#include "features/missions/MissionFile.h"
#include "features/missions/MissionStrings.h"
#include "features/missions/ui/MissionsUi.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/CoinSource.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/LocalDay.h"
#include "game/core/services/Wallet.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "platform/base/Log.h"
#include "platform/files/Folder.h"
#include "platform/scene/Time.h"

namespace Bentfold::Missions {

// Empty until Access() first needs it, and again after Init().
std::optional<MissionService::Data> MissionService::s_data;
// Not reset by Init(): the handlers stay attached, and adding them twice would count each event
// twice.
bool MissionService::s_hooked = false;
// Set while memory holds changes the file lacks; a failed write leaves it set, so FlushIfDirty()
// tries again.
bool MissionService::s_dirty = false;
Platform::Event<> MissionService::changed;

namespace {

// Icon-font glyphs, UTF-8.
constexpr const char* RoadIcon = "\xEE\x95\x9B";   // U+E55B
constexpr const char* SpeedIcon = "\xEE\xA3\xA5";  // U+E8E5
constexpr const char* JumpIcon = "\xEE\x94\xB9";   // U+E539
constexpr const char* FlagIcon = "\xEE\x85\x93";   // U+E153
constexpr const char* StarIcon = "\xEE\xA0\xB8";   // U+E838
constexpr const char* CoinIcon = "\xEE\x88\xA7";   // U+E227
constexpr const char* PaintIcon = "\xEE\x90\x8A";  // U+E40A
constexpr const char* TuneIcon = "\xEE\xA1\xA9";   // U+E869
constexpr const char* GarageIcon = "\xEE\x94\xB1"; // U+E531

// The ids are stored in the file, and RollDay() finds daily claims by their "d_" start, so a new
// entry needs that prefix. Entries may share a metric, such as 5 km and 15 km, but one day's draw
// may not hold both.
std::vector<MissionDef> MakeDailyPool() {
    return {
        {"d_km5", Metric::DriveKm, 5, 2500, true, RoadIcon},
        {"d_km15", Metric::DriveKm, 15, 4000, true, RoadIcon},
        {"d_speed120", Metric::TopSpeed, 120, 2000, true, SpeedIcon},
        {"d_speed180", Metric::TopSpeed, 180, 3500, true, SpeedIcon},
        {"d_air2", Metric::LongestAir, 2, 2500, true, JumpIcon},
        {"d_air4", Metric::LongestAir, 4, 4000, true, JumpIcon},
        {"d_runs3", Metric::Runs, 3, 2000, true, FlagIcon},
        {"d_wins2", Metric::ScenarioWins, 2, 3500, true, FlagIcon},
        {"d_stars1", Metric::ThreeStars, 1, 3500, true, StarIcon},
        // The id stayed when the goal went from 5000 to 30000.
        {"d_coins5k", Metric::CoinsEarned, 30000, 3000, true, CoinIcon},
        {"d_paint", Metric::Paints, 1, 2000, true, PaintIcon},
        {"d_tune", Metric::Tunes, 1, 2000, true, TuneIcon},
    };
}

// Makes three achievements per table row, with ids of "a_", the metric's name and the tier from 0:
// the DriveKm goals 10, 50 and 200 get "_0", "_1" and "_2". Claims are stored by these ids, so
// renaming a metric or reordering its goals would detach or shift them. Goals must rise within a
// row, since the first unclaimed tier is the one on offer.
std::vector<MissionDef> MakeAchievements() {
    struct Tiers {
        Metric metric;
        const char* icon;
        float goals[3];
        int32_t rewards[3];
    };
    const Tiers table[] = {
        {Metric::DriveKm, RoadIcon, {10, 50, 200}, {2500, 7500, 15000}},
        {Metric::TopSpeed, SpeedIcon, {150, 200, 250}, {2500, 5000, 10000}},
        {Metric::LongestAir, JumpIcon, {3, 6, 10}, {2500, 5000, 10000}},
        {Metric::ScenarioWins, FlagIcon, {5, 20, 35}, {4000, 10000, 15000}},
        {Metric::ThreeStars, StarIcon, {3, 12, 35}, {4000, 10000, 20000}},
        {Metric::Garage, GarageIcon, {3, 8, 15}, {5000, 10000, 20000}},
        {Metric::CoinsEarned, CoinIcon, {100000, 500000, 2500000}, {5000, 20000, 75000}},
        {Metric::Runs, FlagIcon, {10, 50, 200}, {2500, 7500, 15000}},
    };
    std::vector<MissionDef> achievements;
    for (const Tiers& tiers : table) {
        for (int tier = 0; tier < 3; ++tier) {
            achievements.push_back({"a_" + std::string(Metrics::Name(tiers.metric)) + "_" + std::to_string(tier),
                                    tiers.metric, tiers.goals[tier], tiers.rewards[tier], false, tiers.icon});
        }
    }
    return achievements;
}

// Load() assigns the file in the data folder before it fills s_data, and Save() returns while
// s_data is empty, so the initial object is not written through.
MissionFile& File() {
    static MissionFile s_file("");
    return s_file;
}

// The pointer leads into the vector and is good only until an entry is added or removed.
MissionService::Entry* FindEntry(std::vector<MissionService::Entry>& _entries, Metric _metric) {
    const std::string_view name = Metrics::Name(_metric);
    for (MissionService::Entry& entry : _entries) {
        if (entry.key == name) return &entry;
    }
    return nullptr;
}

// A metric that was never counted reads as 0, and no entry is made for it.
float Value(std::vector<MissionService::Entry>& _entries, Metric _metric) {
    const MissionService::Entry* entry = FindEntry(_entries, _metric);
    return entry ? entry->value : 0.0f;
}

// Adds a missing metric at 0. The reference holds until the list next grows.
MissionService::Entry& EntryFor(std::vector<MissionService::Entry>& _entries, Metric _metric) {
    if (MissionService::Entry* entry = FindEntry(_entries, _metric)) return *entry;
    _entries.push_back({std::string(Metrics::Name(_metric)), 0.0f});
    return _entries.back();
}

// Counts stay finite however long the game is played, and whatever the file held.
float Finite(double _value) {
    constexpr double largest = std::numeric_limits<float>::max();
    return float(std::clamp(_value, -largest, largest));
}

// Today's and the lifetime value of the metric alike.
template <typename Rule> void Change(MissionService::Data& _data, Metric _metric, Rule _rule) {
    // The rule runs once per list on that list's own value: a top speed of 150 lifts today's 120
    // to 150 but leaves a lifetime 180 alone.
    for (std::vector<MissionService::Entry>* entries : {&_data.counters, &_data.dayCounters}) {
        MissionService::Entry& entry = EntryFor(*entries, _metric);
        entry.value = _rule(entry.value);
    }
}

// What the file holds beyond the game's own values goes: entries of no metric
// and repeats (the first one counts), claims of missions that do not exist.
void Tidy(MissionService::Data& _data) {
    for (std::vector<MissionService::Entry>* entries : {&_data.counters, &_data.dayCounters}) {
        std::vector<MissionService::Entry> kept;
        for (MissionService::Entry& entry : *entries) {
            const std::optional<Metric> metric = Metrics::FromName(entry.key);
            if (metric && !FindEntry(kept, *metric)) kept.push_back(std::move(entry));
        }
        *entries = std::move(kept);
    }
    std::vector<std::string> claimed;
    for (std::string& id : _data.claimed) {
        // Find() looks only in the fixed lists and does not go through Access(), so tidying cannot
        // start another load.
        if (MissionService::Find(id) && std::find(claimed.begin(), claimed.end(), id) == claimed.end())
            claimed.push_back(std::move(id));
    }
    _data.claimed = std::move(claimed);
}

// Three missions of the pool with three different metrics.
bool IsFullDraw(const std::vector<std::string>& _dailies) {
    // RollDay() draws again whenever this is false, so a fresh draw has to pass it; otherwise each
    // access would clear today's counters.
    if (int(_dailies.size()) != MissionService::DailyCount) return false;
    std::vector<Metric> metrics;
    for (const std::string& id : _dailies) {
        const MissionDef* mission = MissionService::Find(id);
        // An achievement's id, or one that has left the pool, makes the whole draw invalid.
        if (!mission || !mission->daily) return false;
        if (std::find(metrics.begin(), metrics.end(), mission->metric) != metrics.end()) return false;
        metrics.push_back(mission->metric);
    }
    return true;
}

} // namespace

// Built on first call and not changed afterwards, so pointers to its missions stay valid and can
// be kept by callbacks.
const std::vector<MissionDef>& MissionService::dailyPool() {
    static const std::vector<MissionDef> s_dailyPool = MakeDailyPool();
    return s_dailyPool;
}

const std::vector<MissionDef>& MissionService::achievements() {
    static const std::vector<MissionDef> s_achievements = MakeAchievements();
    return s_achievements;
}

const MissionDef* MissionService::Find(const std::string& _id) {
    for (const std::vector<MissionDef>* list : {&dailyPool(), &achievements()}) {
        for (const MissionDef& mission : *list) {
            if (mission.id == _id) return &mission;
        }
    }
    return nullptr;
}

// Counts not yet written are dropped together with the state.
void MissionService::Init() {
    s_data.reset();
    s_dirty = false;
    MissionStrings::Register();
    UI::MissionsUi::Register();
    Hook();
}

// The handlers capture nothing and are not removed again. Those that end in Save() write the file
// at once; those that end in MarkChanged() leave it to a later Save() or FlushIfDirty().
void MissionService::Hook() {
    if (s_hooked) return;
    s_hooked = true;
    GameEvents::runProgress.Add([](float km, float topSpeed, float longestAir) {
        // Distance is summed, so km has to be what was driven since the previous report. Speed and
        // air time keep the highest value, so repeating them does no harm.
        if (km > 0) Add(Metric::DriveKm, km);
        Max(Metric::TopSpeed, topSpeed);
        Max(Metric::LongestAir, longestAir);
        MarkChanged();
    });
    GameEvents::runFinished.Add([](float, float, float, float) {
        Add(Metric::Runs, 1);
        Save();
    });
    GameEvents::scenarioCompleted.Add([](const std::string&, const std::string&, int32_t stars) {
        Add(Metric::ScenarioWins, 1);
        // The ids are ignored: each completion counts, also a repeat of the same stage, and one
        // with 3 stars raises both metrics.
        if (stars > 2) Add(Metric::ThreeStars, 1);
        Save();
    });
    GameEvents::coinsEarned.Add([](int64_t amount) {
        Add(Metric::CoinsEarned, float(amount));
        MarkChanged();
    });
    GameEvents::vehiclePainted.Add([](const std::string&) {
        Add(Metric::Paints, 1);
        Save();
    });
    GameEvents::vehicleTuned.Add([](const std::string&) {
        Add(Metric::Tunes, 1);
        Save();
    });
    GameEvents::vehiclePurchased.Add([](const std::string&) {
        Add(Metric::Purchases, 1);
        Save();
    });
}

// The day is checked on each access, not by a timer, so the first access after midnight makes the
// new draw. That can replace the dailies and claims in place; do not hold iterators into them
// across another call.
MissionService::Data& MissionService::Access() {
    if (!s_data) Load();
    RollDay(*s_data);
    return *s_data;
}

void MissionService::Load() {
    File() = MissionFile(Platform::Folder::Data().File(MissionFile::FileName));
    s_data = File().Load();
    if (s_data) {
        // Done before RollDay() and the queries see the data, which can then rely on one entry per
        // metric and on known ids.
        Tidy(*s_data);
    } else {
        // A fresh state has no dailies, so the RollDay() that follows in Access() makes the first
        // draw.
        s_data = Data{};
    }
}

void MissionService::RollDay(Data& _data) {
    const std::string today = LocalDay::Today();
    // Any other date is another day, also one before the stored one (a clock set
    // back): its draw is the one that date always gets.
    if (_data.day == today && IsFullDraw(_data.dailies)) return;
    // Also reached on the same day when the stored draw is not valid; today's counts and daily
    // claims then start over as well.
    _data.day = today;
    _data.dayCounters.clear();
    // Achievement ids start with "a_", so their claims stay.
    std::erase_if(_data.claimed, [](const std::string& id) { return id.starts_with("d_"); });
    _data.dailies = DailyDraw::Draw(today, dailyPool(), DailyCount);
    // Only marked here: Access() also serves plain queries, which should neither write the file
    // nor raise changed.
    s_dirty = true;
}

void MissionService::Add(Metric _metric, float _value) {
    // One infinite or NaN value would spoil the stored sum for good, so it is ignored.
    if (!std::isfinite(_value)) return;
    // Summed in double so that two large floats cannot overflow first: 3e38 plus 3e38 is 6e38,
    // which Finite() cuts to the largest float, about 3.4e38.
    Change(Access(), _metric, [_value](float stored) { return Finite(double(stored) + double(_value)); });
    s_dirty = true;
}

void MissionService::Max(Metric _metric, float _value) {
    if (!std::isfinite(_value)) return;
    Change(Access(), _metric, [_value](float stored) { return std::max(stored, _value); });
    s_dirty = true;
}

// Raised once after a group of changes, so listeners see a progress report's distance, speed and
// air time together.
void MissionService::MarkChanged() {
    s_dirty = true;
    changed.Raise();
}

std::vector<const MissionDef*> MissionService::dailies() {
    std::vector<const MissionDef*> missions;
    for (const std::string& id : Access().dailies) {
        for (const MissionDef& mission : dailyPool()) {
            if (mission.id == id) missions.push_back(&mission);
        }
    }
    return missions;
}

std::vector<const MissionDef*> MissionService::currentAchievements() {
    std::vector<const MissionDef*> current;
    std::vector<Metric> metrics;
    for (const MissionDef& mission : achievements()) {
        // A metric is handled where it first appears, which gives the result the order of the
        // achievements table.
        if (std::find(metrics.begin(), metrics.end(), mission.metric) != metrics.end()) continue;
        metrics.push_back(mission.metric);
        const MissionDef* shown = nullptr;
        for (const MissionDef& tier : achievements()) {
            if (tier.metric != mission.metric) continue;
            // Moves up with each claimed tier and stops at the first unclaimed one: with 10 km
            // claimed it ends on 50 km. When all are claimed the loop runs out and the last tier
            // stays.
            shown = &tier;
            if (!IsClaimed(tier)) break;
        }
        current.push_back(shown);
    }
    return current;
}

float MissionService::Progress(const MissionDef& _mission) {
    Data& data = Access();
    // The garage counts the stored catalogue's cars the player owns, live (mod cars are not in it);
    // without a player profile, its stored counter as any other metric.
    Gameplay::PlayerProfile* profile = nullptr;
    if (_mission.metric == Metric::Garage && GameServices::TryGet(profile)) {
        int owned = 0;
        for (const Vehicles::VehicleDefinition& vehicle : profile->allVehicles())
            owned += profile->Owns(&vehicle) ? 1 : 0;
        return float(owned);
    }
    // Not capped at the goal: 60 km driven reads as 60 for the 10 km tier too.
    return Value(_mission.daily ? data.dayCounters : data.counters, _mission.metric);
}

bool MissionService::IsDone(const MissionDef& _mission) { return Progress(_mission) >= _mission.goal; }

bool MissionService::IsClaimed(const MissionDef& _mission) {
    const std::vector<std::string>& claimed = Access().claimed;
    return std::find(claimed.begin(), claimed.end(), _mission.id) != claimed.end();
}

bool MissionService::IsCurrentTier(const MissionDef& _mission) {
    // A daily of the pool that today did not draw is not on offer.
    if (_mission.daily) {
        const std::vector<std::string>& today = Access().dailies;
        return std::find(today.begin(), today.end(), _mission.id) != today.end();
    }
    for (const MissionDef& tier : achievements()) {
        // The first unclaimed tier decides alone. With 200 km driven and nothing claimed, the 10
        // km tier is current and the 50 and 200 km tiers have to wait their turn.
        if (tier.metric == _mission.metric && !IsClaimed(tier)) return tier.id == _mission.id;
    }
    // Reached when all tiers of the metric are claimed, or it has none.
    return false;
}

bool MissionService::CanClaim(const MissionDef& _mission) {
    return IsDone(_mission) && !IsClaimed(_mission) && IsCurrentTier(_mission);
}

// Counts the metric's tiers up to the given id, so the 50 km achievement gives 2. Meaningful for
// achievements only: a daily's id matches none of them, and the result is just the metric's number
// of tiers.
int MissionService::Tier(const MissionDef& _mission) {
    int tier = 0;
    for (const MissionDef& mission : achievements()) {
        if (mission.metric != _mission.metric) continue;
        ++tier;
        if (mission.id == _mission.id) return tier;
    }
    return tier;
}

int MissionService::claimable() {
    int count = 0;
    for (const MissionDef* mission : dailies()) count += CanClaim(*mission) ? 1 : 0;
    // At most one tier per metric passes CanClaim(), so 60 km driven with nothing claimed adds 1,
    // not 2.
    for (const MissionDef& mission : achievements()) count += CanClaim(mission) ? 1 : 0;
    return count;
}

bool MissionService::Claim(const MissionDef& _mission, int32_t _times) {
    if (!CanClaim(_mission)) return false;
    // Marked claimed without a wallet, the reward would be lost for good.
    Wallet* wallet = nullptr;
    if (!GameServices::TryGet(wallet)) {
        Platform::Log::Warning("[Missions] No wallet to pay " + _mission.id + " into; it stays unclaimed.");
        return false;
    }
    // Marked before paying, so a listener that claims the same mission again during the payment is
    // refused by CanClaim().
    Access().claimed.push_back(_mission.id);
    // Widened to 64 bits before the product, so a large reward and factor cannot overflow: 75000
    // twice is 150000.
    const int64_t times = _times < 2 ? 1 : _times;
    wallet->Add(int64_t(_mission.reward) * times, _mission.daily ? CoinSource::Daily : CoinSource::Achievement);
    SaveService* save = nullptr;
    if (GameServices::TryGet(save)) save->Write();
    // A failed write is only logged, so the claim still counts as made and true is returned.
    Save();
    return true;
}

std::chrono::seconds MissionService::untilReset() {
    return std::chrono::seconds(Platform::Time::secondsToLocalMidnight());
}

void MissionService::Save() {
    // Nothing has been loaded, so there is nothing to write, and the stored file must not be
    // replaced by an empty state.
    if (!s_data) return;
    try {
        File().Save(*s_data);
        s_dirty = false;
    } catch (const std::exception& e) {
        Platform::Log::Warning(std::string("[Missions] Could not write: ") + e.what());
    }
    // Raised after a failed write too, because the values in memory are still the ones to show.
    changed.Raise();
}

// Writes what MarkChanged() and RollDay() left pending; cheap to call when nothing has changed.
void MissionService::FlushIfDirty() {
    if (s_dirty) Save();
}

} // namespace Bentfold::Missions
