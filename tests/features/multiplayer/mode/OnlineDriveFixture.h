/*
 * Runs the game in-process against a local relay server, with a scripted client in the room as a
 * second player. A test calls JoinAndDrive, which boots the game, opens the room, lets the client
 * join and waits until the drive is running. After that, Frame moves relay, client and game
 * forward together on one thread, and Until and Frames are loops over it. Messages sent as the
 * other player come out through the Copy of its car in the game, which tests can compare with what
 * they sent.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "GameplayTestSupport.h"
#include "RawClient.h"
#include "features/multiplayer/mode/OnlineMode.h"
#include "features/multiplayer/mode/OnlineNotices.h"
#include "features/multiplayer/runtime/NetCars.h"
#include "features/multiplayer/runtime/NetSession.h"
#include "features/multiplayer/shared/CarFlags.h"
#include "features/multiplayer/service/OnlineService.h"
#include "features/multiplayer/service/OnlineStrings.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/gameplay/session/GameSession.h"
#include "game/vehicles/VehicleController.h"
#include "platform/audio/AudioListener.h"
#include "platform/base/Mat4.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "runtime/components/KvSoftBody.h"
#include "tools/relay/RelayServer.h"

namespace OnlineDriveTest {

using namespace Bentfold;
using namespace Bentfold::Net;
using Bentfold::Gameplay::GameSession;
using Bentfold::Gameplay::SessionState;
using Bentfold::Relay::RelayServer;
using Bentfold::Relay::RelaySettings;
using RelayTest::RawClient;

// Seconds per step, given both to the fixed delta time and to the headless runner so that the two
// agree.
constexpr double Step = 0.01;

inline CarSpec StockCar() {
    CarSpec car;
    car.VehicleId = "direda_zizi";
    car.ConfigId = "hatchback";
    return car;
}

// The game booted headless with a relay server on 127.0.0.1 in this process and a scripted
// raw client as the other player of the room.
class OnlineDrive : public GameplayTest::Fixture {
protected:
    std::unique_ptr<RelayServer> relay;
    std::unique_ptr<RawClient> owner;
    std::unique_ptr<Platform::HeadlessRunner> runner;
    // Stays 0 until JoinAndDrive reads the id out of the relay's RoomJoined reply; Copy looks the
    // car up by it.
    int32_t ownerId = 0;

    void SetUp() override {
        Fixture::SetUp();
        Platform::Time::setFixedDeltaTime(float(Step));
        GameplayTest::RegisterComponentTypes();
        OnlineService::ResetForTests();
        OnlineNotices::ResetForTests();
        OnlineStrings::Register();
        RelaySettings settings;
        settings.bindHost = "127.0.0.1";
        // Port 0 lets the system pick a free port, so the real one has to be asked from
        // relay->port() after Start.
        settings.port = 0;
        relay = std::make_unique<RelayServer>(settings);
        ASSERT_TRUE(relay->Start());
        // Fixes the code of the room the game creates, so that the client can join "ROOM" without
        // being told a code.
        relay->SetFixedCodes({"ROOM"});
    }

    void TearDown() override {
        // The game goes first, while the relay and client it talks to still exist; the static
        // state it leaves behind is reset after that.
        runner.reset();
        owner.reset();
        relay.reset();
        GameSession::pendingMode.reset();
        Platform::Time::setTimeScale(1.0f);
        Platform::AudioListener::setPaused(false);
        OnlineService::ResetForTests();
        Fixture::TearDown();
    }

    void Boot() {
        runner = std::make_unique<Platform::HeadlessRunner>(Step);
        Platform::SceneManager::LoadSceneAsync("Boot");
        ASSERT_TRUE(Until(
            [] {
                return Platform::Scenes::activeScene().name() == "Garage" &&
                       !GameServices::Get<SceneFlow>()->loading();
            },
            30.0));
        NetSession::Ensure().disconnectTimeoutMs = 1500;
    }

    // The game makes room "ROOM", the scripted owner joins it, and the online drive starts.
    void JoinAndDrive() {
        // A failed ASSERT in a helper returns from that helper only, so a failure in Boot does not
        // by itself end this method or the test body.
        Boot();
        ASSERT_TRUE(OnlineService::AddServer("Test", "127.0.0.1:" + std::to_string(relay->port())));
        OnlineService::CreateRoom("Test", "Polygon", 4, true);
        ASSERT_TRUE(Until([] { return NetSession::inRoom(); }));
        owner = std::make_unique<RawClient>();
        owner->Connect(relay->port());
        ASSERT_TRUE(Until([&] { return owner->connected; }));
        owner->Hello();
        owner->Send([](NetWriter& _w) { NetMessages::JoinRoom(_w, "ROOM", "Owner", StockCar()); });
        ASSERT_TRUE(Until([&] { return owner->Count(Msg::RoomJoined) > 0; }));
        NetReader joined = owner->First(Msg::RoomJoined).payload();
        // Read only to move the reader past the string that precedes the id; without it GetInt
        // would start at the wrong bytes.
        joined.GetString(16);
        ownerId = joined.GetInt();
        ASSERT_TRUE(Until([&] { return Net().players().contains(ownerId); }));
        OnlineService::StartDrive();
        // Session() and Cars() dereference their pointers unchecked, so the wait covers both of
        // them and the vehicle as well as the Driving state.
        ASSERT_TRUE(Until([] {
            return GameSession::current() && GameSession::current()->state() == SessionState::Driving &&
                   NetCars::current() && GameSession::current()->vehicle();
        }, 60.0));
    }

    static NetSession& Net() { return *NetSession::instance(); }
    static GameSession& Session() { return *GameSession::current(); }
    static NetCars& Cars() { return *NetCars::current(); }

    // One game frame with the server and the raw client polled.
    void Frame() {
        // The relay is polled only here, so what onFrame sends at the end of one frame is handled
        // by this poll in the next frame at the earliest.
        relay->Poll(0);
        if (owner) owner->net.Poll();
        runner->RunFrame();
        if (onFrame) onFrame();
    }
    // Frames until _done or _seconds of wall time.
    bool Until(const std::function<bool()>& _done, double _seconds = 10.0) {
        // The limit is real time, not game time, so the number of frames run depends on the
        // machine. The condition is tested before each frame and once more at the deadline: with
        // _seconds at 0 no frame runs, but a condition that already holds still gives true.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(_seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (_done()) return true;
            Frame();
        }
        return _done();
    }
    void Frames(int _count) {
        for (int i = 0; i < _count; ++i) Frame();
    }

    // What the scripted owner does after every frame.
    std::function<void()> onFrame;

    void SendState(const CarStateData& _state) {
        // Unreliable delivery may drop a message, so a test should keep sending states, for
        // instance from onFrame, rather than rely on a single one.
        owner->Send([&](NetWriter& _w) { NetMessages::CarState(_w, _state); }, NetConst::ChState,
                    Platform::NetDelivery::Unreliable);
    }
    void SendDamage(uint8_t _life, uint8_t _kind, uint8_t _body, const std::vector<DamageCodec::Item>& _items) {
        owner->Send(
            [&](NetWriter& _w) {
                NetMessages::CarShape(_w, _life, _kind, _body, _items, 0, static_cast<int>(_items.size()));
            },
            NetConst::ChShape);
    }
    void SendJointBroken(uint8_t _life, uint16_t _joint) {
        owner->Send([&](NetWriter& _w) { NetMessages::CarEvent(_w, _life, CarEventKind::JointBroken, _joint); },
                    NetConst::ChShape);
    }

    // A state of the owner's car standing or rolling at _position along +z, stamped now.
    CarStateData StateAt(Platform::Vec3 _position, float _speed = 0.0f, uint8_t _life = 1) const {
        // Speed goes into Vz alone and does not move the position. For a rolling car the caller
        // advances _position.z too: at speed 10, by 0.1 for each 0.01 s.
        CarStateData s;
        s.Stamp = relay->serverMs();
        s.Life = _life;
        s.Px = _position.x;
        s.Py = _position.y;
        s.Pz = _position.z;
        s.Vz = _speed;
        s.Flags = CarFlags::Engine;
        return s;
    }

    // The chassis of the owner's copy once it is ready.
    KvSoftBody* Copy() const {
        // Stays null when TryGetCopy fails, so callers can wait with Until for a non-null result.
        KvSoftBody* chassis = nullptr;
        return NetCars::current() && NetCars::current()->TryGetCopy(ownerId, chassis) ? chassis : nullptr;
    }
    static Platform::Vec3 PositionOf(const KvSoftBody& _body) {
        // The fourth column of the pose holds the translation.
        const Platform::Mat4 pose = _body.currentTransform();
        return {pose.c3.x, pose.c3.y, pose.c3.z};
    }

    // The height the game's own car rests at, for the owner's states.
    float RestHeight() const { return PositionOf(*Session().vehicle()->frame()).y; }
};

} // namespace OnlineDriveTest
