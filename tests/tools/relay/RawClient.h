#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "features/multiplayer/shared/NetConst.h"
#include "features/multiplayer/shared/NetMessages.h"
#include "features/multiplayer/shared/NetReader.h"
#include "features/multiplayer/shared/NetWriter.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetClientListener.h"
#include "tools/relay/RelayServer.h"

namespace RelayTest {

using namespace Bentfold::Net;
using Platform::DisconnectReason;
using Platform::NetDelivery;

struct Message {
    std::vector<uint8_t> bytes;
    int channel;
    NetDelivery delivery;
    uint8_t code() const { return bytes.empty() ? 0 : bytes[0]; }
    NetReader payload() const { return NetReader(std::span<const uint8_t>(bytes).subspan(1)); }
};

// A protocol client without the session: it sends what a test writes and keeps what comes.
class RawClient final : public Platform::NetClientListener {
public:
    Platform::NetClient net{*this};
    bool connected = false;
    std::optional<DisconnectReason> disconnected;
    std::vector<uint8_t> extra;
    std::vector<Message> inbox;
    NetWriter writer;

    void Connect(int _port, const std::string& _key = NetConst::ConnectionKey) {
        net.Connect("127.0.0.1", _port, _key);
    }
    // Writes one message with _write and sends it.
    void Send(const std::function<void(NetWriter&)>& _write, int _channel = NetConst::ChControl,
              NetDelivery _delivery = NetDelivery::ReliableOrdered) {
        writer.Reset();
        _write(writer);
        net.Send(writer.bytes(), _channel, _delivery);
    }
    void Hello(uint16_t _version = NetConst::MultiplayerVersion) {
        Send([&](NetWriter& _w) { NetMessages::Hello(_w, _version); });
    }
    // The messages of _code received so far.
    std::vector<Message> Of(Msg _code) const {
        std::vector<Message> found;
        for (const Message& m : inbox) {
            if (m.code() == static_cast<uint8_t>(_code)) found.push_back(m);
        }
        return found;
    }
    // The first and the last message of _code; the one test that asks must know there is one.
    const Message& First(Msg _code) const {
        for (const Message& m : inbox) {
            if (m.code() == static_cast<uint8_t>(_code)) return m;
        }
        throw std::runtime_error("no " + MsgName(static_cast<uint8_t>(_code)) + " received");
    }
    const Message& Last(Msg _code) const {
        for (auto m = inbox.rbegin(); m != inbox.rend(); ++m) {
            if (m->code() == static_cast<uint8_t>(_code)) return *m;
        }
        throw std::runtime_error("no " + MsgName(static_cast<uint8_t>(_code)) + " received");
    }
    int Count(Msg _code) const { return static_cast<int>(Of(_code).size()); }

    void OnPeerConnected() override { connected = true; }
    void OnPeerDisconnected(DisconnectReason _reason, std::span<const uint8_t> _extra) override {
        connected = false;
        disconnected = _reason;
        extra.assign(_extra.begin(), _extra.end());
    }
    void OnNetworkError(std::string_view) override {}
    void OnNetworkReceive(std::span<const uint8_t> _m, int _channel, NetDelivery _delivery) override {
        inbox.push_back({{_m.begin(), _m.end()}, _channel, _delivery});
    }
};

// Polls the server and the clients until _done or about _seconds of wall time.
inline bool PumpUntil(Bentfold::Relay::RelayServer& _server, std::vector<RawClient*> _clients,
                      const std::function<bool()>& _done, double _seconds = 5.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(_seconds);
    while (std::chrono::steady_clock::now() < end) {
        _server.Poll(1);
        for (RawClient* client : _clients) client->net.Poll();
        if (_done()) return true;
    }
    return _done();
}

// Polls for about _seconds regardless, for checks that something does not arrive.
inline void PumpFor(Bentfold::Relay::RelayServer& _server, std::vector<RawClient*> _clients, double _seconds) {
    PumpUntil(
        _server, std::move(_clients), [] { return false; }, _seconds);
}

} // namespace RelayTest
