#pragma once

#include <memory>

#include "game/ui/garage/IGarageStage.h"

namespace Bentfold::Gameplay {
class GarageSpot;
}

namespace Bentfold::UI {

// The garage stage over the scene's display spot: shows and repaints the car; the spot's fixed
// camera has no framing, orbit or zoom, so those are kept for the tests and otherwise ignored.
class SpotStage final : public IGarageStage {
public:
    explicit SpotStage(Gameplay::GarageSpot& _spot) : m_spot(_spot) {}

    // The stage of the active scene, none when the scene has no spot.
    static std::unique_ptr<IGarageStage> Find();

    Vehicles::VehicleController* vehicle() const override;
    Platform::Event<Vehicles::VehicleController*>& vehicleShown() override;
    void Show(const Vehicles::VehicleDefinition* _vehicle, const Vehicles::VehicleConfiguration* _configuration,
              const VehicleSave* _save) override;
    void PreviewPaint(const Vehicles::PaintSpec& _paint) override;
    void SetFraming(Platform::Vec2 _shift, float _fill) override {
        shift = _shift;
        fill = _fill;
    }
    void Orbit(float _dx, float _dy) override {
        yaw += _dx;
        pitch -= _dy;
    }
    void Zoom(float _amount) override { zoom -= _amount; }

    Platform::Vec2 shift{0.0f, 0.0f};
    float fill = 1.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float zoom = 1.0f;

private:
    Gameplay::GarageSpot& m_spot;
};

} // namespace Bentfold::UI
