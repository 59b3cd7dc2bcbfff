/*
 * Runs a NetSession against relay servers in the same process, with raw protocol clients as the
 * other players, and checks both ends: the session's state and events on one side, the received
 * messages and server counters on the other. Servers, raw clients and frames move on only while
 * Run or RunFrames steps them, so a test makes a request, waits for a condition and then looks at
 * the results. Event handlers write into locals of the test, and many of the waits watch those
 * locals.
 */
#include "SessionFixture.h"

using namespace SessionTest;
using Platform::NetDelivery;
using RelayTest::Message;

namespace {

using Session = SessionFixture;

} // namespace

TEST_F(Session, CreatesARoomAfterOneHelloAndReusesTheConnection) {
    RelayServer& server = AddServer();
    server.SetFixedCodes({"ABCD"});
    int joins = 0;
    session->joined.Add([&] { ++joins; });
    session->CreateRoom(EndpointOf(server), "Ann", Car("van"), Room(6));
    // No frame has run since the call, so the request is still waiting for its connection.
    EXPECT_EQ(session->state(), NetSession::State::Connecting);
    ASSERT_TRUE(Run([&] { return InRoom(); }));
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(session->roomCode(), "ABCD");
    EXPECT_GT(session->myId(), 0);
    EXPECT_EQ(session->mySlot(), 0);
    EXPECT_EQ(session->room().MaxPlayers, 6);
    ASSERT_EQ(session->players().size(), 1u);
    EXPECT_EQ(session->players().at(session->myId()).Name, "Ann");
    EXPECT_EQ(session->server().ToString(), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_TRUE(log.Contains("[Net] room ABCD on 127.0.0.1:"));
    EXPECT_TRUE(log.Contains("my id " + std::to_string(session->myId()) + ", slot 0, players 1, map desert"));

    // A second request to the connected server goes at once, without a new Hello.
    session->RequestRoomList(EndpointOf(server));
    ASSERT_TRUE(Run([&] { return session->roomsReceived(); }));
    ASSERT_EQ(session->rooms().size(), 1u);
    EXPECT_EQ(session->rooms()[0].Code, "ABCD");
    // One connection and one Hello after two requests show that the room list went over the
    // connection the room was made on.
    EXPECT_EQ(server.stats().accepted, 1);
    EXPECT_EQ(server.stats().hellos, 1);
    EXPECT_GT(session->bytesSent(), 0);
    EXPECT_GT(session->bytesReceived(), 0);
}

TEST_F(Session, JoinsByCodeAndQuickJoinsAndFollowsTheRoom) {
    RelayServer& server = AddServer();
    RawClient& host = Host(server, "ROOM");
    // The code is trimmed and put in upper case, so " room " finds ROOM. With nullptr there is no
    // list of further servers to try.
    session->JoinRoom(EndpointOf(server), nullptr, " room ", "Bob", Car("truck"));
    ASSERT_TRUE(Run([&] { return InRoom(); }));
    EXPECT_EQ(session->roomCode(), "ROOM");
    EXPECT_EQ(session->players().size(), 2u);
    EXPECT_EQ(session->mySlot(), 1);

    std::vector<int32_t> leftIds;
    std::vector<std::string> updated;
    session->playerLeft.Add([&](int32_t _id) { leftIds.push_back(_id); });
    session->playerUpdated.Add([&](const PlayerInfo& _p) { updated.push_back(_p.Car.VehicleId); });
    host.Send([](NetWriter& _w) { NetMessages::UpdateCar(_w, Car("bus")); });
    ASSERT_TRUE(Run([&] { return updated.size() == 1; }));
    EXPECT_EQ(updated[0], "bus");
    session->SendCar(Car("tank"));
    // SendCar changes the local player entry before it returns; no frame runs between the call and
    // this check. The wait below covers the way through the relay to the host.
    EXPECT_EQ(session->players().at(session->myId()).Car.VehicleId, "tank");
    ASSERT_TRUE(Run([&] { return host.Count(Msg::PlayerUpdated) == 1; }));
    host.net.Stop();
    ASSERT_TRUE(Run([&] { return leftIds.size() == 1; }));
    EXPECT_EQ(session->players().size(), 1u);

    // Quick play lands in the open room.
    session->Leave();
    RawClient& other = Host(server, "OPEN");
    (void)other;
    session->QuickJoin(EndpointOf(server), "Bob", Car("truck"), "");
    ASSERT_TRUE(Run([&] { return InRoom(); }));
    EXPECT_EQ(session->roomCode(), "OPEN");
}

TEST_F(Session, JoinErrorsFailWithTheirKeysAndTheRoomCode) {
    RelayServer& server = AddServer();
    Host(server, "TINY", Room(2));
    Player(server).Send([](NetWriter& _w) { NetMessages::JoinRoom(_w, "TINY", "P", Car("van")); });
    // The session has to meet a full room later, so both places must be taken before it tries to
    // join.
    ASSERT_TRUE(Run([&] { return server.FindRoom("TINY")->members.size() == 2; }));
    server.SetFixedCodes({"NEWR"});
    // Built by hand because Player sends the default Hello. This client passes 2 instead, and
    // joining the room it creates then fails with net.err.newer.
    RawClient& future = *raws.emplace_back(std::make_unique<RawClient>());
    future.Connect(server.port());
    ASSERT_TRUE(Run([&] { return future.connected; }));
    future.Hello(2);
    future.Send([](NetWriter& _w) { NetMessages::CreateRoom(_w, "F", Car("van"), Room()); });
    ASSERT_TRUE(Run([&] { return server.FindRoom("NEWR") != nullptr; }));

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ZZZZ", "net.err.notfound"}, {"TINY", "net.err.full"}, {"NEWR", "net.err.newer"}};
    for (const auto& [code, key] : cases) {
        int failures = 0;
        // failures lives for one pass of the loop, so the handler that refers to it is removed at
        // the end of the pass. If it stayed, the next failure would write to a variable that no
        // longer exists.
        const auto token = session->failed.Add([&] { ++failures; });
        session->JoinRoom(EndpointOf(server), nullptr, code, "Bob", Car("van"));
        ASSERT_TRUE(Run([&] { return failures == 1; })) << code;
        EXPECT_EQ(session->lastError(), key);
        EXPECT_EQ(session->lastErrorArg(), code);
        EXPECT_EQ(session->state(), NetSession::State::Offline);
        EXPECT_TRUE(log.Contains("[Net] " + key + " " + code));
        session->failed.Remove(token);
    }
}

TEST_F(Session, CarTrafficGoesBothWaysWithSenderIds) {
    RelayServer& server = AddServer();
    RawClient& host = Host(server, "CARS");
    session->JoinRoom(EndpointOf(server), nullptr, "CARS", "Bob", Car("truck"));
    ASSERT_TRUE(Run([&] { return InRoom(); }));
    // RoomJoined begins with the room code, followed by the id given to the receiver. Reading past
    // the code yields the host's id, which the session has to report as the sender of everything
    // the host sends.
    NetReader hostJoined = host.First(Msg::RoomJoined).payload();
    hostJoined.GetString(16);
    const int32_t hostId = hostJoined.GetInt();
    ASSERT_TRUE(session->players().contains(hostId));

    CarStateData mine;
    mine.Life = 2;
    mine.Py = 4.0f;
    session->SendCarState(mine);
    session->SendReady();
    session->SendCarEvent(2, CarEventKind::JointBroken, 7);
    const std::vector<DamageCodec::Item> items = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    session->SendDamage(2, DamageCodec::KindNodes, 1, items, 0, 2);
    // The checks below also read Ready and CarEvent, which this wait does not name. Both were sent
    // before the damage, and the test counts on them arriving no later than it.
    ASSERT_TRUE(Run([&] { return host.Count(Msg::CarShape) == 1 && host.Count(Msg::CarState) == 1; }));
    const Message& state = host.First(Msg::CarState);
    EXPECT_EQ(state.channel, NetConst::ChState);
    EXPECT_EQ(state.delivery, NetDelivery::Sequenced);
    // A relayed message carries the sender's id in front of the payload, so the id has to be read
    // before the car state.
    NetReader stateReader = state.payload();
    EXPECT_EQ(stateReader.GetInt(), session->myId());
    EXPECT_EQ(CarStateData::Read(stateReader).Py, 4.0f);
    EXPECT_EQ(host.First(Msg::Ready).channel, NetConst::ChShape);
    EXPECT_EQ(host.First(Msg::CarEvent).channel, NetConst::ChShape);
    EXPECT_EQ(host.First(Msg::CarShape).delivery, NetDelivery::ReliableOrdered);

    std::vector<int32_t> senders;
    float py = 0;
    std::vector<DamageCodec::Item> damage;
    uint16_t eventArgument = 0;
    std::string chat;
    session->carState.Add([&](int32_t _sender, const CarStateData& _s) {
        senders.push_back(_sender);
        py = _s.Py;
    });
    session->carDamage.Add([&](int32_t _sender, uint8_t, uint8_t, uint8_t, const std::vector<DamageCodec::Item>& _i) {
        senders.push_back(_sender);
        damage = _i;
    });
    session->carEvent.Add([&](int32_t _sender, uint8_t, CarEventKind, uint16_t _a) {
        senders.push_back(_sender);
        eventArgument = _a;
    });
    session->readyReceived.Add([&](int32_t _sender) { senders.push_back(_sender); });
    session->chatReceived.Add([&](int32_t _sender, const std::string& _t) {
        senders.push_back(_sender);
        chat = _t;
    });
    CarStateData theirs;
    theirs.Py = -3.0f;
    host.Send([&](NetWriter& _w) { NetMessages::CarState(_w, theirs); }, NetConst::ChState, NetDelivery::Sequenced);
    // The last two arguments pick the part of items to send, first index and count. With 1 and 1
    // only the second item goes out, so the session must receive one item whose Index is 5.
    host.Send([&](NetWriter& _w) { NetMessages::CarShape(_w, 1, 1, 0, items, 1, 1); }, NetConst::ChShape);
    host.Send([](NetWriter& _w) { NetMessages::CarEvent(_w, 1, CarEventKind::JointBroken, 9); }, NetConst::ChShape);
    host.Send([](NetWriter& _w) { NetMessages::Ready(_w); }, NetConst::ChShape);
    host.Send([](NetWriter& _w) { NetMessages::Chat(_w, "hello there"); });
    // Messages on different channels can overtake each other, so the wait is for five in total and
    // the order of arrival is left unchecked.
    ASSERT_TRUE(Run([&] { return senders.size() == 5; }));
    for (int32_t sender : senders) EXPECT_EQ(sender, hostId);
    EXPECT_EQ(py, -3.0f);
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].Index, 5);
    EXPECT_EQ(eventArgument, 9);
    EXPECT_EQ(chat, "hello there");
}

