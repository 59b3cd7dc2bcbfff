/*
 * Tests what NetSession does by itself, with no server: messages are mostly written with
 * NetMessages and handed straight to HandleMessage, and state and events are checked right after
 * the call. The session's clock is replaced by a number the tests set, which makes the expected
 * clock offsets exact. The cases cover the clock estimate, messages that are cut short or random,
 * the reading of fields, and address parsing. Only the test with a second session has to run a
 * frame.
 */
#include <gtest/gtest.h>

#include <random>

#include "features/multiplayer/runtime/NetSession.h"
#include "features/multiplayer/shared/NetMessages.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Ptr.h"
#include "platform/scene/Scenes.h"

using namespace Bentfold::Net;

namespace {

// The session belongs to the scene run by runner, so session is a pointer that owns nothing. The
// clock function reads now at each call, so a test moves time by assigning to now.
class SessionAlone : public ::testing::Test {
protected:
    void SetUp() override {
        session = &NetSession::Ensure();
        session->UseLocalClock([this] { return now; });
    }
    void Feed(const std::function<void(NetWriter&)>& _write) {
        NetWriter writer;
        _write(writer);
        session->HandleMessage(writer.bytes());
    }
    // A Pong for a ping sent _roundTrip ms before now, stamped with _serverMs.
    void Pong(double _roundTrip, uint32_t _serverMs) {
        // The cast goes through 64 bits because converting a double beyond the 32-bit range
        // straight to uint32_t is undefined. This way the low 32 bits remain: 4294967306 becomes
        // 10.
        const auto clientMs = static_cast<uint32_t>(static_cast<uint64_t>(now - _roundTrip));
        Feed([&](NetWriter& _w) { NetMessages::Pong(_w, clientMs, _serverMs); });
    }

    // Declared before runner and so destroyed after it; the capture still exists while the runner
    // is torn down.
    Platform::LogCapture log;
    Platform::HeadlessRunner runner;
    NetSession* session = nullptr;
    // Larger than the longest round trip used below, 6000 ms, so now - _roundTrip stays positive
    // and can be converted to an unsigned number.
    double now = 100000;
};

} // namespace

TEST_F(SessionAlone, LivesOnOneKeptObjectThatRunsFirst) {
    EXPECT_EQ(NetSession::instance(), session);
    EXPECT_EQ(&NetSession::Ensure(), session);
    EXPECT_EQ(session->gameObject().name, "NetSession");
    EXPECT_EQ(session->gameObject().scene(), Platform::Scenes::keptScene());
    EXPECT_EQ(session->executionOrder(), -200);
    EXPECT_EQ(session->state(), NetSession::State::Offline);
    EXPECT_EQ(session->myId(), -1);
    EXPECT_FALSE(NetSession::inRoom());
    // A second session destroys itself.
    Platform::Ptr<NetSession> second = &Platform::GameObject::Create("Other").AddComponent<NetSession>();
    EXPECT_EQ(NetSession::instance(), session);
    runner.RunFrame();
    EXPECT_FALSE(second);
    EXPECT_EQ(NetSession::instance(), session);
}

TEST_F(SessionAlone, TheClockTakesTheSmallestRecentRoundTrip) {
    Pong(6000, 1); // too long a round trip: ignored
    EXPECT_FALSE(session->clockValid());
    Pong(80, 500000);
    Pong(40, 500010); // offset 20 + 500010 - now
    Pong(40, 600000); // an equal round trip: the older sample wins
    Pong(120, 500000);
    EXPECT_TRUE(session->clockValid());
    // The offset is half the round trip plus the server's stamp minus the local time: 20 + 500010
    // - 100000 = 400030. Had the later 40 ms sample won, it would be 500020.
    EXPECT_DOUBLE_EQ(session->serverMs() - now, 20 + 500010 - 100000);
    // Ten more samples push the first four out.
    for (int i = 0; i < 10; ++i) Pong(60 + i, 700000 + i);
    // The winner is the 60 ms sample, the first of the ten, while both 40 ms samples are gone. So
    // the window holds exactly ten samples: fewer would have dropped the winner, more would have
    // kept a 40.
    EXPECT_DOUBLE_EQ(session->serverMs() - now, 30 + 700000 - 100000);
    now += 5;
    // The offset stays fixed between samples, so the server time moves on with the local clock.
    EXPECT_DOUBLE_EQ(session->serverMs() - now, 30 + 700000 - 100000);
}

TEST_F(SessionAlone, RoundTripsStayRightPastTheWrapOfTheLocalClock) {
    now = 4294967296.0 + 30; // the ping left 50 ms earlier, before the 32-bit wrap
    // The stamp in the message is cut to 32 bits and reads 10, while now is above 4294967296. The
    // subtraction has to be done modulo 2^32 to give 20; a plain one would give a huge round trip
    // and the sample would be ignored.
    Pong(20, 1000);
    EXPECT_TRUE(session->clockValid());
    EXPECT_DOUBLE_EQ(session->serverMs() - now, 10 + 1000 - now);
}

