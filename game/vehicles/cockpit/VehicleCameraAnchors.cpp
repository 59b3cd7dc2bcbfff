/*
 * Stores the attachment points that cameras read from a car, filled by Setup or by the settings.
 */
#include "game/vehicles/cockpit/VehicleCameraAnchors.h"

#include "platform/scene/SettingsReader.h"
#include "platform/scene/Transform.h"

namespace Bentfold::Vehicles {

// Chosen anew on each call, so a pivot set later takes effect at once and callers have no null to
// handle.
Platform::Transform& VehicleCameraAnchors::chasePivot() const { return m_chasePivot ? *m_chasePivot : transform(); }

void VehicleCameraAnchors::Setup(Platform::Transform* _chasePivot, float _chaseDistance,
                                 Platform::Transform* _cockpit) {
    m_chasePivot = _chasePivot;
    m_chaseDistance = _chaseDistance;
    m_cockpit = _cockpit;
}

void VehicleCameraAnchors::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_chasePivot", m_chasePivot);
    _settings.Read("m_chaseDistance", m_chaseDistance);
    _settings.Read("m_cockpit", m_cockpit);
}

} // namespace Bentfold::Vehicles
