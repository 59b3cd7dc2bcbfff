/*
 * Keeps the exhaust effects playing from Start on and shapes them each frame through their speed
 * and size multipliers, which follow the engine state and throttle read from the controller.
 */
#include "game/vehicles/VehicleExhaust.h"

#include <algorithm>

#include "game/vehicles/VehicleController.h"
#include "platform/base/Log.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"

namespace Bentfold::Vehicles {

void VehicleExhaust::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_exhausts", m_exhausts);
}

void VehicleExhaust::Awake() {
    m_controller = gameObject().GetComponentInParent<VehicleController>(true);
    if (!m_controller) Platform::Log::Warning("[Vehicles] '" + name() + "' has an exhaust without a VehicleController");
}

void VehicleExhaust::Start() {
    for (const Platform::Ptr<Platform::ParticleSystem>& exhaust : m_exhausts)
        if (exhaust) exhaust->Play();
}

void VehicleExhaust::Update() {
    // Without a controller the engine counts as off.
    const bool running = m_controller && m_controller->engineRunning();
    // Reverse throttle counts as zero, so it looks like idling; at 0.5 the multipliers are 2.0 for
    // speed and 0.325 for size.
    const float throttle = running ? std::max(m_controller->throttle(), 0.0f) : 0.0f;
    for (const Platform::Ptr<Platform::ParticleSystem>& exhaust : m_exhausts) {
        if (!exhaust) continue;
        exhaust->startSpeedMultiplier = running ? 1.0f + 2.0f * throttle : 0.0f;
        exhaust->startSizeMultiplier = running ? 0.15f + 0.35f * throttle : 0.0f;
    }
}

} // namespace Bentfold::Vehicles