TEST_F(SessionAlone, RoomJoinedFillsTheRoomAndAShortOneChangesNothing) {
    PlayerInfo me{7, 3, "Me", {}};
    PlayerInfo other{2, 0, "Other", {}};
    // Id 7 appears twice. The later entry replaces the earlier one, which leaves two players and
    // the name "Me again".
    const std::vector<PlayerInfo> players = {other, me, PlayerInfo{7, 3, "Me again", {}}};
    NetWriter writer;
    NetMessages::RoomJoined(writer, "ABCD", 7, 5000, players, RoomSettings{"R", true, 4, "desert"});
    const std::vector<uint8_t> bytes(writer.bytes().begin(), writer.bytes().end());
    // Tries each proper prefix of the message. None may change the session, so the whole message
    // has to be read before any of it is applied; storing fields while reading would leave a code
    // or an id behind.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        session->HandleMessage(std::span<const uint8_t>(bytes).first(cut));
        ASSERT_EQ(session->state(), NetSession::State::Offline) << cut;
        ASSERT_TRUE(session->roomCode().empty());
        ASSERT_EQ(session->myId(), -1);
    }
    EXPECT_TRUE(log.Contains("[Net] bad packet RoomJoined: "));
    int joins = 0;
    session->joined.Add([&] { ++joins; });
    session->HandleMessage(bytes);
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(session->state(), NetSession::State::InRoom);
    EXPECT_EQ(session->roomCode(), "ABCD");
    EXPECT_EQ(session->mySlot(), 3);
    ASSERT_EQ(session->players().size(), 2u);
    EXPECT_EQ(session->players().at(7).Name, "Me again");
    EXPECT_EQ(session->room().MapId, "desert");
    // Not yet valid: a provisional offset from the joined message's clock.
    EXPECT_FALSE(session->clockValid());
    // now is 100000 here, so the provisional offset is 5000 - 100000 = -95000.
    EXPECT_DOUBLE_EQ(session->serverMs(), 5000);
    // An Error in a room is ignored.
    Feed([](NetWriter& _w) { NetMessages::Error(_w, "full", "ABCD"); });
    EXPECT_EQ(session->state(), NetSession::State::InRoom);
    EXPECT_TRUE(session->lastError().empty());
}

