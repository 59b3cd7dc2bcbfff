#pragma once

#include <memory>
#include <string>

#include "features/multiplayer/runtime/NetSession.h"
#include "game/gameplay/session/ISessionMode.h"
#include "game/gameplay/session/SessionState.h"
#include "platform/base/Event.h"
#include "platform/scene/Ptr.h"
#include "platform/scene/Routine.h"

namespace Bentfold::Net {

class NetCars;

// The session mode of an online drive: the room's map, the player's car on a grid of slots
// behind the spawn point, the car traffic handed to NetCars, a rejoin of the same room on the
// same server after a lost connection, and the end of the run when it cannot be restored.
class OnlineMode final : public Gameplay::ISessionMode, public Gameplay::IOnlineSession {
public:
    static constexpr float GridSide = 4.5f;
    static constexpr float GridBack = 9.0f;
    static constexpr int MaxRejoins = 3;
    static constexpr float FirstRejoinDelay = 0.3f;
    static constexpr float RejoinGap = 2.0f;

    // The mode of the running online drive.
    static OnlineMode* current() { return s_current; }

    OnlineMode(const Gameplay::MapDefinition* _map, NetSession* _net);
    ~OnlineMode() override;

    const Gameplay::MapDefinition* map() const override { return m_map; }
    const Vehicles::VehicleDefinition* vehicle() const override;
    const Vehicles::VehicleConfiguration* configuration() const override;
    bool allowProps() const override { return false; }
    bool freeRoamRewards() const override { return true; }
    bool GetSpawn(Platform::Vec3& _position, Platform::Quat& _rotation) override;
    std::unique_ptr<ISessionMode> Retry() override { return nullptr; }
    void Begin(Gameplay::GameSession& _session) override;
    void Tick(float) override {}
    void End() override;
    const std::string& pauseInfo() const override;

    NetSession* net() const { return m_net.get(); }
    NetCars* cars() const;
    bool reconnecting() const { return m_reconnecting; }
    int attempts() const { return m_attempts; }

    // Where a slot's car stands: three columns 4.5 m apart, rows 9 m back from the spawn point's
    // facing, dropped onto static ground near the spawn height; unplaceable slots stack above slot 0.
    static Platform::Vec3 SlotPosition(int _slot, Platform::Vec3 _origin, Platform::Quat _rotation);

private:
    void OnConnectionLost();
    Platform::Routine RejoinAfter(float _seconds);
    void Rejoin();
    void OnRejoined();
    void OnRejoinFailed();
    void Unhook();
    void GiveUp();
    void OnStateChanged(Gameplay::SessionState _state);
    void Leave();

    static OnlineMode* s_current;

    const Gameplay::MapDefinition* m_map = nullptr;
    Platform::Ptr<NetSession> m_net;
    Gameplay::GameSession* m_session = nullptr;
    Platform::Ptr<NetCars> m_cars;
    bool m_ending = false;
    std::string m_code;
    NetSession::Endpoint m_endpoint;
    int m_attempts = 0;
    bool m_reconnecting = false;
    // Shared with the retry routines, which outlive nothing but may wake after the mode is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    mutable std::string m_pauseInfo;
    Platform::Event<>::Token m_leftToken = 0, m_joinedToken = 0, m_failedToken = 0;
    Platform::Event<Gameplay::SessionState>::Token m_stateToken = 0;
};

} // namespace Bentfold::Net
