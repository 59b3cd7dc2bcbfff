/*
 * Adapts a display spot in the scene to the garage stage interface: showing a car goes straight to
 * the spot, while a paint preview is put directly on the paint component of the car standing
 * there.
 */
#include "game/ui/garage/SpotStage.h"

#include "game/gameplay/stage/GarageSpot.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/paint/VehiclePaint.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scenes.h"

namespace Bentfold::UI {

std::unique_ptr<IGarageStage> SpotStage::Find() {
    const auto spots = Platform::Scenes::FindObjectsOfType<Gameplay::GarageSpot>();
    if (spots.empty()) return nullptr;
    return std::make_unique<SpotStage>(*spots[0]);
}

Vehicles::VehicleController* SpotStage::vehicle() const { return m_spot.vehicle(); }

Platform::Event<Vehicles::VehicleController*>& SpotStage::vehicleShown() { return m_spot.vehicleShown; }

void SpotStage::Show(const Vehicles::VehicleDefinition* _vehicle, const Vehicles::VehicleConfiguration* _configuration,
                     const VehicleSave* _save) {
    m_spot.Show(_vehicle, _configuration, _save);
}

// Nothing is remembered here, so the caller has to repeat the preview after another car is shown.
// An empty spot or a car without the paint component is skipped.
void SpotStage::PreviewPaint(const Vehicles::PaintSpec& _paint) {
    Vehicles::VehicleController* car = m_spot.vehicle();
    if (!car) return;
    if (auto* paint = car->gameObject().GetComponent<Vehicles::VehiclePaint>()) paint->Apply(_paint);
}

} // namespace Bentfold::UI
