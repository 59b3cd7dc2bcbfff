/*
 * Runs a drive in a network room from spawn to departure. Begin remembers the room code and
 * server, adds the component that carries the car traffic and listens for a lost connection. A
 * loss starts RejoinAfter, which waits and calls Rejoin; OnRejoined or OnRejoinFailed then
 * receives the answer, and GiveUp finishes the session when no try is left. Leave tears everything
 * down once, whether the session reaches Results or End comes first, and m_ending stops late
 * callbacks from rejoining afterwards.
 */
#include "features/multiplayer/mode/OnlineMode.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "features/multiplayer/mode/OnlineNotices.h"
#include "features/multiplayer/runtime/NetCars.h"
#include "features/multiplayer/service/OnlineService.h"
#include "game/core/localization/Loc.h"
#include "game/core/services/GameServices.h"
#include "game/gameplay/content/MapDefinition.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/gameplay/session/GameSession.h"
#include "game/vehicles/data/VehicleDefinition.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Transform.h"

namespace Bentfold::Net {

using Gameplay::GameSession;
using Gameplay::SessionState;
using Platform::Quat;
using Platform::Vec3;

OnlineMode* OnlineMode::s_current = nullptr;

namespace {

// The ray starts 30 m above the slot and ends 50 m below it, so ground is found on either side of
// the spawn height.
constexpr float ProbeUp = 30.0f;
constexpr float ProbeLength = 80.0f;
constexpr float GroundTolerance = 6.0f;
constexpr float StackHeight = 2.5f;

Quat YawOf(Quat _rotation) { return Quat::Euler(0.0f, Platform::EulerAngles(_rotation).y, 0.0f); }

} // namespace

OnlineMode::OnlineMode(const Gameplay::MapDefinition* _map, NetSession* _net) : m_map(_map), m_net(_net) {}

// A waiting RejoinAfter holds its own reference to the flag, so clearing it here keeps the routine
// from touching a destroyed mode.
OnlineMode::~OnlineMode() {
    *m_alive = false;
    if (s_current == this) s_current = nullptr;
}

NetCars* OnlineMode::cars() const { return m_cars.get(); }

const Vehicles::VehicleDefinition* OnlineMode::vehicle() const { return OnlineService::StockSubstitute(); }

const Vehicles::VehicleConfiguration* OnlineMode::configuration() const {
    const Vehicles::VehicleDefinition* car = vehicle();
    if (!car) return nullptr;
    Gameplay::PlayerProfile* profile = nullptr;
    const VehicleSave* save = GameServices::TryGet(profile) ? profile->GetSave(car) : nullptr;
    return car->GetConfiguration(save ? std::string_view(save->configuration) : std::string_view());
}

// The text is rebuilt into one member on each call, so the returned reference changes with the
// next call.
const std::string& OnlineMode::pauseInfo() const {
    NetSession* net = m_net.get();
    if (net && net->state() == NetSession::State::InRoom)
        m_pauseInfo = Loc::Format("net.pause_info", net->roomCode(), static_cast<int>(net->players().size()),
                                  static_cast<int>(net->room().MaxPlayers));
    else
        m_pauseInfo = Loc::Get("net.offline");
    return m_pauseInfo;
}

// The map's spawn values are the fallback; a root object named SpawnPoint overrides them, and the
// last one found wins. Without a network session the car takes slot 0.
bool OnlineMode::GetSpawn(Vec3& _position, Quat& _rotation) {
    Vec3 position{0.0f, 0.0f, 0.0f};
    float yaw = 0.0f;
    if (m_map) {
        position = m_map->spawnPosition;
        yaw = m_map->spawnYaw;
    }
    Quat rotation = Quat::Euler(0.0f, yaw, 0.0f);
    for (Platform::GameObject* root : Platform::Scenes::activeScene().rootObjects()) {
        if (root->name != "SpawnPoint") continue;
        position = root->transform().position();
        rotation = YawOf(root->transform().rotation());
    }
    NetSession* net = m_net.get();
    _rotation = rotation;
    _position = SlotPosition(net ? net->mySlot() : 0, position, rotation);
    return true;
}

// Slot 5 gives column 2 and row 1: 4.5 m to the positive side and 9 m back. The double remainder
// keeps the column within 0 to 2 for a negative slot too.
Vec3 OnlineMode::SlotPosition(int _slot, Vec3 _origin, Quat _rotation) {
    const int column = ((_slot % 3) + 3) % 3;
    const float side = column == 0 ? 0.0f : (column == 1 ? -GridSide : GridSide);
    const float back = -GridBack * static_cast<float>(_slot / 3);
    const Vec3 p = _origin + _rotation * Vec3{side, 0.0f, back};
    bool found = false;
    float ground = 0.0f;
    for (const Platform::RaycastHit& hit :
         Platform::Physics::RaycastAll(p + Vec3{0.0f, ProbeUp, 0.0f}, {0.0f, -1.0f, 0.0f}, ProbeLength)) {
        // Colliders with a rigid body are skipped so that a car already standing on the slot does
        // not count as ground.
        if (!hit.collider || hit.collider->isTrigger() || hit.rigidBody) continue;
        if (std::fabs(hit.point.y - _origin.y) >= GroundTolerance) continue;
        // Of the surfaces near the spawn height the highest wins, whatever order the hits come in.
        if (!found || hit.point.y > ground) ground = hit.point.y;
        found = true;
    }
    if (found) return {p.x, ground, p.z};
    // Slot 0 ends the recursion below: without ground it stays at the spawn point, and an
    // unplaceable slot 4 then stands 10 m above it.
    if (_slot <= 0) return p;
    return SlotPosition(0, _origin, _rotation) + Vec3{0.0f, StackHeight * static_cast<float>(_slot), 0.0f};
}

void OnlineMode::Begin(GameSession& _session) {
    s_current = this;
    m_session = &_session;
    NetSession* net = m_net.get();
    if (net) {
        m_code = net->roomCode();
        m_endpoint = net->server();
    }
    m_cars = &_session.gameObject().AddComponent<NetCars>();
    const bool inRoom = net && net->state() == NetSession::State::InRoom;
    if (inRoom) {
        m_cars->Init(_session, *net);
        m_leftToken = net->left.Add([this] { OnConnectionLost(); });
    }
    m_stateToken = _session.stateChanged.Add([this](SessionState _state) { OnStateChanged(_state); });
    // This comes after the state subscription because giving up may finish the session at once,
    // and Leave hangs on that event.
    if (!inRoom) OnConnectionLost();
}

void OnlineMode::OnConnectionLost() {
    // m_reconnecting holds from the first loss until success or surrender, so repeated losses do
    // not start a second routine.
    if (m_ending || !m_session || m_reconnecting) return;
    if (!m_net.get() || m_code.empty() || m_attempts >= MaxRejoins) {
        GiveUp();
        return;
    }
    m_reconnecting = true;
    OnlineNotices::Notify(Loc::Get("net.reconnecting"));
    m_session->StartRoutine(RejoinAfter(FirstRejoinDelay));
}

Platform::Routine OnlineMode::RejoinAfter(float _seconds) {
    const std::shared_ptr<bool> alive = m_alive;
    co_await Platform::WaitRealtime{_seconds};
    // The shared flag is tested first, since m_ending may be read only while the mode still
    // exists.
    if (*alive && !m_ending) Rejoin();
}

void OnlineMode::Rejoin() {
    NetSession* net = m_net.get();
    if (!net) {
        m_reconnecting = false;
        GiveUp();
        return;
    }
    if (net->state() == NetSession::State::InRoom) {
        OnRejoined();
        return;
    }
    ++m_attempts;
    m_reconnecting = true;
    if (!m_joinedToken) m_joinedToken = net->joined.Add([this] { OnRejoined(); });
    if (!m_failedToken) m_failedToken = net->failed.Add([this] { OnRejoinFailed(); });
    NetCars* cars = m_cars.get();
    const CarSpec car = cars && cars->hasLocal() ? cars->localSpec() : OnlineService::SelectedCar();
    net->JoinRoom(m_endpoint, nullptr, m_code, OnlineService::nickname(), car);
}

void OnlineMode::Unhook() {
    if (NetSession* net = m_net.get()) {
        if (m_joinedToken) net->joined.Remove(m_joinedToken);
        if (m_failedToken) net->failed.Remove(m_failedToken);
    }
    m_joinedToken = 0;
    m_failedToken = 0;
}

void OnlineMode::OnRejoined() {
    Unhook();
    m_reconnecting = false;
    // A later loss gets all three tries again.
    m_attempts = 0;
    if (NetSession* net = m_net.get()) m_code = net->roomCode();
    OnlineNotices::Notify(Loc::Get("net.reconnected"));
}

void OnlineMode::OnRejoinFailed() {
    Unhook();
    if (m_ending || !m_session) return;
    NetSession* net = m_net.get();
    if (net && net->state() == NetSession::State::InRoom) {
        OnRejoined();
        return;
    }
    // The third failed try, a missing session or a not-found error ends the attempts; otherwise
    // the next one follows after 2 s with m_reconnecting still set.
    if (!net || net->lastError() == "net.err.notfound" || m_attempts >= MaxRejoins) {
        m_reconnecting = false;
        GiveUp();
        return;
    }
    m_session->StartRoutine(RejoinAfter(RejoinGap));
}

void OnlineMode::GiveUp() {
    OnlineNotices::Notify(Loc::Get("net.err.lost"));
    if (m_session && (m_session->state() == SessionState::Driving || m_session->state() == SessionState::Paused))
        m_session->Finish();
}

void OnlineMode::OnStateChanged(SessionState _state) {
    if (_state == SessionState::Results) Leave();
}

void OnlineMode::Leave() {
    if (m_ending) return;
    m_ending = true;
    if (NetSession* net = m_net.get()) {
        // The handler goes before net->Leave below, so our own departure is not taken for a lost
        // connection.
        if (m_leftToken) net->left.Remove(m_leftToken);
        m_leftToken = 0;
    }
    Unhook();
    if (NetCars* cars = m_cars.get()) Platform::Object::Destroy(cars);
    m_cars = nullptr;
    if (NetSession* net = m_net.get()) net->Leave();
}

void OnlineMode::End() {
    if (m_session && m_stateToken) m_session->stateChanged.Remove(m_stateToken);
    m_stateToken = 0;
    Leave();
    if (s_current == this) s_current = nullptr;
}

} // namespace Bentfold::Net
