#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/base/Event.h"
#include "platform/base/TextFormat.h"

namespace Bentfold {

// The event hub: game code reports what happens; missions and analytics listen.
class GameEvents {
public:
    // km since the last report, top speed km/h, longest air s.
    static Platform::Event<float, float, float> runProgress;
    // km, top speed km/h, longest air s, damage.
    static Platform::Event<float, float, float, float> runFinished;
    static Platform::Event<const std::string&> vehiclePurchased;
    static Platform::Event<const std::string&> vehiclePainted;
    static Platform::Event<const std::string&> vehicleTuned;
    // category id, stage id, stars.
    static Platform::Event<const std::string&, const std::string&, int32_t> scenarioCompleted;
    // The amount actually paid.
    static Platform::Event<int64_t> coinsEarned;
    // Analytics event name and its JSON parameter text (may be empty).
    static Platform::Event<const std::string&, const std::string&> tracked;

    static void RunProgress(float _km, float _topSpeed, float _longestAir) {
        runProgress.Raise(_km, _topSpeed, _longestAir);
    }
    static void RunFinished(float _km, float _topSpeed, float _longestAir, float _damage) {
        runFinished.Raise(_km, _topSpeed, _longestAir, _damage);
    }
    static void VehiclePurchased(const std::string& _vehicleId) { vehiclePurchased.Raise(_vehicleId); }
    static void VehiclePainted(const std::string& _vehicleId) { vehiclePainted.Raise(_vehicleId); }
    static void VehicleTuned(const std::string& _vehicleId) { vehicleTuned.Raise(_vehicleId); }
    static void ScenarioCompleted(const std::string& _category, const std::string& _stage, int32_t _stars) {
        scenarioCompleted.Raise(_category, _stage, _stars);
    }
    static void CoinsEarned(int64_t _amount) { coinsEarned.Raise(_amount); }
    static void Track(const std::string& _name, const std::string& _json) { tracked.Raise(_name, _json); }

    // The flat JSON object of key, value, key, value...: texts quoted and
    // escaped, singles written "0.##", integers as they are; an odd trailing
    // key is dropped.
    static std::string Params(std::initializer_list<Platform::FormatArg> _pairs);
};

} // namespace Bentfold
