/*
 * Keeps the quality levels and the current index in one static object that every method reaches
 * through State(), which builds the three defaults on first use. Both setters keep the index
 * inside the list, or at 0 when it is empty, and renderPipeline relies on that when it indexes
 * without a range check.
 */
#include "platform/render/QualitySettings.h"

#include <algorithm>

namespace Platform {

namespace {

struct Levels {
    std::vector<QualityLevel> levels;
    int current = 0;
};

std::shared_ptr<RenderPipelineAsset> Pipeline(float _shadowDistance, int _shadowResolution, float _renderScale) {
    auto asset = std::make_shared<RenderPipelineAsset>();
    asset->shadowDistance = _shadowDistance;
    asset->shadowResolution = _shadowResolution;
    asset->renderScale = _renderScale;
    return asset;
}

Levels& State() {
    // The final 2 is the index of the current level, "High".
    static Levels state{{{"Low", Pipeline(30.0f, 1024, 0.75f)},
                         {"Medium", Pipeline(50.0f, 2048, 0.9f)},
                         {"High", Pipeline(80.0f, 2048, 1.0f)}},
                        2};
    return state;
}

} // namespace

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> names;
    for (const QualityLevel& level : State().levels) names.push_back(level.name);
    return names;
}

int QualitySettings::count() { return static_cast<int>(State().levels.size()); }

int QualitySettings::GetQualityLevel() { return State().current; }

void QualitySettings::SetQualityLevel(int _level, bool _applyExpensiveChanges) {
    (void)_applyExpensiveChanges;
    if (_level >= 0 && _level < count()) State().current = _level;
}

void QualitySettings::SetLevels(std::vector<QualityLevel> _levels, int _current) {
    Levels& state = State();
    state.levels = std::move(_levels);
    // The new list must be in place before this line, since count() reads it. An empty list is
    // handled apart because clamping between 0 and -1 is undefined.
    state.current = state.levels.empty() ? 0 : std::clamp(_current, 0, count() - 1);
}

std::shared_ptr<RenderPipelineAsset> QualitySettings::renderPipeline() {
    const Levels& state = State();
    return state.levels.empty() ? nullptr : state.levels[state.current].renderPipeline;
}

} // namespace Platform
