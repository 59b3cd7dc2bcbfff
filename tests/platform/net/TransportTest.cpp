/*
 * The tests run a real NetServer and NetClient against each other on the loopback address within
 * one thread. Nothing moves unless both ends are polled: PumpUntil polls until a condition holds
 * or time runs out, and the listeners record what happened for the checks. The server's listener
 * decides on each request by its key and echoes messages, so a message that returns has crossed
 * the connection both ways. The tests cover accepting and refusing, channels and deliveries, the
 * reasons for a disconnect, calls from inside handlers, and limits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/NetClient.h"
#include "platform/net/NetClientListener.h"
#include "platform/net/NetServer.h"
#include "platform/net/NetServerListener.h"

using namespace Platform;

namespace {

// Holds its own copy of the bytes, as the span handed to the listener does not own them.
struct Received {
    std::vector<uint8_t> bytes;
    int channel;
    NetDelivery delivery;
};

// connected counts up over several connections, while disconnected keeps the last reason until a
// test resets it.
class ClientLog final : public NetClientListener {
public:
    int connected = 0;
    std::optional<DisconnectReason> disconnected;
    std::vector<uint8_t> extra;
    std::vector<Received> received;
    std::function<void()> onConnected;

    void OnPeerConnected() override {
        // Counted before the hook runs, so the count is right even when the hook stops the client.
        ++connected;
        if (onConnected) onConnected();
    }
    void OnPeerDisconnected(DisconnectReason _reason, std::span<const uint8_t> _extra) override {
        disconnected = _reason;
        extra.assign(_extra.begin(), _extra.end());
    }
    void OnNetworkError(std::string_view) override {}
    void OnNetworkReceive(std::span<const uint8_t> _m, int _channel, NetDelivery _delivery) override {
        received.push_back({{_m.begin(), _m.end()}, _channel, _delivery});
    }
};

// Accepts the key "good key" and echoes every message back on its channel and delivery.
class EchoServer final : public NetServerListener {
public:
    NetServer server{*this};
    std::vector<uint32_t> accepted;
    std::vector<std::pair<uint32_t, DisconnectReason>> gone;
    std::vector<uint8_t> refusal = {'n', 'o'};

    void OnConnectionRequest(uint32_t _peer, std::string_view _key) override {
        if (_key == "good key") {
            server.Accept(_peer);
            accepted.push_back(_peer);
        } else {
            // The refusal bytes travel with the rejection and reach the client as _extra.
            server.Reject(_peer, refusal);
        }
    }
    void OnPeerDisconnected(uint32_t _peer, DisconnectReason _reason) override { gone.push_back({_peer, _reason}); }
    void OnNetworkReceive(uint32_t _peer, std::span<const uint8_t> _m, int _channel, NetDelivery _d) override {
        server.Send(_peer, _m, _channel, _d);
    }
};

// Polls until _done or about _seconds of wall time; loops stop by themselves.
bool PumpUntil(const std::function<bool()>& _done, const std::function<void()>& _poll, double _seconds = 5.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(_seconds);
    while (std::chrono::steady_clock::now() < end) {
        _poll();
        if (_done()) return true;
    }
    return _done();
}

class Transport : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port, which the tests read back with port(), so runs
    // side by side do not clash.
    void SetUp() override { ASSERT_TRUE(echo.server.Start("127.0.0.1", 0, 8)) << echo.server.error(); }
    void Poll() {
        echo.server.Poll(1);
        client.Poll();
    }

    EchoServer echo;
    // The client keeps using the log as its listener. Declared first, the log is built before the
    // client and destroyed after it.
    ClientLog log;
    NetClient client{log};
};

} // namespace

TEST_F(Transport, ConnectsOnlyAfterTheServerAcceptsAndKeepsChannelsAndDeliveries) {
    client.Connect("127.0.0.1", echo.server.port(), "good key");
    // Connect merely starts the attempt. Until polling has brought the server's answer, the client
    // is not connected and Send refuses.
    EXPECT_FALSE(client.connected());
    const std::vector<uint8_t> early = {9};
    EXPECT_FALSE(client.Send(early, 0, NetDelivery::ReliableOrdered));
    log.onConnected = [&] {
        // Sending from inside the handler is allowed.
        const std::vector<uint8_t> hello = {1, 2, 3};
        EXPECT_TRUE(client.Send(hello, 2, NetDelivery::ReliableOrdered));
    };
    ASSERT_TRUE(PumpUntil([&] { return log.connected == 1; }, [&] { Poll(); }));
    EXPECT_EQ(echo.accepted.size(), 1u);
    const std::vector<uint8_t> a = {10}, b = {11, 12}, c = {13};
    EXPECT_TRUE(client.Send(a, 0, NetDelivery::Unreliable));
    EXPECT_TRUE(client.Send(b, 0, NetDelivery::Sequenced));
    EXPECT_TRUE(client.Send(c, 1, NetDelivery::ReliableOrdered));
    EXPECT_FALSE(client.Send(c, 3, NetDelivery::ReliableOrdered)); // the hidden channel is not the caller's
    // Four echoes: the hello sent from the handler and the three messages above.
    ASSERT_TRUE(PumpUntil([&] { return log.received.size() == 4; }, [&] { Poll(); }));
    // Messages on different channels or deliveries may arrive in another order than sent, so they
    // are looked up by their first byte. If none matches, the empty result fails the comparison of
    // its bytes.
    auto find = [&](uint8_t _first) {
        for (const Received& r : log.received) {
            if (r.bytes[0] == _first) return r;
        }
        return Received{};
    };
    EXPECT_EQ(find(1).bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(find(1).channel, 2);
    EXPECT_EQ(find(1).delivery, NetDelivery::ReliableOrdered);
    EXPECT_EQ(find(10).delivery, NetDelivery::Unreliable);
    EXPECT_EQ(find(11).delivery, NetDelivery::Sequenced);
    EXPECT_EQ(find(11).channel, 0);
    EXPECT_EQ(find(13).channel, 1);
    EXPECT_GT(client.bytesSent(), 0);
    EXPECT_GT(client.bytesReceived(), 0);
    EXPECT_FALSE(log.disconnected.has_value());
}

TEST_F(Transport, AWrongKeyIsRejectedWithItsReason) {
    client.Connect("127.0.0.1", echo.server.port(), "bad key");
    ASSERT_TRUE(PumpUntil([&] { return log.disconnected.has_value(); }, [&] { Poll(); }));
    EXPECT_EQ(*log.disconnected, DisconnectReason::Rejected);
    EXPECT_EQ(log.extra, echo.refusal);
    EXPECT_EQ(log.connected, 0);
    // A refused peer was never accepted, so the server reports no departure for it.
    EXPECT_TRUE(echo.gone.empty());
    EXPECT_EQ(echo.server.acceptedCount(), 0);
}

TEST_F(Transport, NoServerMeansAFailedAttempt) {
    // Starting a server and stopping it again yields a port number on which nobody listens.
    NetServer silent(echo);
    ASSERT_TRUE(silent.Start("127.0.0.1", 0, 1));
    const int port = silent.port();
    silent.Stop();
    // Far below PumpUntil's five seconds, so that the attempt fails before the pump gives up.
    client.disconnectTimeoutMs = 500;
    client.Connect("127.0.0.1", port, "good key");
    ASSERT_TRUE(PumpUntil([&] { return log.disconnected.has_value(); }, [&] { client.Poll(); }));
    EXPECT_EQ(*log.disconnected, DisconnectReason::ConnectionFailed);
    EXPECT_EQ(client.state(), NetClient::State::Idle);
}

TEST_F(Transport, AnUnresolvableHostThrows) {
    EXPECT_THROW(client.Connect("", 9060, "good key"), std::runtime_error);
    // Ports end at 65535. After both throws the client is still idle.
    EXPECT_THROW(client.Connect("127.0.0.1", 70000, "good key"), std::runtime_error);
    EXPECT_EQ(client.state(), NetClient::State::Idle);
}

TEST_F(Transport, ClosesOnEitherSideAreToldApartFromASilentServer) {
    client.Connect("127.0.0.1", echo.server.port(), "good key");
    ASSERT_TRUE(PumpUntil([&] { return log.connected == 1; }, [&] { Poll(); }));
    // The two ends see one close differently: the side that asked for it reports LocalClose, the
    // other RemoteClose.
    echo.server.Disconnect(echo.accepted[0]);
    ASSERT_TRUE(PumpUntil([&] { return log.disconnected.has_value() && !echo.gone.empty(); }, [&] { Poll(); }));
    EXPECT_EQ(*log.disconnected, DisconnectReason::RemoteClose);
    EXPECT_EQ(echo.gone[0].second, DisconnectReason::LocalClose);

    // The log keeps the last reason, so without the reset the check after the local stop would
    // find the old one.
    log.disconnected.reset();
    client.Connect("127.0.0.1", echo.server.port(), "good key");
    ASSERT_TRUE(PumpUntil([&] { return log.connected == 2; }, [&] { Poll(); }));
    client.Stop();
    ASSERT_TRUE(PumpUntil([&] { return echo.gone.size() == 2; }, [&] { Poll(); }));
    EXPECT_EQ(echo.gone[1].second, DisconnectReason::RemoteClose);
    EXPECT_FALSE(log.disconnected.has_value()); // a local stop reports nothing

    // Set before connecting. From here on the test stops polling the server, so the client hears
    // nothing and gives up after about 600 ms, well within the ten seconds allowed.
    client.disconnectTimeoutMs = 600;
    client.Connect("127.0.0.1", echo.server.port(), "good key");
    ASSERT_TRUE(PumpUntil([&] { return log.connected == 3; }, [&] { Poll(); }));
    EXPECT_GE(client.roundTripMs(), 0);
    // The server stops answering: the client's connection times out.
    ASSERT_TRUE(PumpUntil([&] { return log.disconnected.has_value(); }, [&] { client.Poll(); }, 10.0));
    EXPECT_EQ(*log.disconnected, DisconnectReason::Timeout);
}

TEST_F(Transport, StoppingFromInsideAHandlerEndsThePoll) {
    // The handler runs within client.Poll(), so the client is stopped while its own poll is still
    // on the stack. Polling again afterwards must do no harm, and Send must refuse.
    log.onConnected = [&] { client.Stop(); };
    client.Connect("127.0.0.1", echo.server.port(), "good key");
    ASSERT_TRUE(PumpUntil([&] { return log.connected == 1; }, [&] { Poll(); }));
    EXPECT_EQ(client.state(), NetClient::State::Idle);
    client.Poll();
    EXPECT_FALSE(client.Send(std::vector<uint8_t>{1}, 0, NetDelivery::Sequenced));
}

TEST_F(Transport, AServerRefusesMorePeerSlotsThanEnetCanName) {
    // One slot too many makes Start return false with the limit in the error text, and the server
    // does not run.
    NetServer big(echo);
    EXPECT_FALSE(big.Start("127.0.0.1", 0, NetServer::MaxPeerSlots + 1));
    EXPECT_NE(big.error().find("4095"), std::string::npos) << big.error();
    EXPECT_FALSE(big.running());
}

TEST_F(Transport, MessagesAboveTheServersLimitAreNeverPutTogether) {
    // A server of its own with a lower limit, set before Start. The fixture's server is not polled
    // in this test.
    EchoServer small;
    small.server.maxMessageBytes = 2000;
    ASSERT_TRUE(small.server.Start("127.0.0.1", 0, 4));
    client.Connect("127.0.0.1", small.server.port(), "good key");
    ASSERT_TRUE(PumpUntil([&] { return log.connected == 1; },
                          [&] {
                              small.server.Poll(1);
                              client.Poll();
                          }));
    // 5000 bytes exceed the server's limit of 2000, 1500 do not. Both sends still return true:
    // that tells that the client took the message, not that the server will.
    const std::vector<uint8_t> big(5000, 7), fits(1500, 8);
    EXPECT_TRUE(client.Send(big, 2, NetDelivery::ReliableOrdered));
    // Sent on another channel, so that the oversized message on channel 2 does not hold this one
    // back.
    EXPECT_TRUE(client.Send(fits, 1, NetDelivery::ReliableOrdered));
    ASSERT_TRUE(PumpUntil([&] { return !log.received.empty(); },
                          [&] {
                              small.server.Poll(1);
                              client.Poll();
                          }));
    // Runs on for 0.3 seconds to give an echo of the large message time to show up, if there were
    // one, before the count is checked.
    PumpUntil([] { return false; },
              [&] {
                  small.server.Poll(1);
                  client.Poll();
              },
              0.3);
    ASSERT_EQ(log.received.size(), 1u);
    EXPECT_EQ(log.received[0].bytes.size(), 1500u);
}