TEST_F(Session, TheClockConvergesOnTheServerClockDespiteAddedDelay) {
    RelayServer& server = AddServer();
    server.SetDelay(0, 60);
    session->RequestRoomList(EndpointOf(server));
    ASSERT_TRUE(Run([&] { return session->roomsReceived(); }));
    // Nine pings a quarter second apart, then one a second, in frame time; about 10 samples.
    RunFrames(15 * 9 + 60 * 2);
    ASSERT_TRUE(Run([&] { return session->clockValid(); }));
    RunFrames(100);
    const double error = session->serverMs() - server.nowMs();
    // The offset assumes that half the round trip was spent each way, so uneven delay can shift it
    // by up to half a round trip. Relying on the shortest recent round trip keeps that error
    // small, which is what makes the limit of 25 ms reachable with the added delay.
    EXPECT_LT(std::abs(error), 25.0) << "estimate off by " << error << " ms";
}

TEST_F(Session, ChatIsThrottledTrimmedAndCut) {
    RelayServer& server = AddServer();
    RawClient& host = Host(server, "CHAT");
    session->JoinRoom(EndpointOf(server), nullptr, "CHAT", "Bob", Car("truck"));
    EXPECT_FALSE(session->SendChat("not yet"));
    ASSERT_TRUE(Run([&] { return InRoom(); }));
    std::vector<std::pair<int32_t, std::string>> own;
    session->chatReceived.Add([&](int32_t _sender, const std::string& _t) { own.push_back({_sender, _t}); });
    EXPECT_TRUE(session->SendChat("  first  "));
    EXPECT_FALSE(session->SendChat("second")); // within 0.6 s
    EXPECT_FALSE(session->SendChat("   "));
    // The throttle counts frame time, so frames have to run; waiting in wall time alone would not
    // open it again.
    RunFrames(40); // 0.66 s of frame time
    EXPECT_TRUE(session->SendChat(std::string(130, 'x')));
    // No frame runs between the second accepted message and this count, so SendChat itself raises
    // chatReceived, with the session's own id as the sender.
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0], std::make_pair(session->myId(), std::string("first")));
    EXPECT_EQ(own[1].second, std::string(120, 'x'));
    ASSERT_TRUE(Run([&] { return host.Count(Msg::Chat) == 2; }));
    NetReader reader = host.Last(Msg::Chat).payload();
    reader.GetInt();
    EXPECT_EQ(reader.GetString(480), std::string(120, 'x'));
    // A few more frames give a refused message the chance to turn up at the host; the count must
    // stay at two.
    RunFrames(5);
    EXPECT_EQ(host.Count(Msg::Chat), 2);
}

