#pragma once

#include <cstdint>
#include <string>

namespace Bentfold::Net {

class NetReader;
class NetWriter;

// The car a player brings, with its tuning and paint.
struct CarSpec {
    // Id of the vehicle definition.
    std::string VehicleId;
    // Id of the vehicle configuration; empty = the vehicle's first.
    std::string ConfigId;
    // Chosen wheel-set and engine indices; -1 = stock.
    int8_t WheelSet = -1;
    int8_t Engine = -1;
    // Id of the paint finish; empty = the car's default finish.
    std::string Finish;
    // Colours as 0xRRGGBBFF; 0 = the car's default colour.
    uint32_t Primary = 0;
    uint32_t Secondary = 0;

    // All seven fields equal, strings by ordinal text.
    bool SameAs(const CarSpec& _other) const;

    void Write(NetWriter& _writer) const;
    static CarSpec Read(NetReader& _reader);
};

} // namespace Bentfold::Net
