#pragma once

#include <cstdint>

namespace Bentfold::Net {

class NetReader;
class NetWriter;

// A car's chassis state as it travels, 61 bytes in field order.
struct CarStateData {
    static constexpr int Size = 61;

    // Server clock in ms when the state was taken; wraps at 2^32.
    uint32_t Stamp = 0;
    // The car's life counter, 1..255: new for every spawn of the player's car.
    uint8_t Life = 0;
    // Chassis position, world, m.
    float Px = 0, Py = 0, Pz = 0;
    // Chassis orientation, world.
    float Qx = 0, Qy = 0, Qz = 0, Qw = 1;
    // Linear velocity, m/s.
    float Vx = 0, Vy = 0, Vz = 0;
    // Angular velocity about the world axes, rad/s.
    float Wx = 0, Wy = 0, Wz = 0;
    // Inputs x 127 (-127..127); Bucket is 0 for a car without a loader bucket.
    int8_t Throttle = 0;
    int8_t Steer = 0;
    int8_t Bucket = 0;
    // CarFlags bits.
    uint8_t Flags = 0;

    void Write(NetWriter& _writer) const;
    static CarStateData Read(NetReader& _reader);
};

} // namespace Bentfold::Net
