#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/services/IGraphicsSettings.h"
#include "platform/scene/Ptr.h"

namespace Platform {
class RenderPipelineAsset;
class Terrain;
class Volume;
} // namespace Platform

// The settings service's graphics interface over the platform renderer:
// quality levels, the pipeline settings of each level, a bloom volume kept
// across loads, the terrains' grass distance and the frame-rate target.
// Pipelines, terrains and volumes get ids the first time they are named, never reused.
class RendererGraphicsSettings final : public Bentfold::IGraphicsSettings {
public:
    RendererGraphicsSettings();
    ~RendererGraphicsSettings() override;
    RendererGraphicsSettings(const RendererGraphicsSettings&) = delete;
    RendererGraphicsSettings& operator=(const RendererGraphicsSettings&) = delete;

    int qualityLevelCount() const override;
    int qualityLevel() const override;
    void SetQualityLevel(int _level, bool _applyExpensiveChanges) override;
    uint64_t activePipeline() const override;
    bool PipelineExists(uint64_t _pipeline) const override;
    Pipeline GetPipeline(uint64_t _pipeline) const override;
    void SetPipeline(uint64_t _pipeline, const Pipeline& _values) override;
    uint64_t CreateBloomVolume(const std::string& _name, int _priority) override;
    void SetBloom(uint64_t _volume, const Bloom& _bloom) override;
    std::vector<uint64_t> activeTerrains() const override;
    bool TerrainExists(uint64_t _terrain) const override;
    float TerrainDetailDistance(uint64_t _terrain) const override;
    void SetTerrainDetailDistance(uint64_t _terrain, float _distance) override;
    void SetTargetFrameRate(int _framesPerSecond) override;
    Platform::Event<>& sceneLoaded() override { return m_sceneLoaded; }
    Platform::Event<>& quitting() override { return m_quitting; }

    // The program raises it before its quit notice.
    void Quitting() { m_quitting.Raise(); }

private:
    uint64_t PipelineId(const std::shared_ptr<Platform::RenderPipelineAsset>& _pipeline) const;
    std::shared_ptr<Platform::RenderPipelineAsset> FindPipeline(uint64_t _pipeline) const;
    uint64_t TerrainId(Platform::Terrain* _terrain) const;
    Platform::Terrain* FindTerrain(uint64_t _terrain) const;

    mutable uint64_t m_lastId = 0;
    mutable std::map<uint64_t, std::weak_ptr<Platform::RenderPipelineAsset>> m_pipelines;
    mutable std::map<uint64_t, Platform::Ptr<Platform::Terrain>> m_terrains;
    std::map<uint64_t, Platform::Ptr<Platform::Volume>> m_volumes;
    Platform::Event<> m_sceneLoaded;
    Platform::Event<> m_quitting;
    uint64_t m_sceneLoadedToken = 0;
};