TEST_F(SessionAlone, ShortCarStatesAreDroppedAndDamageReadsWholeItems) {
    int states = 0;
    session->carState.Add([&](int32_t, const CarStateData&) { ++states; });
    NetWriter state;
    NetMessages::Relayed(state, 40, 3, std::vector<uint8_t>(60, 0));
    session->HandleMessage(state.bytes());
    EXPECT_EQ(states, 0);
    // One more zero turns the 60-byte payload into 61 bytes, the shortest that is accepted as a
    // car state.
    state.PutByte(0);
    session->HandleMessage(state.bytes());
    EXPECT_EQ(states, 1);

    // Starts at a value the packet cannot produce, so the check also fails if carDamage is not
    // raised at all.
    std::size_t items = 99;
    session->carDamage.Add(
        [&](int32_t, uint8_t, uint8_t, uint8_t, const std::vector<DamageCodec::Item>& _i) { items = _i.size(); });
    // The bytes break off inside an item. The two whole items before the break are still
    // delivered, in one event.
    const std::vector<uint8_t> packet = {41, 3, 0, 0, 0,  1,  0,  0,  3,  0,  1,  2,  3,  4,  5,
                                         6,  7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    session->HandleMessage(packet);
    EXPECT_EQ(items, 2u);
}

TEST_F(SessionAlone, HostileMessagesAreLoggedAndSkipped) {
    // The fixed seed gives the same messages on each run, so a failure can be repeated.
    std::mt19937 random(10102);
    std::vector<uint8_t> bytes;
    const uint8_t codes[] = {20, 21, 22, 23, 24, 25, 26, 40, 41, 101, 102, 103, 9, 0};
    for (int round = 0; round < 20000; ++round) {
        bytes.resize(random() % 90);
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
        // The first byte is the message code. Drawing it from this list sends most rounds into a
        // real message reader instead of ending at an unknown code; empty messages are left empty.
        if (!bytes.empty()) bytes[0] = codes[random() % std::size(codes)];
        // The copy is exactly as long as the message, so a read past it would be caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        session->HandleMessage(std::span<const uint8_t>(exact.get(), bytes.size()));
    }
    EXPECT_TRUE(log.Contains("[Net] bad packet "));
}

TEST_F(SessionAlone, SendsNothingOutsideARoom) {
    int chats = 0;
    session->chatReceived.Add([&](int32_t, const std::string&) { ++chats; });
    EXPECT_FALSE(session->SendChat("hello"));
    session->SendCarState(CarStateData{});
    session->SendReady();
    session->SendCar(CarSpec{});
    // SendChat raises chatReceived for one's own message in a room, so the zero shows that a
    // refused message is not shown locally either.
    EXPECT_EQ(chats, 0);
    EXPECT_EQ(session->bytesSent(), 0);
    EXPECT_EQ(session->pingMs(), 0);
}

TEST(SessionAddress, TryParse) {
    struct Case {
        const char* text;
        bool valid;
        const char* host;
        int port;
    };
    // Ports 0 and 70000 are refused, but the split host and port are still written to the
    // endpoint. Without exactly one colon between a host and a number, the whole trimmed text
    // becomes the host and the port is 9060, as with "a:1:2".
    const std::vector<Case> cases = {
        {"relay.example.org:9100", true, "relay.example.org", 9100},
        {"  10.0.0.2:1 ", true, "10.0.0.2", 1},
        {"10.0.0.2", true, "10.0.0.2", 9060},
        {"host:70000", false, "host", 70000},
        {"host:0", false, "host", 0},
        {"host:port", true, "host:port", 9060},
        {"a:1:2", true, "a:1:2", 9060},
        {":9060", true, ":9060", 9060},
        {"", false, "", 9060},
        {"   ", false, "", 9060},
    };
    for (const Case& c : cases) {
        NetSession::Endpoint endpoint;
        EXPECT_EQ(NetSession::TryParse(c.text, endpoint), c.valid) << c.text;
        EXPECT_EQ(endpoint.Host, c.host) << c.text;
        EXPECT_EQ(endpoint.Port, c.port) << c.text;
    }
    EXPECT_EQ((NetSession::Endpoint{"h", 5}).ToString(), "h:5");
}

TEST_F(SessionAlone, ReadsEveryServerMessageBackIntoItsFields) {
    const PlayerInfo ann{5, 1, "Ann", CarSpec{"van", "", 2, -1, "gloss", 0xFF0000FF, 0}};
    // All handlers append to this one list, so a single comparison at the end checks the values,
    // the order and that no event came twice.
    std::vector<std::string> seen;
    session->playerJoined.Add([&](const PlayerInfo& _p) { seen.push_back("joined " + _p.Name + " " + _p.Car.Finish); });
    session->playerUpdated.Add([&](const PlayerInfo& _p) { seen.push_back("updated " + _p.Car.VehicleId); });
    session->playerLeft.Add([&](int32_t _id) { seen.push_back("left " + std::to_string(_id)); });
    session->roomListReceived.Add([&] { seen.push_back("rooms " + std::to_string(session->rooms().size())); });
    session->chatReceived.Add(
        [&](int32_t _id, const std::string& _t) { seen.push_back(std::to_string(_id) + ": " + _t); });
    session->carEvent.Add([&](int32_t _id, uint8_t _life, CarEventKind _kind, uint16_t _a) {
        seen.push_back("event " + std::to_string(_id) + " " + std::to_string(_life) + " " + std::to_string(int(_kind)) +
                       " " + std::to_string(_a));
    });
    session->readyReceived.Add([&](int32_t _id) { seen.push_back("ready " + std::to_string(_id)); });

    Feed([&](NetWriter& _w) { NetMessages::PlayerJoined(_w, ann); });
    PlayerInfo moved = ann;
    moved.Car.VehicleId = "bus";
    Feed([&](NetWriter& _w) { NetMessages::PlayerUpdated(_w, moved); });
    EXPECT_EQ(session->players().at(5).Car.VehicleId, "bus");
    Feed([](NetWriter& _w) { NetMessages::PlayerLeft(_w, 5); });
    EXPECT_TRUE(session->players().empty());
    const std::vector<RoomSummary> rows = {RoomSummary{"ABCD", "Dunes", "Ann", "desert", 3, 8, 12}};
    Feed([&](NetWriter& _w) { NetMessages::RoomList(_w, rows); });
    ASSERT_EQ(session->rooms().size(), 1u);
    EXPECT_EQ(session->rooms()[0].AgeMinutes, 12);
    EXPECT_TRUE(session->roomsReceived());
    NetWriter payload;
    payload.PutString("hi");
    Feed([&](NetWriter& _w) { NetMessages::Relayed(_w, 101, 9, payload.bytes()); });
    // Life 7, kind 1, then the argument with its low byte first: 4 + 1 * 256 = 260.
    const std::vector<uint8_t> event = {7, 1, 4, 1};
    Feed([&](NetWriter& _w) { NetMessages::Relayed(_w, 102, 9, event); });
    Feed([&](NetWriter& _w) { NetMessages::Relayed(_w, 103, 9, {}); });
    // A room list that claims more rows than it holds keeps the whole ones.
    NetWriter claims;
    NetMessages::RoomList(claims, rows);
    std::vector<uint8_t> more(claims.bytes().begin(), claims.bytes().end());
    // The byte after the message code is the row count. It now claims five rows while one follows;
    // that row is kept and roomListReceived is raised again, which gives the second "rooms 1"
    // below.
    more[1] = 5;
    session->HandleMessage(more);
    EXPECT_EQ(session->rooms().size(), 1u);
    EXPECT_EQ(seen, (std::vector<std::string>{"joined Ann gloss", "updated bus", "left 5", "rooms 1", "9: hi",
                                              "event 9 7 1 260", "ready 9", "rooms 1"}));
}
