#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "RawClient.h"
#include "features/multiplayer/runtime/NetSession.h"
#include "platform/base/Log.h"
#include "platform/scene/HeadlessRunner.h"
#include "tools/relay/RelayServer.h"

namespace SessionTest {

using namespace Bentfold::Net;
using Bentfold::Relay::RelayServer;
using Bentfold::Relay::RelaySettings;
using RelayTest::RawClient;

inline CarSpec Car(const char* _id) {
    CarSpec car;
    car.VehicleId = _id;
    return car;
}

inline RoomSettings Room(uint8_t _maxPlayers = 4, bool _public = true) {
    return RoomSettings{"Dunes", _public, _maxPlayers, "desert"};
}

// The session on a headless frame loop, with relay servers on 127.0.0.1 in this process and
// raw protocol clients as the other players. Every wait is bounded by wall time.
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        session = &NetSession::Ensure();
        session->disconnectTimeoutMs = 600;
    }

    RelayServer& AddServer(RelaySettings _settings = {}) {
        _settings.bindHost = "127.0.0.1";
        _settings.port = 0;
        RelayServer& server = *servers.emplace_back(std::make_unique<RelayServer>(_settings));
        EXPECT_TRUE(server.Start());
        return server;
    }
    static NetSession::Endpoint EndpointOf(const RelayServer& _server) { return {"127.0.0.1", _server.port()}; }

    // A port nothing listens on.
    static int DeadPort() {
        RelayServer probe(RelaySettings{"127.0.0.1", 0});
        probe.Start();
        return probe.port();
    }

    RawClient& Player(RelayServer& _server) {
        RawClient& client = *raws.emplace_back(std::make_unique<RawClient>());
        client.Connect(_server.port());
        EXPECT_TRUE(Run([&] { return client.connected; }));
        client.Hello();
        return client;
    }
    // A raw player that made a room (code from the server's fixed codes).
    RawClient& Host(RelayServer& _server, const std::string& _code, RoomSettings _room = Room()) {
        _server.SetFixedCodes({_code});
        RawClient& client = Player(_server);
        client.Send([&](NetWriter& _w) { NetMessages::CreateRoom(_w, "Host", Car("van"), _room); });
        EXPECT_TRUE(Run([&] { return _server.FindRoom(_code) != nullptr; }));
        return client;
    }

    // Frames, server polls and raw client polls until _done or _seconds of wall time.
    bool Run(const std::function<bool()>& _done, double _seconds = 5.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(_seconds);
        while (std::chrono::steady_clock::now() < end) {
            Step();
            if (_done()) return true;
        }
        return _done();
    }
    void RunFrames(int _frames) {
        for (int i = 0; i < _frames; ++i) Step();
    }
    void Step() {
        for (auto& server : servers) server->Poll(0);
        for (auto& raw : raws) raw->net.Poll();
        runner.RunFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    bool InRoom() { return session->state() == NetSession::State::InRoom; }
    bool Failed() { return !session->lastError().empty(); }

    Platform::LogCapture log;
    // Servers and raw clients outlive the frame loop, which destroys the session first.
    std::vector<std::unique_ptr<RelayServer>> servers;
    std::vector<std::unique_ptr<RawClient>> raws;
    Platform::HeadlessRunner runner;
    NetSession* session = nullptr;
};

} // namespace SessionTest
