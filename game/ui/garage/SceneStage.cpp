/*
 * Forwards the garage screens' stage calls unchanged to one scene component, which holds the car
 * and raises the shown event; the adapter keeps only a reference, so it must not be used after
 * that component is destroyed.
 */
#include "game/ui/garage/SceneStage.h"

#include "game/gameplay/stage/GarageStage.h"
#include "platform/scene/Scenes.h"

namespace Bentfold::UI {

std::unique_ptr<IGarageStage> SceneStage::Find() {
    const auto stages = Platform::Scenes::FindObjectsOfType<Gameplay::GarageStage>();
    if (stages.empty()) return nullptr;
    // When the scene holds several, the first one returned is used and the rest are ignored.
    return std::make_unique<SceneStage>(*stages[0]);
}

Vehicles::VehicleController* SceneStage::vehicle() const { return m_stage.vehicle(); }

Platform::Event<Vehicles::VehicleController*>& SceneStage::vehicleShown() { return m_stage.vehicleShown; }

void SceneStage::Show(const Vehicles::VehicleDefinition* _vehicle, const Vehicles::VehicleConfiguration* _configuration,
                      const VehicleSave* _save) {
    m_stage.Show(_vehicle, _configuration, _save);
}

void SceneStage::PreviewPaint(const Vehicles::PaintSpec& _paint) { m_stage.PreviewPaint(_paint); }

void SceneStage::SetFraming(Platform::Vec2 _shift, float _fill) { m_stage.SetFraming(_shift, _fill); }

void SceneStage::Orbit(float _dx, float _dy) { m_stage.Orbit(_dx, _dy); }

void SceneStage::Zoom(float _amount) { m_stage.Zoom(_amount); }

} // namespace Bentfold::UI
