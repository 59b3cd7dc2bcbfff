#pragma once

namespace Bentfold::Vehicles {

// What a water volume tells the objects that enter and leave it.
class IWaterReceiver {
public:
    virtual ~IWaterReceiver() = default;
    virtual void OnWaterEnter() = 0;
    virtual void OnWaterExit() = 0;
};

} // namespace Bentfold::Vehicles
