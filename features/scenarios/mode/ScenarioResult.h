#pragma once

#include <string>

namespace Bentfold::Vehicles {
struct VehicleDefinition;
}

namespace Bentfold::Scenarios {

struct ScenarioStage;

// The outcome of one stage run, as the result panel reads it.
struct ScenarioResult {
    bool won = false;
    // Stars of this run and those the stage had before it (0 on a loss).
    int stars = 0;
    int previousStars = 0;
    // Coins the wallet paid for this run (0 on a loss).
    int coins = 0;
    // The run's winning value; on a loss the seconds elapsed.
    float value = 0.0f;
    // The stage's best value after this run (0 on a loss).
    float best = 0.0f;
    bool newBest = false;
    // Text key of the fail reason; empty on a win.
    std::string failKey;
    // The category's reward car when this run granted it.
    const Vehicles::VehicleDefinition* vehicleReward = nullptr;
    // The stage after this one in its category; none for the last and on a loss.
    const ScenarioStage* next = nullptr;
};

} // namespace Bentfold::Scenarios
