/*
 * Keeps a car's wheel sets and engine options and puts one choice of each into effect.
 * ReadSettings or Setup fills the lists, Awake applies the stored choices, and later calls to
 * Apply change them. Wheel sets are switched by activating objects, while an engine is passed on
 * to the controller and the sound component on the same object, if they are there. The names run
 * parallel to the wheel sets, index by index.
 */
#include "game/vehicles/tuning/VehicleTuning.h"

#include "game/vehicles/IEngineSounds.h"
#include "game/vehicles/VehicleController.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioResources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"

namespace Bentfold::Vehicles {

namespace {

bool InRange(int _index, size_t _count) { return _index >= 0 && size_t(_index) < _count; }

// A clip named by its built-in resource path ("Audio/Engines/V8/Loop"); none for an empty path,
// and none with a warning for one that names no sound file.
std::shared_ptr<Platform::AudioClip> Clip(const Platform::SettingsReader& _settings, const std::string& _path) {
    if (_path.empty()) return nullptr;
    std::shared_ptr<Platform::AudioClip> clip = Platform::AudioResources::Load(_path);
    if (!clip) _settings.Warn("m_engines", "names no sound \"" + _path + "\"");
    return clip;
}

// An engine as the settings hold it, with clips as paths; ReadSettings turns each into an
// EngineOption with loaded clips.
struct StoredEngine {
    std::string displayName;
    float power = 0.0f;
    std::string loop, start, stop;
};

BENTFOLD_JSON_RECORD(StoredEngine, displayName, power, loop, start, stop)

} // namespace

std::optional<EngineOption> VehicleTuning::GetEngine(int _index) const {
    if (!InRange(_index, m_engines.size())) return std::nullopt;
    // A copy, so it stays usable after the engine list is replaced.
    return m_engines[size_t(_index)];
}

std::string VehicleTuning::GetWheelSetName(int _index) const {
    if (InRange(_index, m_wheelSetNames.size()) && !m_wheelSetNames[size_t(_index)].empty())
        return m_wheelSetNames[size_t(_index)];
    // Counts from one, so index 2 gives "#3". An index outside the list gets a number too.
    return "#" + std::to_string(_index + 1);
}

void VehicleTuning::Setup(std::vector<Platform::Ptr<Platform::GameObject>> _wheelSets,
                          std::vector<EngineOption> _engines, int _wheelSet, int _engine) {
    (void)_wheelSet;
    (void)_engine;
    m_wheelSets = std::move(_wheelSets);
    m_wheelSetNames.clear();
    for (const Platform::Ptr<Platform::GameObject>& set : m_wheelSets) {
        // A missing object still adds an empty name, which keeps both lists the same length.
        m_wheelSetNames.push_back(set ? set->name : std::string());
    }
    m_engines = std::move(_engines);
}

void VehicleTuning::Apply(int _wheelSet, int _engine) {
    if (InRange(_wheelSet, m_wheelSets.size())) m_wheelSet = _wheelSet;
    if (InRange(_engine, m_engines.size())) m_engine = _engine;

    for (size_t i = 0; i < m_wheelSets.size(); ++i) {
        // Sets whose object is gone are skipped. A stored choice outside the list matches no set,
        // so all of them go inactive.
        if (Platform::GameObject* set = m_wheelSets[i].get()) set->SetActive(int(i) == m_wheelSet);
    }

    // The stored choice can still be out of range here, with an empty engine list or an index read
    // from the settings.
    if (!InRange(m_engine, m_engines.size())) return;
    const EngineOption& option = m_engines[size_t(m_engine)];
    if (auto* controller = gameObject().GetComponent<VehicleController>()) controller->SetEnginePower(option.power);
    if (auto* sounds = gameObject().GetComponent<IEngineSounds>())
        sounds->SetEngineClips(option.loop, option.start, option.stop);
}

void VehicleTuning::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_wheelSets", m_wheelSets);
    _settings.Read("m_wheelSetNames", m_wheelSetNames);
    // Pads missing names with empty ones, which GetWheelSetName shows as numbers, and cuts surplus
    // names.
    m_wheelSetNames.resize(m_wheelSets.size());
    std::vector<StoredEngine> engines;
    // The present engines are replaced only when the read succeeds.
    if (_settings.Read("m_engines", engines)) {
        m_engines.clear();
        for (const StoredEngine& stored : engines) {
            m_engines.push_back({stored.displayName, stored.power, Clip(_settings, stored.loop),
                                 Clip(_settings, stored.start), Clip(_settings, stored.stop)});
        }
    }
    _settings.Read("m_wheelSet", m_wheelSet);
    _settings.Read("m_engine", m_engine);
}

void VehicleTuning::Awake() { Apply(m_wheelSet, m_engine); }

} // namespace Bentfold::Vehicles
