/*
 * Acts as an in-memory renderer: setters store the value and add a journal line, and getters
 * answer from the stored maps. Pipelines, bloom volumes and terrains draw their ids from one
 * rising counter, so an id is never 0 and never shared between kinds. Setters given an unknown id
 * change nothing and write nothing, so the journal lists only changes that took hold.
 */
#include "game/core/services/RecordingGraphicsSettings.h"

#include "platform/base/TextFormat.h"
#include "platform/scene/Time.h"

namespace Bentfold {

using Platform::TextFormat;

// The counter starts at 0, so this pipeline gets id 1. AddPipeline does not journal, which leaves
// the journal empty after construction.
RecordingGraphicsSettings::RecordingGraphicsSettings() { defaultPipeline = AddPipeline(Pipeline{50.0f, 1.0f, false}); }

// The level is stored without a range check; activePipeline copes with one that is out of range.
// Setting level 2 with expensive changes journals "quality 2 expensive".
void RecordingGraphicsSettings::SetQualityLevel(int _level, bool _applyExpensiveChanges) {
    m_level = _level;
    Record(TextFormat::Format("quality {0}{1}", _level, _applyExpensiveChanges ? " expensive" : ""));
}

uint64_t RecordingGraphicsSettings::activePipeline() const {
    // The sign is tested before the cast, since a negative level would become a huge index. With
    // levelPipelines {0, 5}, level 0 and level 2 both fall to the default, while level 1 gives 5.
    uint64_t id = m_level >= 0 && size_t(m_level) < levelPipelines.size() ? levelPipelines[size_t(m_level)] : 0;
    if (id == 0) id = defaultPipeline;
    // A level naming a pipeline that is not in the map yields 0, not the default: the fallback
    // above is only for levels with no pipeline set.
    return PipelineExists(id) ? id : 0;
}

RecordingGraphicsSettings::Pipeline RecordingGraphicsSettings::GetPipeline(uint64_t _pipeline) const {
    auto it = pipelines.find(_pipeline);
    // An unknown id reads as a default Pipeline: no shadows, scale 1, no HDR.
    return it == pipelines.end() ? Pipeline{} : it->second;
}

void RecordingGraphicsSettings::SetPipeline(uint64_t _pipeline, const Pipeline& _values) {
    auto it = pipelines.find(_pipeline);
    if (it == pipelines.end()) return;
    it->second = _values;
    Record(TextFormat::Format("pipeline {0} shadows {1} scale {2} hdr {3}", _pipeline, _values.shadowDistance,
                              _values.renderScale, _values.hdr ? "on" : "off"));
}

uint64_t RecordingGraphicsSettings::CreateBloomVolume(const std::string& _name, int _priority) {
    const uint64_t id = ++m_lastId;
    // The bloom starts inactive with zero values until SetBloom is called with the returned id.
    bloomVolumes[id] = BloomVolume{_name, _priority, {}};
    Record(TextFormat::Format("bloom volume {0} \"{1}\" priority {2}", id, _name, _priority));
    return id;
}

void RecordingGraphicsSettings::SetBloom(uint64_t _volume, const Bloom& _bloom) {
    auto it = bloomVolumes.find(_volume);
    if (it == bloomVolumes.end()) return;
    it->second.bloom = _bloom;
    Record(TextFormat::Format("bloom {0} {1} intensity {2} threshold {3} scatter {4}", _volume,
                              _bloom.active ? "active" : "inactive", _bloom.intensity, _bloom.threshold,
                              _bloom.scatter));
}

std::vector<uint64_t> RecordingGraphicsSettings::activeTerrains() const {
    std::vector<uint64_t> active;
    // The map is ordered by id, so terrains come out in the order they were added, which keeps
    // journals repeatable.
    for (const auto& [id, terrain] : terrains) {
        if (terrain.active) active.push_back(id);
    }
    return active;
}

float RecordingGraphicsSettings::TerrainDetailDistance(uint64_t _terrain) const {
    auto it = terrains.find(_terrain);
    return it == terrains.end() ? 0.0f : it->second.detailDistance;
}

void RecordingGraphicsSettings::SetTerrainDetailDistance(uint64_t _terrain, float _distance) {
    auto it = terrains.find(_terrain);
    if (it == terrains.end()) return;
    it->second.detailDistance = _distance;
    Record(TextFormat::Format("terrain {0} grass {1}", _terrain, _distance));
}

void RecordingGraphicsSettings::SetTargetFrameRate(int _framesPerSecond) {
    targetFrameRate = _framesPerSecond;
    // Unlike the other setters, this one also reaches outside the object and changes the real
    // frame pacing.
    Platform::Time::setTargetFrameRate(_framesPerSecond);
    Record(TextFormat::Format("frame rate {0}", _framesPerSecond));
}

uint64_t RecordingGraphicsSettings::AddPipeline(const Pipeline& _values) {
    const uint64_t id = ++m_lastId;
    pipelines[id] = _values;
    return id;
}

// Set-up only: like AddPipeline it leaves the journal alone and does not raise sceneLoaded, so a
// test calls SceneLoaded() itself to have listeners see the terrain.
uint64_t RecordingGraphicsSettings::AddTerrain(float _detailDistance, bool _active) {
    const uint64_t id = ++m_lastId;
    terrains[id] = Terrain{_active, _detailDistance};
    return id;
}

} // namespace Bentfold
