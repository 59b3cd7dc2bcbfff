#pragma once

namespace Bentfold::Vehicles {

// Makes the vehicle components known to scene and template files by their type
// names: "VehicleController", "VehicleDamage", "VehicleTelemetry", "WheelSkid",
// "SkidMarkStrip", "VehicleExhaust", "WaterVolume", "PropSwing", "VehicleAudio",
// "VehicleLights", "SteeringWheelVisual", "VehicleBucket", "VehicleCameraAnchors",
// "VehicleTuning", "VehiclePaint". Each reads its stored settings under the names of
// its fields ("m_drivetrain", "m_steering", "m_isProp", "m_light", "m_speedThreshold",
// "m_exhausts", "m_drag", "m_engineLoop", "m_head", ...), with the defaults for missing
// keys; sounds are named by their built-in resource paths.
class VehicleComponentTypes {
public:
    static void Register();
};

} // namespace Bentfold::Vehicles
