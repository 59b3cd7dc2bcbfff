#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "features/scenarios/data/ScenarioCategory.h"
#include "features/scenarios/data/ScenarioStage.h"
#include "platform/files/OwnedFile.h"
#include "platform/json/Json.h"

namespace Bentfold::Scenarios {

// The player's career results, kept in "scenarios.json" of the data folder:
// best stars, best result and plays per stage, and the categories whose reward
// car was given. Changes stay in memory until Save.
class ScenarioProgress {
public:
    static constexpr const char* FileName = "scenarios.json";
    // A progress file larger than this is no file Save wrote.
    static constexpr std::uintmax_t MaxFileBytes = 4u << 20;
    // Stars a stage can have.
    static constexpr int32_t MaxStars = 3;

    struct StageRecord {
        std::string id;
        // Best stars so far, 0 = not cleared.
        int32_t stars = 0;
        // Best result value (see Record).
        float best = 0.0f;
        // Attempts finished, won or lost.
        int32_t plays = 0;
    };

    struct Data {
        int32_t version = 1;
        std::vector<StageRecord> stages;
        std::vector<std::string> rewardedCategories;
    };

    // The run's progress, read from the data folder on first access.
    static ScenarioProgress& instance();

    // The progress of the file at _path, read now.
    explicit ScenarioProgress(std::string _path);

    // Writes the file: path + ".tmp", renamed over the old file in one step.
    void Save();
    // A new empty progress, saved.
    void Reset();

    // The first record of the stage's id; null when there is none.
    const StageRecord* Get(const ScenarioStage& _stage) const;
    int32_t Stars(const ScenarioStage& _stage) const;
    // The first stage is always open; another once the stage before it has a star.
    bool IsUnlocked(const ScenarioCategory& _category, int32_t _index) const;
    int32_t TotalStars(const ScenarioCategory& _category) const;
    // How many of the category's stages have a star.
    int32_t Completed(const ScenarioCategory& _category) const;
    bool IsComplete(const ScenarioCategory& _category) const;
    bool WasRewarded(const ScenarioCategory& _category) const;
    // Adds the category to the rewarded ones once; no write.
    void MarkRewarded(const ScenarioCategory& _category);
    // Counts a play; a win (stars > 0) keeps the better stars and value. Gives
    // the stars the stage had before. No write.
    int32_t Record(const ScenarioStage& _stage, int32_t _stars, float _value, bool _lowerIsBetter);

    const Data& data() const { return m_data; }
    const std::string& path() const { return m_file.path(); }

private:
    void Load();

    // Kept aside as ".bad" when damaged; ".tmp" read when it is all a crash left.
    Platform::OwnedFile m_file;
    Data m_data;
    // The damaged file that was read; kept aside before anything replaces it.
    std::string m_damaged;
};

BENTFOLD_JSON_RECORD(ScenarioProgress::StageRecord, id, stars, best, plays)
BENTFOLD_JSON_RECORD(ScenarioProgress::Data, version, stages, rewardedCategories)

} // namespace Bentfold::Scenarios
