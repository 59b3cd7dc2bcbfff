#pragma once

#include <functional>

namespace Bentfold::Vehicles {
class VehicleController;
}

namespace Bentfold::Gameplay {

// Where the driver's bucket lever goes: the car's VehicleBucket, when it has one. Use installs
// another writer (tests).
class BucketInput {
public:
    // Sets the car's bucket input to _value, -1..1; nothing for a car without a bucket.
    using Writer = std::function<void(Vehicles::VehicleController& _car, float _value)>;

    static void Use(Writer _writer) { Slot() = std::move(_writer); }
    static void Write(Vehicles::VehicleController& _car, float _value);

private:
    static Writer& Slot() {
        static Writer s_writer;
        return s_writer;
    }
};

} // namespace Bentfold::Gameplay
