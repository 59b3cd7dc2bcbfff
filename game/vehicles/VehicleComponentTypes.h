#pragma once

namespace Bentfold::Vehicles {

// Makes the vehicle components known to scene and template files by their type
// names: "VehicleController", "VehicleDamage", "VehicleTelemetry", "WheelSkid",
// "SkidMarkStrip", "VehicleExhaust", "WaterVolume", "PropSwing", "VehicleTuning",
// "VehiclePaint". Each reads its stored settings under the names of its fields
// ("m_drivetrain", "m_steering", "m_isProp", "m_light", "m_speedThreshold",
// "m_exhausts", "m_drag", ...), with the defaults for missing keys.
class VehicleComponentTypes {
public:
    static void Register();
};

} // namespace Bentfold::Vehicles
