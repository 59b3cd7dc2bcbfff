/*
 * Lets the game's settings code read and change rendering without holding platform objects:
 * pipelines, terrains and volumes appear to it as numbers. An id is given on first sight and kept
 * in a map beside a reference to the object, and setters quietly ignore an id that leads nowhere.
 * One counter, m_lastId, serves the three maps, so an id belongs to one kind of object only.
 * Quality level and frame rate go straight through to the platform.
 */
#include "app/program/RendererGraphicsSettings.h"

#include "platform/render/Bloom.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderPipelineAsset.h"
#include "platform/render/Terrain.h"
#include "platform/render/Volume.h"
#include "platform/render/VolumeProfile.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"

// Passes the platform's scene-loaded event on as the interface's own, without the scene and mode.
// The handler captures this, so the token is kept for the destructor to remove it.
RendererGraphicsSettings::RendererGraphicsSettings() {
    m_sceneLoadedToken =
        Platform::SceneManager::sceneLoaded.Add([this](Platform::Scene, Platform::LoadSceneMode) { m_sceneLoaded.Raise(); });
}

RendererGraphicsSettings::~RendererGraphicsSettings() { Platform::SceneManager::sceneLoaded.Remove(m_sceneLoadedToken); }

int RendererGraphicsSettings::qualityLevelCount() const { return Platform::QualitySettings::count(); }

int RendererGraphicsSettings::qualityLevel() const { return Platform::QualitySettings::GetQualityLevel(); }

void RendererGraphicsSettings::SetQualityLevel(int _level, bool _applyExpensiveChanges) {
    Platform::QualitySettings::SetQualityLevel(_level, _applyExpensiveChanges);
}

// Compares against the pipelines already known and makes a new id only when none matches. Ids
// start at 1, which leaves 0 for no pipeline: if a pipeline is seen first it gets 1, and a terrain
// seen next gets 2. The map holds weak pointers, so it keeps no pipeline alive, and an expired
// entry locks to null and cannot match.
uint64_t RendererGraphicsSettings::PipelineId(const std::shared_ptr<Platform::RenderPipelineAsset>& _pipeline) const {
    if (!_pipeline) return 0;
    for (const auto& [id, known] : m_pipelines) {
        if (known.lock() == _pipeline) return id;
    }
    const uint64_t id = ++m_lastId;
    m_pipelines[id] = _pipeline;
    return id;
}

// Null both for an id never handed out and for a pipeline since freed. The shared pointer returned
// keeps a live one in place while the caller uses it.
std::shared_ptr<Platform::RenderPipelineAsset> RendererGraphicsSettings::FindPipeline(uint64_t _pipeline) const {
    auto it = m_pipelines.find(_pipeline);
    return it == m_pipelines.end() ? nullptr : it->second.lock();
}

uint64_t RendererGraphicsSettings::activePipeline() const {
    return PipelineId(Platform::GraphicsSettings::currentRenderPipeline());
}

bool RendererGraphicsSettings::PipelineExists(uint64_t _pipeline) const { return FindPipeline(_pipeline) != nullptr; }

RendererGraphicsSettings::Pipeline RendererGraphicsSettings::GetPipeline(uint64_t _pipeline) const {
    const std::shared_ptr<Platform::RenderPipelineAsset> pipeline = FindPipeline(_pipeline);
    // A missing pipeline reads as a default Pipeline; PipelineExists tells the difference.
    if (!pipeline) return {};
    return {pipeline->shadowDistance, pipeline->renderScale, pipeline->supportsHDR};
}

void RendererGraphicsSettings::SetPipeline(uint64_t _pipeline, const Pipeline& _values) {
    const std::shared_ptr<Platform::RenderPipelineAsset> pipeline = FindPipeline(_pipeline);
    if (!pipeline) return;
    pipeline->shadowDistance = _values.shadowDistance;
    pipeline->renderScale = _values.renderScale;
    pipeline->supportsHDR = _values.hdr;
}

uint64_t RendererGraphicsSettings::CreateBloomVolume(const std::string& _name, int _priority) {
    Platform::GameObject& object = Platform::GameObject::Create(_name);
    // Without this a scene load could take the volume away and leave its id leading nowhere.
    Platform::Scenes::KeepAcrossLoads(object);
    Platform::Volume& volume = object.AddComponent<Platform::Volume>();
    volume.priority = static_cast<float>(_priority);
    volume.profile = std::make_shared<Platform::VolumeProfile>();
    volume.profile->name = _name;
    // The bloom is there from the start but stays off until SetBloom turns it on.
    volume.profile->AddBloom().active = false;
    const uint64_t id = ++m_lastId;
    m_volumes[id] = Platform::Ptr<Platform::Volume>(&volume);
    return id;
}

void RendererGraphicsSettings::SetBloom(uint64_t _volume, const Bloom& _bloom) {
    auto it = m_volumes.find(_volume);
    if (it == m_volumes.end() || !it->second) return;
    Platform::Bloom& bloom = it->second->profile->AddBloom();
    bloom.active = _bloom.active;
    bloom.intensity = _bloom.intensity;
    bloom.threshold = _bloom.threshold;
    bloom.scatter = _bloom.scatter;
}

// Works like PipelineId but has no id for null, so it is given terrains that exist.
uint64_t RendererGraphicsSettings::TerrainId(Platform::Terrain* _terrain) const {
    for (const auto& [id, known] : m_terrains) {
        if (known.get() == _terrain) return id;
    }
    const uint64_t id = ++m_lastId;
    m_terrains[id] = Platform::Ptr<Platform::Terrain>(_terrain);
    return id;
}

Platform::Terrain* RendererGraphicsSettings::FindTerrain(uint64_t _terrain) const {
    auto it = m_terrains.find(_terrain);
    return it == m_terrains.end() ? nullptr : it->second.get();
}

std::vector<uint64_t> RendererGraphicsSettings::activeTerrains() const {
    std::vector<uint64_t> ids;
    for (Platform::Terrain* terrain : Platform::Terrain::activeTerrains()) ids.push_back(TerrainId(terrain));
    return ids;
}

bool RendererGraphicsSettings::TerrainExists(uint64_t _terrain) const { return FindTerrain(_terrain) != nullptr; }

float RendererGraphicsSettings::TerrainDetailDistance(uint64_t _terrain) const {
    const Platform::Terrain* terrain = FindTerrain(_terrain);
    // 0 also stands for a terrain that is gone; TerrainExists tells the two apart.
    return terrain ? terrain->detailObjectDistance : 0.0f;
}

void RendererGraphicsSettings::SetTerrainDetailDistance(uint64_t _terrain, float _distance) {
    if (Platform::Terrain* terrain = FindTerrain(_terrain)) terrain->detailObjectDistance = _distance;
}

void RendererGraphicsSettings::SetTargetFrameRate(int _framesPerSecond) {
    Platform::Time::setTargetFrameRate(_framesPerSecond);
}
