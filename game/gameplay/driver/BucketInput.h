#pragma once

#include <functional>

namespace Bentfold::Vehicles {
class VehicleController;
}

namespace Bentfold::Gameplay {

// Where the driver's bucket lever goes: the car's tipping part, when it has one. The part's
// component comes with the vehicle parts; until it is known here, whoever knows it installs the
// writer. Without one no car has a bucket.
class BucketInput {
public:
    // Sets the car's bucket input to _value, -1..1; nothing for a car without a bucket.
    using Writer = std::function<void(Vehicles::VehicleController& _car, float _value)>;

    static void Use(Writer _writer) { Slot() = std::move(_writer); }
    static void Write(Vehicles::VehicleController& _car, float _value) {
        if (Slot()) Slot()(_car, _value);
    }

private:
    static Writer& Slot() {
        static Writer s_writer;
        return s_writer;
    }
};

} // namespace Bentfold::Gameplay
