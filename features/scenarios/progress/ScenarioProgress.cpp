/*
 * Keeps the career results in memory and moves them to and from one JSON file. Construction loads
 * the file, the queries search the loaded records by stage id, and Record and MarkRewarded change
 * only the memory, so a caller must follow them with Save for the change to last. Unlocking,
 * totals and completion are not stored: they are worked out from the stars on request. Errors
 * while reading or writing are logged and leave a usable object.
 */
#include "features/scenarios/progress/ScenarioProgress.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/files/Folder.h"

namespace Bentfold::Scenarios {

namespace {

// Values no save could have written are brought into their ranges.
void Sanitize(ScenarioProgress::Data& _data) {
    for (ScenarioProgress::StageRecord& record : _data.stages) {
        // For example 7 stars become 3 and -1 becomes 0, so a category total cannot pass MaxStars
        // for each stage.
        record.stars = std::clamp(record.stars, 0, ScenarioProgress::MaxStars);
        record.plays = std::max(record.plays, 0);
    }
}

} // namespace

ScenarioProgress& ScenarioProgress::instance() {
    // Read again when the data folder moved (tests give each run its own).
    static std::unique_ptr<ScenarioProgress> s_instance;
    const std::string path = Platform::Folder::Data().File(FileName);
    // A changed path destroys the old object: a reference kept from an earlier call dangles, and
    // its unsaved changes are gone.
    if (!s_instance || s_instance->path() != path) s_instance = std::make_unique<ScenarioProgress>(path);
    return *s_instance;
}

ScenarioProgress::ScenarioProgress(std::string _path) : m_file(std::move(_path), "[Scenarios]", MaxFileBytes) {
    Load();
}

void ScenarioProgress::Load() {
    m_data = Data{};
    try {
        std::optional<std::string> text = m_file.Read();
        // A missing file is no error: the progress stays empty and nothing is marked damaged.
        if (!text) return;
        std::optional<Data> data = Platform::Json::Read<Data>(*text, FileName);
        // Throwing sends text that does not parse to the same handler as a failed read, which
        // starts empty and marks the file damaged.
        if (!data) throw std::runtime_error(m_file.source() + " is not a progress record");
        Sanitize(*data);
        m_data = std::move(*data);
    } catch (const std::exception& e) {
        Platform::Log::Warning(std::string("[Scenarios] Could not read progress: ") + e.what());
        m_data = Data{};
        m_file.MarkDamaged();
    }
}

void ScenarioProgress::Save() {
    try {
        m_file.Replace(Platform::Json::Write(m_data));
    } catch (const std::exception& e) {
        // The results stay in memory, so a later Save can still write them.
        Platform::Log::Warning(std::string("[Scenarios] Could not write progress: ") + e.what());
    }
}

void ScenarioProgress::Reset() {
    m_data = Data{};
    Save();
}

const ScenarioProgress::StageRecord* ScenarioProgress::Get(const ScenarioStage& _stage) const {
    for (const StageRecord& record : m_data.stages) {
        if (record.id == _stage.id) return &record;
    }
    return nullptr;
}

int32_t ScenarioProgress::Stars(const ScenarioStage& _stage) const {
    const StageRecord* record = Get(_stage);
    return record ? record->stars : 0;
}

bool ScenarioProgress::IsUnlocked(const ScenarioCategory& _category, int32_t _index) const {
    if (_index == 0) return true;
    if (_index < 0 || size_t(_index) > _category.stages.size()) return false;
    return Stars(_category.stages[size_t(_index) - 1]) > 0;
}

int32_t ScenarioProgress::TotalStars(const ScenarioCategory& _category) const {
    int32_t total = 0;
    for (const ScenarioStage& stage : _category.stages) total += Stars(stage);
    return total;
}

int32_t ScenarioProgress::Completed(const ScenarioCategory& _category) const {
    int32_t completed = 0;
    for (const ScenarioStage& stage : _category.stages) {
        if (Stars(stage) > 0) ++completed;
    }
    return completed;
}

bool ScenarioProgress::IsComplete(const ScenarioCategory& _category) const {
    // A category without stages counts as complete, since 0 equals 0.
    return size_t(Completed(_category)) == _category.stages.size();
}

bool ScenarioProgress::WasRewarded(const ScenarioCategory& _category) const {
    const std::vector<std::string>& rewarded = m_data.rewardedCategories;
    return std::find(rewarded.begin(), rewarded.end(), _category.id) != rewarded.end();
}

void ScenarioProgress::MarkRewarded(const ScenarioCategory& _category) {
    if (!WasRewarded(_category)) m_data.rewardedCategories.push_back(_category.id);
}

int32_t ScenarioProgress::Record(const ScenarioStage& _stage, int32_t _stars, float _value, bool _lowerIsBetter) {
    StageRecord* record = const_cast<StageRecord*>(Get(_stage));
    if (!record) {
        const float extreme = std::numeric_limits<float>::max();
        // Starts best at the worst possible value so the first win replaces it: 83.4 beats the
        // largest float when lower is better. Adding a record can move the others, so pointers
        // from earlier Get calls may become invalid.
        m_data.stages.push_back(StageRecord{_stage.id, 0, _lowerIsBetter ? extreme : -extreme, 0});
        record = &m_data.stages.back();
    }
    const int32_t previous = record->stars;
    if (record->plays < std::numeric_limits<int32_t>::max()) ++record->plays;
    if (_stars > 0) {
        // With 2 stars held, a win with 1 keeps 2 and a win with 5 is cut to 3. Stars and best are
        // compared separately, so they can come from different plays.
        record->stars = std::max(previous, std::min(_stars, MaxStars));
        if (_lowerIsBetter ? _value < record->best : _value > record->best) record->best = _value;
    }
    return previous;
}

} // namespace Bentfold::Scenarios
