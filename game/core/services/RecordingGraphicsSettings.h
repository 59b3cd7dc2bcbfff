#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/core/services/IGraphicsSettings.h"

namespace Bentfold {

// The renderer's settings kept in memory, every change written to a journal:
// the stand-in until the platform renderer implements IGraphicsSettings, and
// what tests look at. It starts with the quality levels Low, Medium and High
// and one project-default pipeline (shadows to 50 m, full render scale, no HDR).
class RecordingGraphicsSettings final : public IGraphicsSettings {
public:
    struct Terrain {
        bool active = true;
        float detailDistance = 0.0f;
    };

    struct BloomVolume {
        std::string name;
        int priority = 0;
        Bloom bloom;
    };

    RecordingGraphicsSettings();

    int qualityLevelCount() const override { return int(levels.size()); }
    int qualityLevel() const override { return m_level; }
    void SetQualityLevel(int _level, bool _applyExpensiveChanges) override;
    uint64_t activePipeline() const override;
    bool PipelineExists(uint64_t _pipeline) const override { return pipelines.count(_pipeline) != 0; }
    Pipeline GetPipeline(uint64_t _pipeline) const override;
    void SetPipeline(uint64_t _pipeline, const Pipeline& _values) override;
    uint64_t CreateBloomVolume(const std::string& _name, int _priority) override;
    void SetBloom(uint64_t _volume, const Bloom& _bloom) override;
    std::vector<uint64_t> activeTerrains() const override;
    bool TerrainExists(uint64_t _terrain) const override { return terrains.count(_terrain) != 0; }
    float TerrainDetailDistance(uint64_t _terrain) const override;
    void SetTerrainDetailDistance(uint64_t _terrain, float _distance) override;
    // Recorded, and passed on to the platform's frame pacing.
    void SetTargetFrameRate(int _framesPerSecond) override;
    Platform::Event<>& sceneLoaded() override { return m_sceneLoaded; }
    Platform::Event<>& quitting() override { return m_quitting; }

    // Test and tool set-up.
    uint64_t AddPipeline(const Pipeline& _values);
    uint64_t AddTerrain(float _detailDistance, bool _active = true);
    void SceneLoaded() { m_sceneLoaded.Raise(); }
    void Quit() { m_quitting.Raise(); }

    // The names of the quality levels.
    std::vector<std::string> levels{"Low", "Medium", "High"};
    // The pipeline of each quality level by index (0 or missing: none).
    std::vector<uint64_t> levelPipelines;
    uint64_t defaultPipeline = 0;
    std::map<uint64_t, Pipeline> pipelines;
    std::map<uint64_t, Terrain> terrains;
    std::map<uint64_t, BloomVolume> bloomVolumes;
    int targetFrameRate = -1;
    // One line per change, in order; points at ownJournal unless a test shares one.
    std::vector<std::string> ownJournal;
    std::vector<std::string>* journal = &ownJournal;

private:
    void Record(std::string _line) { journal->push_back(std::move(_line)); }

    int m_level = 0;
    uint64_t m_lastId = 0;
    Platform::Event<> m_sceneLoaded;
    Platform::Event<> m_quitting;
};

} // namespace Bentfold
