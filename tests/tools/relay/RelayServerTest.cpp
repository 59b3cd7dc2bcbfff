/*
 * Runs a RelayServer and several RawClients in one process over loopback and checks the protocol
 * from the clients' side, along with the server's counters and log. The Relay fixture starts a
 * fresh server for each test; Connected, Create and Join bring clients into rooms, and the Read
 * functions decode the answers. The tests poll both sides themselves through Pump and PumpFor, so
 * a check on an answer has to follow a pump. Restart must come before the clients connect, and
 * SetFixedCodes before the rooms whose codes a test relies on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "RawClient.h"
#include "platform/base/Log.h"

using namespace RelayTest;
using Bentfold::Relay::RelayServer;
using Bentfold::Relay::RelaySettings;

namespace {

// The decoded payload of a RoomJoined message, with the fields in the order they are read. id is
// the receiver's own player id, and players already includes the receiver.
struct Joined {
    std::string code;
    int32_t id;
    uint32_t serverMs;
    std::vector<PlayerInfo> players;
    RoomSettings room;
};

Joined ReadJoined(const Message& _message) {
    NetReader reader = _message.payload();
    Joined joined;
    joined.code = reader.GetString(16);
    joined.id = reader.GetInt();
    joined.serverMs = reader.GetUInt();
    // The count byte is read once, in the loop's initializer, and that many players follow it
    // directly.
    for (int n = reader.GetByte(); n > 0; --n) joined.players.push_back(PlayerInfo::Read(reader));
    joined.room = RoomSettings::Read(reader);
    // Bytes left over would mean that the server writes more than this function reads, so a
    // changed message layout shows up here.
    EXPECT_TRUE(reader.atEnd());
    return joined;
}

std::pair<std::string, std::string> ReadError(const Message& _message) {
    NetReader reader = _message.payload();
    std::string code = reader.GetString(32);
    // The argument may be missing from the message; reading it in its own statement, after the
    // code, keeps the wire order.
    std::string argument = reader.atEnd() ? "" : reader.GetString(16);
    return {code, argument};
}

RoomSettings Room(uint8_t _maxPlayers, bool _public = true, std::string _map = "desert") {
    RoomSettings room;
    room.Name = "Dunes";
    room.Public = _public;
    room.MaxPlayers = _maxPlayers;
    room.MapId = std::move(_map);
    return room;
}

CarSpec Car(const char* _id) {
    CarSpec car;
    car.VehicleId = _id;
    return car;
}

class Relay : public ::testing::Test {
protected:
    void SetUp() override { Restart({}); }

    void Restart(RelaySettings _settings) {
        _settings.bindHost = "127.0.0.1";
        // With port 0 the system picks a free port, so tests have to ask server->port() after
        // Start.
        _settings.port = 0;
        server = std::make_unique<RelayServer>(_settings);
        ASSERT_TRUE(server->Start());
    }

    // Each client is held by a unique_ptr, so references handed out earlier stay valid when the
    // vector grows.
    RawClient& NewClient() { return *clients.emplace_back(std::make_unique<RawClient>()); }
    std::vector<RawClient*> All() {
        std::vector<RawClient*> all;
        for (auto& client : clients) all.push_back(client.get());
        return all;
    }
    bool Pump(const std::function<bool()>& _done, double _seconds = 5.0) {
        return PumpUntil(*server, All(), _done, _seconds);
    }
    // A client that is connected and has said Hello.
    RawClient& Connected(uint16_t _version = NetConst::MultiplayerVersion) {
        RawClient& client = NewClient();
        client.Connect(server->port());
        EXPECT_TRUE(Pump([&] { return client.connected; }));
        // Hello is sent but not waited for. The server handles it during a later pump, ahead of
        // anything the client then sends on the same ordered channel.
        client.Hello(_version);
        return client;
    }
    Joined Create(RawClient& _client, const RoomSettings& _room, const char* _name = "Ann") {
        // Counting first lets a client that already holds an older RoomJoined wait for the new
        // one.
        const int before = _client.Count(Msg::RoomJoined);
        _client.Send([&](NetWriter& _w) { NetMessages::CreateRoom(_w, _name, Car("van"), _room); });
        EXPECT_TRUE(Pump([&] { return _client.Count(Msg::RoomJoined) > before; }));
        return ReadJoined(_client.Last(Msg::RoomJoined));
    }
    // Sends JoinRoom and waits for its answer, RoomJoined or Error.
    Message Join(RawClient& _client, const std::string& _code, const char* _name = "Bob") {
        // Only messages from this index on are searched, so an answer to an earlier Join is not
        // mistaken for this one, and other messages that arrive in between are passed over.
        const std::size_t before = _client.inbox.size();
        _client.Send([&](NetWriter& _w) { NetMessages::JoinRoom(_w, _code, _name, Car("truck")); });
        EXPECT_TRUE(Pump([&] {
            for (std::size_t i = before; i < _client.inbox.size(); ++i) {
                const uint8_t code = _client.inbox[i].code();
                if (code == static_cast<uint8_t>(Msg::RoomJoined) || code == static_cast<uint8_t>(Msg::Error))
                    return true;
            }
            return false;
        }));
        for (std::size_t i = before; i < _client.inbox.size(); ++i) {
            const uint8_t code = _client.inbox[i].code();
            if (code == static_cast<uint8_t>(Msg::RoomJoined) || code == static_cast<uint8_t>(Msg::Error)) {
                return _client.inbox[i];
            }
        }
        // Reached after a timeout, when the failure is already recorded; the empty Message returns
        // 0 from code().
        return {};
    }

    // Members are destroyed in reverse order: the clients first, then the server, and the log
    // capture last, so it is still there for whatever the server logs while closing.
    Platform::LogCapture log;
    std::unique_ptr<RelayServer> server;
    std::vector<std::unique_ptr<RawClient>> clients;
};

} // namespace

TEST_F(Relay, AcceptsTheKeyRefusesAWrongOneAndSaysFullAtCapacity) {
    RelaySettings settings;
    settings.capacity = 1;
    Restart(settings);
    RawClient& first = NewClient();
    first.Connect(server->port());
    ASSERT_TRUE(Pump([&] { return first.connected; }));

    // The single place is already taken, yet this client is counted under refusedKey and not
    // refusedFull, so the key is checked before the capacity. It also gets no reason text, unlike
    // the client turned away because the relay is full.
    RawClient& wrong = NewClient();
    wrong.Connect(server->port(), "Bentfold/Relay0");
    ASSERT_TRUE(Pump([&] { return wrong.disconnected.has_value(); }));
    EXPECT_EQ(*wrong.disconnected, DisconnectReason::Rejected);
    EXPECT_TRUE(wrong.extra.empty());

    RawClient& extra = NewClient();
    extra.Connect(server->port());
    ASSERT_TRUE(Pump([&] { return extra.disconnected.has_value(); }));
    EXPECT_EQ(*extra.disconnected, DisconnectReason::Rejected);
    NetReader reason(extra.extra);
    EXPECT_EQ(reason.GetString(16), NetConst::RejectFull);
    EXPECT_EQ(server->stats().accepted, 1);
    EXPECT_EQ(server->stats().refusedKey, 1);
    EXPECT_EQ(server->stats().refusedFull, 1);
    // A log line per connection, and the key in none of them.
    EXPECT_TRUE(log.Contains("refused: wrong key"));
    EXPECT_TRUE(log.Contains("refused: full"));
    EXPECT_FALSE(log.Contains(NetConst::ConnectionKey));
    // The key that the refused client offered must stay out of the log as well.
    EXPECT_FALSE(log.Contains("Bentfold/Relay0"));
}

TEST_F(Relay, AnythingBeforeHelloClosesTheConnection) {
    RawClient& client = NewClient();
    client.Connect(server->port());
    ASSERT_TRUE(Pump([&] { return client.connected; }));
    // Being connected is not enough: a request sent before Hello gets no RoomList, and the server
    // closes the connection instead.
    client.Send([](NetWriter& _w) { NetMessages::ListRooms(_w); });
    ASSERT_TRUE(Pump([&] { return client.disconnected.has_value(); }));
    EXPECT_EQ(*client.disconnected, DisconnectReason::RemoteClose);
    EXPECT_EQ(client.Count(Msg::RoomList), 0);
}

TEST_F(Relay, AConnectionThatNeverSaysHelloIsClosed) {
    RelaySettings settings;
    // A short limit lets the timeout pass well within the five seconds that Pump waits.
    settings.helloTimeoutMs = 300;
    Restart(settings);
    RawClient& silent = NewClient();
    silent.Connect(server->port());
    ASSERT_TRUE(Pump([&] { return silent.connected; }));
    // The second client shows that Hello is what stops the timeout, as it must still be connected
    // when the silent one is closed.
    RawClient& polite = Connected();
    ASSERT_TRUE(Pump([&] { return silent.disconnected.has_value(); }));
    EXPECT_EQ(*silent.disconnected, DisconnectReason::RemoteClose);
    EXPECT_TRUE(polite.connected);
    EXPECT_TRUE(log.Contains("sent no Hello"));
    ASSERT_TRUE(Pump([&] { return server->clientCount() == 1; }));
}

TEST_F(Relay, CreatesRoomsWithFreshCodesAndClampsTheirSize) {
    // Fixed codes are handed out in order of creation. With one in the list, the first room
    // becomes ABCD and the second gets a generated code of four capital letters.
    server->SetFixedCodes({"ABCD"});
    RawClient& ann = Connected();
    // Room sizes are clamped to 2..8, so the 20 asked for here comes back as 8 and the 1 further
    // down as 2.
    const Joined joined = Create(ann, Room(20));
    EXPECT_EQ(joined.code, "ABCD");
    EXPECT_GT(joined.id, 0);
    ASSERT_EQ(joined.players.size(), 1u);
    EXPECT_EQ(joined.players[0].Id, joined.id);
    EXPECT_EQ(joined.players[0].Slot, 0);
    EXPECT_EQ(joined.players[0].Name, "Ann");
    EXPECT_EQ(joined.players[0].Car.VehicleId, "van");
    EXPECT_EQ(joined.room.MaxPlayers, 8);
    EXPECT_EQ(joined.room.MapId, "desert");
    EXPECT_TRUE(log.Contains("room ABCD opened"));

    RawClient& bob = Connected();
    const Joined small = Create(bob, Room(1));
    EXPECT_EQ(small.room.MaxPlayers, 2);
    EXPECT_EQ(small.code.size(), 4u);
    EXPECT_NE(small.code, "ABCD");
    for (char c : small.code) EXPECT_TRUE(c >= 'A' && c <= 'Z');
    EXPECT_NE(small.id, joined.id);
    EXPECT_EQ(server->roomCount(), 2);
    EXPECT_EQ(server->stats().hellos, 2);
}

TEST_F(Relay, ListsPublicRoomsWithPlayersAndAge) {
    server->SetFixedCodes({"PUBL", "PRIV"});
    RawClient& ann = Connected();
    Create(ann, Room(6, true));
    RawClient& bob = Connected();
    Create(bob, Room(4, false));
    RawClient& cid = Connected();
    cid.Send([](NetWriter& _w) { NetMessages::ListRooms(_w); });
    ASSERT_TRUE(Pump([&] { return cid.Count(Msg::RoomList) == 1; }));
    NetReader reader = cid.First(Msg::RoomList).payload();
    // Two rooms are open, but the private one is left out, which leaves a single row.
    ASSERT_EQ(reader.GetByte(), 1);
    const RoomSummary row = RoomSummary::Read(reader);
    EXPECT_EQ(row.Code, "PUBL");
    EXPECT_EQ(row.Name, "Dunes");
    EXPECT_EQ(row.Host, "Ann");
    EXPECT_EQ(row.MapId, "desert");
    EXPECT_EQ(row.Players, 1);
    EXPECT_EQ(row.MaxPlayers, 6);
    EXPECT_EQ(row.AgeMinutes, 0);
    EXPECT_TRUE(reader.atEnd());
}

TEST_F(Relay, JoinsByCodeAndTellsTheRoom) {
    server->SetFixedCodes({"ABCD"});
    RawClient& ann = Connected();
    const Joined created = Create(ann, Room(4));
    RawClient& bob = Connected();
    // The server strips the spaces and ignores case, so this finds ABCD, and the answer carries
    // the code in its stored form.
    const Message answer = Join(bob, "  abcd ");
    ASSERT_EQ(answer.code(), static_cast<uint8_t>(Msg::RoomJoined));
    const Joined joined = ReadJoined(answer);
    EXPECT_EQ(joined.code, "ABCD");
    ASSERT_EQ(joined.players.size(), 2u);
    EXPECT_EQ(joined.players[1].Id, joined.id);
    EXPECT_EQ(joined.players[1].Slot, 1);
    EXPECT_EQ(joined.players[1].Car.VehicleId, "truck");
    // Ann's notice is a separate message from Bob's answer and may arrive later, so it needs its
    // own pump.
    ASSERT_TRUE(Pump([&] { return ann.Count(Msg::PlayerJoined) == 1; }));
    NetReader reader = ann.First(Msg::PlayerJoined).payload();
    const PlayerInfo newcomer = PlayerInfo::Read(reader);
    EXPECT_EQ(newcomer.Id, joined.id);
    EXPECT_EQ(newcomer.Name, "Bob");
    EXPECT_NE(newcomer.Id, created.id);
    EXPECT_EQ(server->FindRoom("ABCD")->members.size(), 2u);
}

TEST_F(Relay, JoinErrorsNameTheRoom) {
    server->SetFixedCodes({"FULL", "NEWR", "OLDR"});
    RawClient& ann = Connected();
    // A room for two is full once Ann and Bob are in it, so the third player is the one refused.
    Create(ann, Room(2));
    RawClient& bob = Connected();
    ASSERT_EQ(Join(bob, "FULL").code(), static_cast<uint8_t>(Msg::RoomJoined));
    // A room takes the protocol version of the client that opened it. NEWR is opened with version
    // 2 and is too new for a version 1 client; OLDR is opened with the default version, which is
    // too old for a version 2 client.
    RawClient& future = Connected(2);
    Create(future, Room(4));
    RawClient& past = Connected(1);
    RawClient& cid = Connected();
    Create(cid, Room(4));
    RawClient& later = Connected(2);

    struct Case {
        RawClient* client;
        const char* code;
        std::string error;
    };
    const std::vector<Case> cases = {
        {&past, "ZZZZ", "notfound"}, {&past, "FULL", "full"}, {&past, "NEWR", "newer"}, {&later, "OLDR", "older"}};
    // One client goes through the first three cases in turn, so a refused join must leave it
    // connected and able to try again.
    for (const Case& c : cases) {
        const Message answer = Join(*c.client, c.code);
        ASSERT_EQ(answer.code(), static_cast<uint8_t>(Msg::Error)) << c.code;
        EXPECT_EQ(ReadError(answer), std::make_pair(c.error, std::string(c.code)));
    }
}

TEST_F(Relay, QuickJoinTakesTheFullestOpenRoomByMapElseOpensOne) {
    server->SetFixedCodes({"ONE1", "TWO2", "PRIV", "SNOW"});
    RawClient& a = Connected();
    Create(a, Room(8));
    RawClient& b = Connected();
    Create(b, Room(8));
    RawClient& c = Connected();
    // This makes TWO2 the fullest room, with two players against one in each of the others.
    Join(c, "TWO2");
    RawClient& p = Connected();
    Create(p, Room(8, false));
    RawClient& s = Connected();
    Create(s, Room(8, true, "snow"));

    auto quick = [&](RawClient& _client, const char* _map) {
        const int before = _client.Count(Msg::RoomJoined);
        _client.Send([&](NetWriter& _w) { NetMessages::QuickJoin(_w, "Q", Car("van"), _map); });
        EXPECT_TRUE(Pump([&] { return _client.Count(Msg::RoomJoined) > before; }));
        return ReadJoined(_client.Last(Msg::RoomJoined));
    };
    RawClient& q1 = Connected();
    EXPECT_EQ(quick(q1, "").code, "TWO2");
    RawClient& q2 = Connected();
    // TWO2 has three players by now, but the map is matched first, so SNOW wins with one.
    EXPECT_EQ(quick(q2, "snow").code, "SNOW");
    RawClient& q3 = Connected();
    // No room has this map, so the server opens a public one, named after the player. The four
    // fixed codes are used up, so its code is generated and not checked.
    const Joined fresh = quick(q3, "moon");
    EXPECT_EQ(fresh.players.size(), 1u);
    EXPECT_EQ(fresh.room.MapId, "moon");
    EXPECT_TRUE(fresh.room.Public);
    EXPECT_EQ(fresh.room.Name, "Q");
}

TEST_F(Relay, RelaysCarTrafficWithTheSenderIdOnItsChannelAndDelivery) {
    server->SetFixedCodes({"CARS"});
    RawClient& a = Connected();
    const int32_t aId = Create(a, Room(4)).id;
    RawClient& b = Connected();
    Join(b, "CARS");
    RawClient& c = Connected();
    Join(c, "CARS");
    RawClient& outsider = Connected();

    CarStateData state;
    state.Life = 3;
    state.Px = 12.5f;
    a.Send([&](NetWriter& _w) { NetMessages::CarState(_w, state); }, NetConst::ChState, NetDelivery::Sequenced);
    const std::vector<DamageCodec::Item> items(3, DamageCodec::Item{1, 2, 3, 4});
    a.Send([&](NetWriter& _w) { NetMessages::CarShape(_w, 3, DamageCodec::KindNodes, 0, items, 0, 3); },
           NetConst::ChShape, NetDelivery::ReliableOrdered);
    a.Send([](NetWriter& _w) { NetMessages::Chat(_w, "hi"); });
    a.Send([](NetWriter& _w) { NetMessages::CarEvent(_w, 3, CarEventKind::JointBroken, 4); }, NetConst::ChShape);
    // Ready goes last on the ordered ChShape channel, so a receiver that has it also holds the
    // CarShape and CarEvent sent before it.
    a.Send([](NetWriter& _w) { NetMessages::Ready(_w); }, NetConst::ChShape);
    // A car state of the wrong size and traffic from outside any room go nowhere.
    a.Send(
        [](NetWriter& _w) {
            _w.PutByte(static_cast<uint8_t>(Msg::CarState));
            _w.PutInt(99);
        },
        NetConst::ChState, NetDelivery::Sequenced);
    outsider.Send([](NetWriter& _w) { NetMessages::Chat(_w, "nobody hears this"); });

    for (RawClient* receiver : {&b, &c}) {
        ASSERT_TRUE(Pump([&] { return receiver->Count(Msg::Ready) == 1; })) << "Ready";
        ASSERT_TRUE(Pump([&] { return receiver->Count(Msg::CarState) == 1; })) << "CarState";
        const Message carState = receiver->Of(Msg::CarState)[0];
        // One byte of message code and four of sender id leave 61 for the car state.
        EXPECT_EQ(carState.bytes.size(), 66u);
        EXPECT_EQ(carState.channel, NetConst::ChState);
        EXPECT_EQ(carState.delivery, NetDelivery::Sequenced);
        NetReader reader = carState.payload();
        // The relay puts the sender's id right after the message code, so it has to be read before
        // the state itself.
        EXPECT_EQ(reader.GetInt(), aId);
        EXPECT_EQ(CarStateData::Read(reader).Px, 12.5f);

        const Message shape = receiver->Of(Msg::CarShape)[0];
        EXPECT_EQ(shape.channel, NetConst::ChShape);
        EXPECT_EQ(shape.delivery, NetDelivery::ReliableOrdered);
        // The code, the sender id, five bytes of shape header and three items of eight bytes make
        // 34.
        EXPECT_EQ(shape.bytes.size(), 1u + 4 + 5 + 3 * 8);
        const Message chat = receiver->Of(Msg::Chat)[0];
        EXPECT_EQ(chat.channel, NetConst::ChControl);
        NetReader chatReader = chat.payload();
        EXPECT_EQ(chatReader.GetInt(), aId);
        EXPECT_EQ(chatReader.GetString(480), "hi");
        EXPECT_EQ(receiver->Count(Msg::CarEvent), 1);
    }
    // Proving that something does not arrive takes time, so the checks below follow a pump that
    // runs on regardless.
    PumpFor(*server, All(), 0.1);
    EXPECT_EQ(a.Count(Msg::CarState) + a.Count(Msg::Chat), 0); // never back to the sender
    EXPECT_EQ(b.Count(Msg::Chat), 1);
    EXPECT_EQ(server->stats().droppedOutsideRoom, 1);
    EXPECT_EQ(b.Count(Msg::CarState), 1);
}

TEST_F(Relay, PingsAreAnsweredAndCarUpdatesAnnounced) {
    server->SetFixedCodes({"PING"});
    RawClient& a = Connected();
    Create(a, Room(4));
    RawClient& b = Connected();
    Join(b, "PING");
    a.Send([](NetWriter& _w) { NetMessages::Ping(_w, 0xDEADBEEF); }, NetConst::ChState, NetDelivery::Unreliable);
    a.Send([](NetWriter& _w) { NetMessages::UpdateCar(_w, Car("bus")); });
    ASSERT_TRUE(Pump([&] { return a.Count(Msg::Pong) == 1 && b.Count(Msg::PlayerUpdated) == 1; }));
    NetReader pong = a.First(Msg::Pong).payload();
    EXPECT_EQ(pong.GetUInt(), 0xDEADBEEFu);
    // A Pong carries back the value from the Ping, followed by the server's clock when it
    // answered, which cannot be later than its clock now.
    EXPECT_LE(pong.GetUInt(), server->serverMs());
    NetReader updated = b.First(Msg::PlayerUpdated).payload();
    EXPECT_EQ(PlayerInfo::Read(updated).Car.VehicleId, "bus");
    // The sender gets no echo of its own car change.
    EXPECT_EQ(a.Count(Msg::PlayerUpdated), 0);
}

TEST_F(Relay, LeavingTellsTheRoomAndEmptyRoomsGo) {
    server->SetFixedCodes({"LEFT"});
    RawClient& a = Connected();
    Create(a, Room(4));
    RawClient& b = Connected();
    const int32_t bId = ReadJoined(Join(b, "LEFT")).id;
    // Leaving a room keeps the connection open, which is why b can join the same room again below.
    b.Send([](NetWriter& _w) { NetMessages::LeaveRoom(_w); });
    ASSERT_TRUE(Pump([&] { return a.Count(Msg::PlayerLeft) == 1; }));
    NetReader left = a.First(Msg::PlayerLeft).payload();
    EXPECT_EQ(left.GetInt(), bId);
    EXPECT_EQ(ReadJoined(Join(b, "LEFT")).players.size(), 2u);
    // Stopping the client without LeaveRoom must reach the room in the same way, as a second
    // PlayerLeft.
    b.net.Stop();
    ASSERT_TRUE(Pump([&] { return a.Count(Msg::PlayerLeft) == 2; }));
    a.net.Stop();
    // The room goes with its last member, and the server also forgets both connections.
    ASSERT_TRUE(Pump([&] { return server->roomCount() == 0 && server->clientCount() == 0; }));
    EXPECT_TRUE(log.Contains("room LEFT closed"));
}

TEST_F(Relay, CapsMessageSizeAndRatePerClient) {
    RelaySettings settings;
    settings.messagesPerSecond = 20;
    Restart(settings);
    server->SetFixedCodes({"FLOD"});
    RawClient& a = Connected();
    Create(a, Room(4));
    RawClient& b = Connected();
    Join(b, "FLOD");
    a.Send([](NetWriter& _w) {
        _w.PutByte(static_cast<uint8_t>(Msg::Chat));
        // A text of 2000 characters is over the size limit; the message is dropped and counted,
        // and the sender stays connected for the flood that follows.
        _w.PutString(std::string(2000, 'x'));
    });
    for (int i = 0; i < 200; ++i) a.Send([](NetWriter& _w) { NetMessages::Chat(_w, "spam"); });
    // At 20 messages a second, half a second allows about ten, so far more than 100 of the 200
    // must be dropped. How many get through depends on timing, hence the wide bounds below.
    PumpFor(*server, All(), 0.5);
    EXPECT_EQ(server->stats().droppedTooLarge, 1);
    EXPECT_GT(server->stats().droppedFlood, 100);
    EXPECT_LT(b.Count(Msg::Chat), 100);
    EXPECT_GT(b.Count(Msg::Chat), 0);
}

TEST_F(Relay, HooksKickDeleteSendErrorsAndDropUnreliableTraffic) {
    server->SetFixedCodes({"HOOK"});
    RawClient& a = Connected();
    const int32_t aId = Create(a, Room(4)).id;
    RawClient& b = Connected();
    const int32_t bId = ReadJoined(Join(b, "HOOK")).id;

    server->SendError(bId, "older", "HOOK");
    ASSERT_TRUE(Pump([&] { return b.Count(Msg::Error) == 1; }));
    EXPECT_EQ(ReadError(b.First(Msg::Error)), std::make_pair(std::string("older"), std::string("HOOK")));

    // Full loss applies to unreliable traffic alone: the five Sequenced car states vanish, while
    // the ReliableOrdered chat sent after them still arrives. With b as the one receiver, that
    // makes five counted drops.
    server->SetLoss(1.0);
    CarStateData state;
    for (int i = 0; i < 5; ++i) {
        a.Send([&](NetWriter& _w) { NetMessages::CarState(_w, state); }, NetConst::ChState, NetDelivery::Sequenced);
    }
    a.Send([](NetWriter& _w) { NetMessages::Chat(_w, "kept"); });
    ASSERT_TRUE(Pump([&] { return b.Count(Msg::Chat) == 1; }));
    PumpFor(*server, All(), 0.1);
    EXPECT_EQ(b.Count(Msg::CarState), 0);
    EXPECT_EQ(server->stats().droppedLoss, 5);
    server->SetLoss(0);

    server->Kick(bId);
    // A kick closes the connection of b, and the rest of the room hears of it as an ordinary
    // PlayerLeft.
    ASSERT_TRUE(Pump([&] { return b.disconnected.has_value() && a.Count(Msg::PlayerLeft) == 1; }));
    server->DeleteRoom("HOOK");
    // Deleting a room disconnects the members still in it, not just the room itself.
    ASSERT_TRUE(Pump([&] { return a.disconnected.has_value(); }));
    EXPECT_EQ(server->roomCount(), 0);
    (void)aId;
}

TEST_F(Relay, DelayHoldsAnswersBack) {
    RawClient& a = Connected();
    // The delay is set after Connected, so it does not slow down the connection itself.
    server->SetDelay(150, 150);
    // The clock starts before the Ping is sent, so a slow machine can only lengthen the measured
    // time and cannot break the lower bound.
    const auto start = std::chrono::steady_clock::now();
    a.Send([](NetWriter& _w) { NetMessages::Ping(_w, 1); }, NetConst::ChState, NetDelivery::Unreliable);
    ASSERT_TRUE(Pump([&] { return a.Count(Msg::Pong) == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

TEST_F(Relay, SurvivesHostileMessages) {
    RelaySettings settings;
    // Both limits are raised far above what the loop sends, so that the random messages reach the
    // decoder and are not dropped as a flood.
    settings.messagesPerSecond = 100000;
    settings.bytesPerSecond = 100000000;
    Restart(settings);
    server->SetFixedCodes({"FUZZ"});
    RawClient& a = Connected();
    Create(a, Room(4));
    RawClient& b = Connected();
    Join(b, "FUZZ");
    // A fixed seed gives the same sequence of messages on each run, so a failure can be repeated.
    std::mt19937 random(38);
    const uint8_t codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 20, 23, 40, 41, 101, 102, 103, 200};
    for (int i = 0; i < 1500; ++i) {
        a.Send(
            [&](NetWriter& _w) {
                // Never the two codes that would take the sender out of the room.
                uint8_t code = codes[random() % std::size(codes)];
                // Four of the codes are turned into 8, which therefore comes up in 5 of 16 draws.
                if (code == 3 || code == 6 || code == 1 || code == 2) code = 8;
                _w.PutByte(code);
                // Between 0 and 79 random bytes follow the code, so payloads end too early as well
                // as run too long.
                for (int n = static_cast<int>(random() % 80); n > 0; --n) _w.PutByte(static_cast<uint8_t>(random()));
            },
            static_cast<int>(random() % 3));
        // Pumping after each fiftieth message lets the server work through the stream in pieces
        // while it is still being sent.
        if (i % 50 == 0) PumpFor(*server, All(), 0.002);
    }
    PumpFor(*server, All(), 0.3);
    EXPECT_GT(server->stats().badPackets, 0);
    // Undecodable messages are counted and logged by name, but they do not cost the sender its
    // connection.
    EXPECT_TRUE(a.connected);
    EXPECT_TRUE(log.Contains("[Relay] bad packet UpdateCar"));
}