TEST_F(Session, JoinMovesOnAlongTheRouteAfterNotFoundFullOrADeadServer) {
    RelayServer& empty = AddServer();
    RelaySettings crowded;
    crowded.capacity = 1;
    RelayServer& full = AddServer(crowded);
    // This one raw player uses up the capacity of 1, so the session is refused here as full.
    Player(full);
    RelayServer& target = AddServer();
    Host(target, "GOAL");
    const NetSession::Endpoint dead{"127.0.0.1", DeadPort()};
    const std::vector<NetSession::Endpoint> all = {EndpointOf(empty), dead, EndpointOf(full), EndpointOf(target)};
    int failures = 0;
    session->failed.Add([&] { ++failures; });
    // The selected server is also the first entry of the list, yet it is asked once: accepted
    // stays 1 below. Not found, a dead server and a full one each pass the join on to the next
    // entry, and failed is not raised while a later server can still take it.
    session->JoinRoom(EndpointOf(empty), &all, "goal", "Bob", Car("van"));
    // The wait is 10 s instead of the default 5, as the route has to give up on a dead server on
    // the way.
    ASSERT_TRUE(Run([&] { return InRoom(); }, 10.0));
    EXPECT_EQ(session->roomCode(), "GOAL");
    EXPECT_EQ(session->server(), EndpointOf(target));
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(empty.stats().accepted, 1);
    EXPECT_EQ(full.stats().refusedFull, 1);
}

