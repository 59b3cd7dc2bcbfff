#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

namespace Platform {
class ParticleSystem;
}

namespace Bentfold::Vehicles {

class VehicleController;

// Scales the car's exhaust effects with the throttle of its VehicleController
// (on this object or above it): faster, larger puffs under throttle, none
// while the engine is off.
class VehicleExhaust final : public Platform::Component {
public:
    const std::vector<Platform::Ptr<Platform::ParticleSystem>>& exhausts() const { return m_exhausts; }
    void setExhausts(std::vector<Platform::Ptr<Platform::ParticleSystem>> _exhausts) {
        m_exhausts = std::move(_exhausts);
    }

protected:
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    std::vector<Platform::Ptr<Platform::ParticleSystem>> m_exhausts;
    Platform::Ptr<VehicleController> m_controller;
};

} // namespace Bentfold::Vehicles
