#pragma once

namespace Lattix {

// The constants of the soft bodies' gas model.
struct KvGas {
    // Density of dry air at 0 degrees C and 100 kPa (IUPAC standard
    // temperature and pressure), kg/m^3: the ambient gas the enclosed one
    // streams against.
    static constexpr float AirDensity = 1.2754f;
    // One standard atmosphere, Pa: the ambient pressure a new world starts with.
    static constexpr float StandardPressure = 101325.0f;
    // The smallest enclosed volume the state divides by, m^3, so a body pressed
    // flat or turned inside out keeps a finite pressure.
    static constexpr float MinVolume = 1e-4f;
};

} // namespace Lattix
