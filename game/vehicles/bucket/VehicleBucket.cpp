/*
 * Turns driver input into an angle that is stepped by frame time, held between two limits and
 * written to one part as its turn about local x.
 */
#include "game/vehicles/bucket/VehicleBucket.h"

#include <algorithm>

#include "platform/base/Quat.h"
#include "platform/base/Scalar.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

namespace Bentfold::Vehicles {

void VehicleBucket::Setup(Platform::Transform* _part, float _speed, float _lowerLimit, float _upperLimit,
                          float _angle) {
    m_part = _part;
    m_speed = _speed;
    m_lowerLimit = _lowerLimit;
    m_upperLimit = _upperLimit;
    m_angle = _angle;
}

void VehicleBucket::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_part", m_part);
    _settings.Read("m_speed", m_speed);
    _settings.Read("m_lowerLimit", m_lowerLimit);
    _settings.Read("m_upperLimit", m_upperLimit);
    _settings.Read("m_angle", m_angle);
    _settings.Read("input", input);
}

void VehicleBucket::Update() {
    // With no input nothing is written, so an m_angle given by Setup or the settings first reaches
    // the part when input arrives.
    if (!m_part || Platform::Approximately(input, 0.0f)) return;
    // Positive input lowers the angle: input 1 at speed 10 over 0.1 s takes 0 to -1 degree.
    m_angle -= input * m_speed * Platform::Time::deltaTime();
    // max then min, so limits that cross each other settle on the upper one instead of failing.
    m_angle = std::min(std::max(m_angle, -m_lowerLimit), m_upperLimit);
    // Replaces the part's whole local rotation.
    m_part->localRotation = Platform::Quat::AngleAxis(m_angle, {1.0f, 0.0f, 0.0f});
}

} // namespace Bentfold::Vehicles
