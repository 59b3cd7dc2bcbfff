#pragma once

#include <memory>
#include <vector>

#include "features/scenarios/bots/BotDriver.h"
#include "features/scenarios/data/ScenarioStage.h"
#include "features/scenarios/session/SessionExtras.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Ptr.h"

namespace Bentfold::Scenarios {

// The bots of a race stage: the starting grid, the spawn of each bot car, the
// re-spawn of a stuck one and the order in which they finish. The scenario mode
// owns one for its stage (which must outlive it) and drives it from its Begin,
// Tick and countdown.
class ScenarioBots {
public:
    // Seconds after a re-spawn in which the bot's requests are ignored.
    static constexpr float BotRespawnCooldown = 4.0f;
    // Grid: metres out from the start line and from one row to the next, the lane offset.
    static constexpr float GridSide = 3.6f;
    static constexpr float GridLane = 2.6f;

    ScenarioBots(const ScenarioStage& _stage, SessionExtras _extras);
    ScenarioBots(const ScenarioBots&) = delete;
    ScenarioBots& operator=(const ScenarioBots&) = delete;

    // The grid: nothing unless the stage has bots, a bot car and a path of 2 points or more.
    void SpawnBots();
    // Marks the bots that completed the race, in order (each frame while the mode runs).
    void UpdateBots();
    // Holds every bot still (the countdown), and the bots that arrive from now on.
    void Hold(bool _hold);

    // The height of the ground under _p (a ray from 30 m above, 80 m down,
    // through triggers), else _fallback.
    static float Ground(Platform::Vec3 _p, float _fallback);

    // The live bots, in spawn order (a re-spawned bot goes last).
    std::vector<BotDriver*> bots() const;
    // The bots that finished, first first.
    const std::vector<Platform::Ptr<BotDriver>>& finishedBots() const { return m_finishedBots; }
    int finishedCount() const { return static_cast<int>(m_finishedBots.size()); }
    // Engine time of the bot's last re-spawn; negative without one.
    float RespawnMark(const BotDriver& _bot) const;

private:
    struct Respawn {
        Platform::Ptr<BotDriver> bot;
        float time = 0.0f;
    };

    void SpawnBot(Platform::Vec3 _position, Platform::Quat _rotation, int _index, int _lap, float _skill, float _lane,
                  bool _respawn);
    void OnBotNeedsRespawn(BotDriver& _bot);
    void Forget(const BotDriver& _bot);

    const ScenarioStage& m_stage;
    SessionExtras m_extras;
    std::vector<Platform::Ptr<BotDriver>> m_bots;
    std::vector<Respawn> m_botRespawn;
    std::vector<Platform::Ptr<BotDriver>> m_finishedBots;
    // The race starts in its countdown.
    bool m_hold = true;
    // Cars and requests that arrive after this is gone find it expired.
    std::shared_ptr<ScenarioBots*> m_self = std::make_shared<ScenarioBots*>(this);
};

} // namespace Bentfold::Scenarios
