#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderPipelineAsset.h"

namespace Platform {

// One named quality level and the pipeline settings it draws with (none: the
// project default of GraphicsSettings).
struct QualityLevel {
    std::string name;
    std::shared_ptr<RenderPipelineAsset> renderPipeline;
};

// The named quality levels. Until SetLevels is called there are three, "Low",
// "Medium" and "High", each with pipeline settings of its own, and "High" is current.
class QualitySettings {
public:
    static std::vector<std::string> names();
    static int count();
    static int GetQualityLevel();
    // Out-of-range levels are ignored. Every change takes effect from the next
    // frame, so _applyExpensiveChanges changes nothing here.
    static void SetQualityLevel(int _level, bool _applyExpensiveChanges = true);
    // Replaces the levels (project content); _current is clamped into them.
    static void SetLevels(std::vector<QualityLevel> _levels, int _current);
    // The current level's pipeline settings, or null.
    static std::shared_ptr<RenderPipelineAsset> renderPipeline();
};

} // namespace Platform
