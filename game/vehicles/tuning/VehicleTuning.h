#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/vehicles/tuning/EngineOption.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

namespace Bentfold::Vehicles {

// A car's wheel sets (child objects, one of them active) and engine options, and
// the chosen one of each: the engine's power goes to the controller, its clips to
// the car's engine sounds.
class VehicleTuning : public Platform::Component {
public:
    int wheelSetCount() const { return int(m_wheelSets.size()); }
    int engineCount() const { return int(m_engines.size()); }
    int wheelSet() const { return m_wheelSet; }
    int engine() const { return m_engine; }
    // None outside 0..engineCount-1.
    std::optional<EngineOption> GetEngine(int _index) const;
    // The set's name, or "#<index + 1>" for a set without one.
    std::string GetWheelSetName(int _index) const;

    // Keeps the sets (their names taken from the objects) and the engines; the
    // choices stay as they are and nothing is applied.
    void Setup(std::vector<Platform::Ptr<Platform::GameObject>> _wheelSets, std::vector<EngineOption> _engines,
               int _wheelSet, int _engine);
    // Takes each index that lies within its list (else the stored choice stays),
    // activates the chosen wheel set only and passes the chosen engine on.
    void Apply(int _wheelSet, int _engine);

protected:
    // "m_wheelSets" (object paths), "m_wheelSetNames", "m_engines" ({"displayName", "power",
    // "loop", "start", "stop"}, the clips as built-in resource paths), "m_wheelSet", "m_engine".
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;

private:
    std::vector<Platform::Ptr<Platform::GameObject>> m_wheelSets;
    std::vector<std::string> m_wheelSetNames;
    std::vector<EngineOption> m_engines;
    int m_wheelSet = 0;
    int m_engine = 0;
};

} // namespace Bentfold::Vehicles