TEST_F(Session, NotFoundEverywhereFailsOnceWithTheCodeAndTheSelectedServerIsAskedOnce) {
    RelayServer& first = AddServer();
    RelayServer& second = AddServer();
    // The selected server stands last in the list here, so asking it first and then walking the
    // whole list would reach it twice and raise its accepted count to 2.
    const std::vector<NetSession::Endpoint> all = {EndpointOf(second), EndpointOf(first)};
    int failures = 0;
    session->failed.Add([&] { ++failures; });
    session->JoinRoom(EndpointOf(first), &all, "NONE", "Bob", Car("van"));
    ASSERT_TRUE(Run([&] { return failures == 1; }));
    // A second failure would need further frames to show, so some run before the count is checked
    // again.
    RunFrames(5);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(session->lastError(), "net.err.notfound");
    EXPECT_EQ(session->lastErrorArg(), "NONE");
    EXPECT_EQ(first.stats().accepted, 1);
    EXPECT_EQ(second.stats().accepted, 1);
}

TEST_F(Session, AFullOrWrongKeyedOrDeadServerFailsWithItsKey) {
    RelaySettings crowded;
    crowded.capacity = 1;
    RelayServer& full = AddServer(crowded);
    Player(full);
    RelaySettings strange;
    strange.key = "Someone/Else123";
    RelayServer& other = AddServer(strange);
    const NetSession::Endpoint dead{"127.0.0.1", DeadPort()};
    struct Case {
        NetSession::Endpoint endpoint;
        std::string key;
    };
    const std::vector<Case> cases = {{EndpointOf(full), "net.err.server_full"},
                                     {EndpointOf(other), "net.err.unreachable"},
                                     {dead, "net.err.unreachable"},
                                     {{"", 9060}, "net.err.address"}};
    for (const Case& c : cases) {
        session->CreateRoom(c.endpoint, "Ann", Car("van"), Room());
        // Failed looks at lastError, so CreateRoom has to clear the error of the case before;
        // otherwise Run would stop after one step with the old key. Two neighbouring cases share a
        // key, and lastErrorArg tells them apart.
        ASSERT_TRUE(Run([&] { return Failed(); })) << c.key;
        EXPECT_EQ(session->lastError(), c.key);
        EXPECT_EQ(session->lastErrorArg(), c.endpoint.ToString());
        EXPECT_EQ(session->state(), NetSession::State::Offline);
    }
    // The server did get the request and refused its key; the session still reports that as
    // unreachable.
    EXPECT_EQ(other.stats().refusedKey, 1);
}

TEST_F(Session, LosingTheRoomRaisesLeftThenFailed) {
    RelayServer& server = AddServer();
    server.SetFixedCodes({"LOST"});
    session->CreateRoom(EndpointOf(server), "Ann", Car("van"), Room());
    ASSERT_TRUE(Run([&] { return InRoom(); }));
    std::vector<std::string> order;
    // Both handlers write into one list, so the order of the two events is checked as well as
    // their number.
    session->left.Add([&] { order.push_back("left"); });
    session->failed.Add([&] { order.push_back("failed"); });
    server.Kick(session->myId());
    ASSERT_TRUE(Run([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"left", "failed"}));
    EXPECT_EQ(session->lastError(), "net.err.lost");
    EXPECT_EQ(session->myId(), -1);
    EXPECT_TRUE(session->roomCode().empty());
    EXPECT_TRUE(session->players().empty());
    EXPECT_FALSE(NetSession::inRoom());

    // Leaving on purpose raises left and no failure; the server drops the empty room.
    session->CreateRoom(EndpointOf(server), "Ann", Car("van"), Room());
    ASSERT_TRUE(Run([&] { return InRoom(); }));
    order.clear();
    session->Leave();
    // Leave raises left before it returns, so this needs no wait. The server learns of it only
    // when it is polled, so the room count below does.
    EXPECT_EQ(order, (std::vector<std::string>{"left"}));
    ASSERT_TRUE(Run([&] { return server.roomCount() == 0; }));
}
