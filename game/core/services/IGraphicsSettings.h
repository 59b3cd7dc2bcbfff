#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Event.h"

namespace Bentfold {

// What the game changes of the renderer: the quality level, the render
// pipeline's shadows, render scale and HDR, a bloom volume, the terrains'
// grass distance and the frame-rate target. The platform renderer implements
// it; until it exists a recording stand-in does. Pipelines, terrains and bloom
// volumes are named by ids that are never reused; 0 is none.
class IGraphicsSettings {
public:
    // What GraphicsTweaks changes of one render pipeline settings asset.
    struct Pipeline {
        // Metres; 0 = no shadows.
        float shadowDistance = 0.0f;
        float renderScale = 1.0f;
        bool hdr = false;

        bool operator==(const Pipeline&) const = default;
    };

    struct Bloom {
        bool active = false;
        float intensity = 0.0f;
        float threshold = 0.0f;
        float scatter = 0.0f;

        bool operator==(const Bloom&) const = default;
    };

    virtual ~IGraphicsSettings() = default;

    // The named quality levels.
    virtual int qualityLevelCount() const = 0;
    virtual int qualityLevel() const = 0;
    virtual void SetQualityLevel(int _level, bool _applyExpensiveChanges) = 0;

    // The pipeline settings in use (the current quality level's, else the
    // project default); 0 when there is none with shadow distance, render
    // scale and HDR.
    virtual uint64_t activePipeline() const = 0;
    virtual bool PipelineExists(uint64_t _pipeline) const = 0;
    virtual Pipeline GetPipeline(uint64_t _pipeline) const = 0;
    virtual void SetPipeline(uint64_t _pipeline, const Pipeline& _values) = 0;

    // A hidden global post-processing volume kept across scene loads, with a
    // bloom override in a profile of its own that is never saved.
    virtual uint64_t CreateBloomVolume(const std::string& _name, int _priority) = 0;
    virtual void SetBloom(uint64_t _volume, const Bloom& _bloom) = 0;

    // Terrains of the loaded scenes that are active.
    virtual std::vector<uint64_t> activeTerrains() const = 0;
    virtual bool TerrainExists(uint64_t _terrain) const = 0;
    // The distance up to which detail objects (grass) are drawn, in metres.
    virtual float TerrainDetailDistance(uint64_t _terrain) const = 0;
    virtual void SetTerrainDetailDistance(uint64_t _terrain, float _distance) = 0;

    // Frames per second the app asks for.
    virtual void SetTargetFrameRate(int _framesPerSecond) = 0;

    // Raised after every scene load and once when the app quits.
    virtual Platform::Event<>& sceneLoaded() = 0;
    virtual Platform::Event<>& quitting() = 0;
};

} // namespace Bentfold
