#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "features/scenarios/data/LocText.h"
#include "features/scenarios/data/ScenarioHazard.h"
#include "features/scenarios/data/ScenarioProp.h"
#include "features/scenarios/data/ScenarioType.h"
#include "platform/base/Vec3.h"
#include "platform/json/JsonValueTypes.h"

namespace Bentfold::Scenarios {

// One career stage as the catalog holds it. Maps and cars are named by their
// ids in the game content's catalogs ("Polygon", "direda_zizi"), so they resolve
// to the same definitions the rest of the game uses.
struct ScenarioStage {
    // Stable identifier: progress records, analytics, the hazard seed.
    std::string id;
    LocText title;
    // Short description.
    LocText brief;
    ScenarioType type = ScenarioType::CheckpointRun;
    // Id of the map to load.
    std::string map;
    // Id of the car the player drives; empty = the player's own car.
    std::string vehicle;
    // Configuration id of that car; when it names none, its first configuration.
    std::string configuration;
    // Start position, metres.
    Platform::Vec3 start{0.0f, 0.0f, 0.0f};
    // Start heading, degrees.
    float startYaw = 0.0f;
    // The course's points in driving order (bots and gates follow it).
    std::vector<Platform::Vec3> path;
    // Indexes into path where gates stand.
    std::vector<int32_t> checkpoints;
    // Gate radius, metres.
    float checkpointRadius = 10.0f;
    // The course is a closed loop driven in laps.
    bool loop = false;
    // Laps to drive when looped.
    int32_t laps = 1;
    // Seconds allowed.
    float timeLimit = 120.0f;
    // The goal value of the type: a place, a score, a count.
    float target = 0.0f;
    // Thresholds for two and three stars (see LowerIsBetter).
    float star2 = 0.0f;
    float star3 = 0.0f;
    // Hard hits allowed in a delivery; 0 or less = no limit.
    float damageLimit = 0.0f;
    // Centre and radius of the target zone, metres.
    Platform::Vec3 zone{0.0f, 0.0f, 0.0f};
    float zoneRadius = 0.0f;
    // Props placed at the start.
    std::vector<ScenarioProp> props;
    // Hazard emitters.
    std::vector<ScenarioHazard> hazards;
    // Falling below fallY loses the stage.
    bool failOnFall = false;
    float fallY = 0.0f;
    // Bot opponents: how many, their car (id), its configuration, their skill 0..1.
    int32_t bots = 0;
    std::string botVehicle;
    std::string botConfiguration;
    float botSkill = 0.85f;
    // Coins of the first clear.
    int32_t reward = 1000;

    // The result is a time: CheckpointRun and Delivery.
    bool timeIsScore() const { return type == ScenarioType::CheckpointRun || type == ScenarioType::Delivery; }
    // Whether a lower result is the better one: CheckpointRun, Race, Delivery, Bulldozer.
    bool lowerIsBetter() const;
};

BENTFOLD_JSON_RECORD(ScenarioStage, id, title, brief, type, map, vehicle, configuration, start, startYaw, path,
                     checkpoints, checkpointRadius, loop, laps, timeLimit, target, star2, star3, damageLimit, zone,
                     zoneRadius, props, hazards, failOnFall, fallY, bots, botVehicle, botConfiguration, botSkill,
                     reward)

// Lower results are better for the types of the bit set 0x63 (0, 1, 5, 6);
// a number outside the types counts as higher-is-better.
bool LowerIsBetter(ScenarioType _type);

} // namespace Bentfold::Scenarios
