#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GarageRig.h"
#include "RawClient.h"
#include "features/multiplayer/runtime/NetSession.h"
#include "features/multiplayer/service/OnlineService.h"
#include "features/multiplayer/shared/NetMessages.h"
#include "features/multiplayer/ui/OnlineScreen.h"
#include "features/multiplayer/ui/OnlineTab.h"
#include "game/core/localization/Loc.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "tools/relay/RelayServer.h"

namespace OnlineUiTest {

using Bentfold::Net::CarSpec;
using Bentfold::Net::NetMessages;
using Bentfold::Net::NetSession;
using Bentfold::Net::NetWriter;
using Bentfold::Net::OnlineService;
using Bentfold::Net::RoomSettings;
using Bentfold::Net::UI::OnlineScreen;
using Bentfold::Relay::RelayServer;
using Bentfold::Relay::RelaySettings;
using Platform::Ui::Element;
using RelayTest::RawClient;
using Page = OnlineScreen::Page;

inline CarSpec StockCar() {
    CarSpec car;
    car.VehicleId = "direda_zizi";
    car.ConfigId = "hatchback";
    return car;
}

// The garage booted in the program with the online tile shown, relay servers on 127.0.0.1 in
// this process and raw protocol clients as the other players; pointers and typing go to the
// program's panel.
class Rig : public GarageTest::Rig {
protected:
    std::vector<std::unique_ptr<RelayServer>> relays;
    std::vector<std::unique_ptr<RawClient>> raws;

    void SetUp() override {
        GarageTest::Rig::SetUp();
        OnlineService::ResetForTests();
        Bentfold::Net::UI::OnlineTab::SetEnabledForTests(true);
    }
    void TearDown() override {
        GarageTest::Rig::TearDown();
        raws.clear();
        relays.clear();
        OnlineService::ResetForTests();
        Bentfold::Net::UI::OnlineTab::SetEnabledForTests(std::nullopt);
        Bentfold::Loc::SetLanguage(Bentfold::Language::English);
    }

    RelayServer& AddRelay(RelaySettings _settings = {}) {
        _settings.bindHost = "127.0.0.1";
        _settings.port = 0;
        RelayServer& relay = *relays.emplace_back(std::make_unique<RelayServer>(_settings));
        EXPECT_TRUE(relay.Start());
        return relay;
    }
    static std::string AddressOf(const RelayServer& _relay) { return "127.0.0.1:" + std::to_string(_relay.port()); }
    // A port nothing listens on.
    static int DeadPort() {
        RelayServer probe(RelaySettings{"127.0.0.1", 0});
        probe.Start();
        return probe.port();
    }
    // The garage with _relay as the selected server.
    void StartWith(const RelayServer* _relay, int _width = 1280, int _height = 720) {
        Start(_width, _height);
        if (_relay) {
            ASSERT_TRUE(OnlineService::AddServer("Test", AddressOf(*_relay)));
        }
    }
    // Failures come sooner (yet not so soon that a loaded machine's slow frames lose a live
    // server); too short for a drive, whose loading stops the polls for a while.
    static void GiveUpQuickly() { NetSession::Ensure().disconnectTimeoutMs = 4000; }

    RawClient& Player(RelayServer& _relay, uint16_t _version = Bentfold::Net::NetConst::MultiplayerVersion) {
        RawClient& client = *raws.emplace_back(std::make_unique<RawClient>());
        client.Connect(_relay.port());
        EXPECT_TRUE(Until([&] { return client.connected; }));
        client.Hello(_version);
        return client;
    }
    RawClient& Host(RelayServer& _relay, const std::string& _code, RoomSettings _room,
                    uint16_t _version = Bentfold::Net::NetConst::MultiplayerVersion) {
        _relay.SetFixedCodes({_code});
        RawClient& client = Player(_relay, _version);
        client.Send([&](NetWriter& _w) { NetMessages::CreateRoom(_w, "Hoster", StockCar(), _room); });
        EXPECT_TRUE(Until([&] { return _relay.FindRoom(_code) != nullptr; }));
        return client;
    }
    RawClient& Joiner(RelayServer& _relay, const std::string& _code) {
        RawClient& client = Player(_relay);
        client.Send([&](NetWriter& _w) { NetMessages::JoinRoom(_w, _code, "Joiner", StockCar()); });
        return client;
    }

    // One frame with the servers and the raw clients polled.
    void Step() {
        for (auto& relay : relays) relay->Poll(0);
        for (auto& raw : raws) raw->net.Poll();
        program->RunFrame();
    }
    bool Until(const std::function<bool()>& _done, double _seconds = 10.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(_seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (_done()) return true;
            Step();
        }
        return _done();
    }
    // Frames for at least _ms of real time, which the UI's timers run on.
    void Pass(int _ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(_ms);
        do {
            Step();
        } while (std::chrono::steady_clock::now() < end);
    }

    // Opens the online screen with the garage's tile.
    OnlineScreen& OpenScreen() {
        Element* tile = Find(*screen()->root(), "nav-tile--net-tab");
        EXPECT_NE(tile, nullptr);
        if (tile) Tap(*tile);
        Pass(300);
        EXPECT_NE(OnlineScreen::current(), nullptr);
        return *OnlineScreen::current();
    }
    static OnlineScreen& Screen() { return *OnlineScreen::current(); }
    static Element& Layer() { return Screen().layer(); }
    static Element& Content() { return Screen().content(); }

    // The navigation item of a page, by its label's text.
    static Element* NavItem(const std::string& _key) {
        for (Element* item : Layer().Query("net-nav__item")) {
            if (TextOf(item->Q("net-nav__label")) == Bentfold::Loc::Get(_key)) return item;
        }
        return nullptr;
    }
    void ShowPage(const std::string& _key) {
        Element* item = NavItem(_key);
        ASSERT_NE(item, nullptr) << _key;
        Tap(*item);
        Frames(2);
    }
    // The button under _under whose label reads the key's text now.
    static Platform::Ui::Button* ButtonOf(Element& _under, const std::string& _key) {
        const std::string text = Bentfold::Loc::Get(_key);
        for (Element* label : _under.Query("btn__label")) {
            if (TextOf(label) == text) return dynamic_cast<Platform::Ui::Button*>(label->parent());
        }
        return nullptr;
    }
    void Press(Element& _under, const std::string& _key) {
        Platform::Ui::Button* button = ButtonOf(_under, _key);
        ASSERT_NE(button, nullptr) << _key;
        Tap(*button);
    }
    // Focuses the field with a tap, clears it with backspaces and types _text.
    void Type(Platform::Ui::TextField& _field, const std::string& _text, bool _clear = true) {
        Tap(_field);
        if (_clear) {
            for (int i = 0; i < 80; ++i) panel().KeyDown(Platform::Ui::Key::Backspace);
        }
        panel().TextInput(_text);
        Frames(1);
    }
    static std::vector<Platform::Ui::TextField*> Fields(Element& _under) {
        std::vector<Platform::Ui::TextField*> fields;
        for (Element* e : _under.Query("net-field")) fields.push_back(static_cast<Platform::Ui::TextField*>(e));
        return fields;
    }
    static bool InRoom() { return NetSession::inRoom(); }
    bool Overlay() { return Shown(Screen().connecting()); }
};

} // namespace OnlineUiTest
