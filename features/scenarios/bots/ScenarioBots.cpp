/*
 * Fields the bots of a race: it asks the session to make each car, fits a BotDriver to it when it
 * arrives, replaces bots that ask for it and records the finishing order. Both the grid and the
 * re-spawns go through SpawnBot, whose callback adds the bot to m_bots, so a bot is listed only
 * once its car exists. The lists hold Ptr handles, checked before use since a car can be destroyed
 * in the meantime. Bots stand still until Hold(false) is called.
 */
#include "features/scenarios/bots/ScenarioBots.h"

#include <algorithm>
#include <utility>

#include "features/scenarios/path/PathTracker.h"
#include "game/vehicles/VehicleController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

namespace Bentfold::Scenarios {

namespace {

constexpr Platform::Vec3 Up{0.0f, 1.0f, 0.0f};

} // namespace

ScenarioBots::ScenarioBots(const ScenarioStage& _stage, SessionExtras _extras)
    : m_stage(_stage), m_extras(std::move(_extras)) {}

float ScenarioBots::Ground(Platform::Vec3 _p, float _fallback) {
    Platform::RaycastHit hit;
    const Platform::Vec3 origin{_p.x, _p.y + 30.0f, _p.z};
    if (Platform::Physics::Raycast(origin, {0.0f, -1.0f, 0.0f}, hit, 80.0f)) return hit.point.y;
    return _fallback;
}

void ScenarioBots::SpawnBots() {
    if (m_stage.bots <= 0 || m_stage.botVehicle.empty() || m_stage.path.size() < 2) return;
    const Platform::Quat rotation = Platform::Quat::Euler(0.0f, m_stage.startYaw, 0.0f);
    const Platform::Vec3 forward = rotation * Platform::Vec3{0.0f, 0.0f, 1.0f};
    const Platform::Vec3 right = Platform::Cross(Up, forward);
    for (int i = 0; i < m_stage.bots; ++i) {
        // Staggered 4 m apart, right and left of the start line by turns.
        const float side = i % 2 == 0 ? 1.0f : -1.0f;
        const int n = i + 1;
        // The first four bots stand 4, 8, 12 and 16 m behind the start, right, left, right, left.
        const float back = 8.0f * static_cast<float>(n / 2) + 4.0f * static_cast<float>(n % 2);
        const Platform::Vec3 p = m_stage.start + right * (GridSide * side) - forward * back;
        const float y = Ground(p, m_stage.start.y);
        // Each place back costs 4 % of the stage's skill, so the fourth bot drives at 88 % of it.
        // The car starts 0.6 m above the ground, and its lane keeps it on its grid side.
        SpawnBot({p.x, y + 0.6f, p.z}, rotation, 0, 0, m_stage.botSkill * (1.0f - 0.04f * static_cast<float>(i)),
                 GridLane * side, false);
    }
}

void ScenarioBots::SpawnBot(Platform::Vec3 _position, Platform::Quat _rotation, int _index, int _lap, float _skill,
                            float _lane, bool _respawn) {
    if (!m_extras.spawnVehicle) return;
    // The car may arrive after this object is gone, so the callback captures a weak handle and
    // copies instead of this.
    std::weak_ptr<ScenarioBots*> self = m_self;
    auto destroy = m_extras.destroyExtra;
    m_extras.spawnVehicle(m_stage.botVehicle, m_stage.botConfiguration, _position, _rotation,
                          [self, destroy, _index, _lap, _skill, _lane, _respawn](Vehicles::VehicleController* _car) {
                              // A car that could not be made leaves the race a racer short.
                              if (!_car) return;
                              const auto owner = self.lock();
                              if (!owner) {
                                  // No race is left to drive or remove this car, so it is
                                  // destroyed at once.
                                  if (destroy) destroy(_car->gameObject());
                                  return;
                              }
                              ScenarioBots& bots = **owner;
                              _car->controlled = true;
                              BotDriver& bot = _car->gameObject().AddComponent<BotDriver>();
                              bot.Init(bots.m_stage.path, bots.m_stage.loop, _index, _lap);
                              bot.skill = _skill;
                              bot.lane = _lane;
                              // The hold as it stands now, not when the car was asked for, so a
                              // car arriving after the countdown drives off.
                              bot.hold = bots.m_hold;
                              bot.needsRespawn.Add([self](BotDriver& _bot) {
                                  if (const auto alive = self.lock()) (*alive)->OnBotNeedsRespawn(_bot);
                              });
                              bots.m_bots.emplace_back(bot);
                              // The cooldown belongs to the bot that was re-spawned, from when its car is there.
                              if (_respawn)
                                  bots.m_botRespawn.push_back({Platform::Ptr<BotDriver>(bot), Platform::Time::time()});
                          });
}

float ScenarioBots::RespawnMark(const BotDriver& _bot) const {
    for (const Respawn& mark : m_botRespawn) {
        if (mark.bot.get() == &_bot) return mark.time;
    }
    return -1.0f;
}

void ScenarioBots::Forget(const BotDriver& _bot) {
    // Dead handles are swept out along the way; m_finishedBots is left as it is.
    std::erase_if(m_bots, [&](const Platform::Ptr<BotDriver>& _b) { return _b.get() == &_bot || !_b; });
    std::erase_if(m_botRespawn, [&](const Respawn& _r) { return _r.bot.get() == &_bot || !_r.bot; });
}

void ScenarioBots::OnBotNeedsRespawn(BotDriver& _bot) {
    const float mark = RespawnMark(_bot);
    // A bot re-spawned at 10 s is heard again from 14 s; one from the grid has no mark and is
    // heard at once.
    if (mark >= 0.0f && Platform::Time::time() - mark < BotRespawnCooldown) return;
    if (!_bot.tracker || m_stage.path.empty()) return;
    // Skill, lane, index and lap are read before the car is destroyed, because _bot goes with it;
    // the new bot carries on from the same path point and lap.
    const float skill = _bot.skill, lane = _bot.lane;
    const int index = std::clamp(_bot.tracker->index(), 0, static_cast<int>(m_stage.path.size()) - 1);
    const int lap = _bot.tracker->lap();
    Forget(_bot);
    if (m_extras.destroyExtra) m_extras.destroyExtra(_bot.gameObject());
    const Platform::Vec3 heading = PathTracker::Direction(m_stage.path, m_stage.loop, index);
    SpawnBot(m_stage.path[index] + Platform::Vec3{0.0f, 1.2f, 0.0f}, Platform::Quat::LookRotation(heading, Up), index,
             lap, skill, lane, true);
}

void ScenarioBots::UpdateBots() {
    std::erase_if(m_bots, [](const Platform::Ptr<BotDriver>& _b) { return !_b; });
    // A looped race needs at least one lap, as it does of the player.
    const int laps = std::max(1, m_stage.laps);
    for (const Platform::Ptr<BotDriver>& pointer : m_bots) {
        BotDriver* bot = pointer.get();
        if (!bot || bot->finished || !bot->tracker) continue;
        const bool done = m_stage.loop ? bot->tracker->lap() >= laps : bot->tracker->atEnd();
        if (!done) continue;
        // Keeps the bot from entering the finishing list twice and makes its driver brake from its
        // next update. Two bots that finish in the same frame rank in m_bots order.
        bot->finished = true;
        m_finishedBots.emplace_back(*bot);
    }
}

void ScenarioBots::Hold(bool _hold) {
    m_hold = _hold;
    for (const Platform::Ptr<BotDriver>& bot : m_bots) {
        if (bot) bot->hold = _hold;
    }
}

std::vector<BotDriver*> ScenarioBots::bots() const {
    std::vector<BotDriver*> live;
    for (const Platform::Ptr<BotDriver>& bot : m_bots) {
        if (bot) live.push_back(bot.get());
    }
    return live;
}

} // namespace Bentfold::Scenarios
