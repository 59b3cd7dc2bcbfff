#pragma once

#include <memory>

#include "game/ui/garage/IGarageStage.h"

namespace Bentfold::Gameplay {
class GarageStage;
}

namespace Bentfold::UI {

// The garage screens' view of the scene's stage component.
class SceneStage final : public IGarageStage {
public:
    explicit SceneStage(Gameplay::GarageStage& _stage) : m_stage(_stage) {}

    // The stage of the active scene, none when the scene has none.
    static std::unique_ptr<IGarageStage> Find();

    Gameplay::GarageStage& component() const { return m_stage; }

    Vehicles::VehicleController* vehicle() const override;
    Platform::Event<Vehicles::VehicleController*>& vehicleShown() override;
    void Show(const Vehicles::VehicleDefinition* _vehicle, const Vehicles::VehicleConfiguration* _configuration,
              const VehicleSave* _save) override;
    void PreviewPaint(const Vehicles::PaintSpec& _paint) override;
    void SetFraming(Platform::Vec2 _shift, float _fill) override;
    void Orbit(float _dx, float _dy) override;
    void Zoom(float _amount) override;

private:
    Gameplay::GarageStage& m_stage;
};

} // namespace Bentfold::UI
