/*
 * Drives the static OnlineService against relays listening on local ports and checks what the
 * session holds afterwards. A test starts a relay, selects it in the service, sends one request
 * and waits through Run until the session is in a room. The service keeps its state between tests,
 * so it is reset before the fixture is set up and again after the test.
 */
#include <gtest/gtest.h>

#include <string>

#include "SessionFixture.h"
#include "features/multiplayer/service/OnlineService.h"

using namespace SessionTest;
using Bentfold::Net::OnlineService;

namespace {

// The service's requests against relay servers in this process; no save service is registered,
// so the online record is the run's own.
class OnlineServiceRelay : public SessionFixture {
protected:
    void SetUp() override {
        OnlineService::ResetForTests();
        SessionFixture::SetUp();
    }
    void TearDown() override { OnlineService::ResetForTests(); }

    // ASSERT_TRUE only returns from the function it stands in, so a failed add ends this helper
    // and not the calling test.
    static void Select(const RelayServer& _server) {
        ASSERT_TRUE(OnlineService::AddServer("Test", "127.0.0.1:" + std::to_string(_server.port())));
    }
};

} // namespace

TEST_F(OnlineServiceRelay, CreateRoomSendsTheClampedSizeWithTheNicknameAndKeepsWhatWasGiven) {
    RelayServer& server = AddServer();
    server.SetFixedCodes({"ABCD"});
    Select(server);
    OnlineService::setNickname(" <Ann> ");
    OnlineService::CreateRoom("Dunes", "desert", 12, false);
    ASSERT_TRUE(Run([&] { return InRoom(); }));
    // The 12 asked for is cut to 8 in the request, while the settings checked below keep 12 as
    // given.
    EXPECT_EQ(session->room().MaxPlayers, 8);
    EXPECT_EQ(session->room().Name, "Dunes");
    EXPECT_EQ(session->room().MapId, "desert");
    EXPECT_FALSE(session->room().Public);
    EXPECT_EQ(session->players().at(session->myId()).Name, "Ann");
    EXPECT_TRUE(session->players().at(session->myId()).Car.VehicleId.empty());
    EXPECT_EQ(OnlineService::settings().maxPlayers, 12);
    EXPECT_EQ(OnlineService::settings().roomName, "Dunes");
    EXPECT_EQ(OnlineService::settings().map, "desert");
    EXPECT_FALSE(OnlineService::settings().isPublic);

    OnlineService::RefreshRooms();
    EXPECT_TRUE(Run([&] { return session->roomsReceived(); }));
}

TEST_F(OnlineServiceRelay, JoinRoomMovesOnFromTheSelectedServerToTheOthers) {
    RelayServer& live = AddServer();
    Host(live, "WXYZ");
    Select(live);
    // AddServer selects the entry it adds, so the join starts at the dead port and must go on to
    // the live relay.
    ASSERT_TRUE(OnlineService::AddServer("Dead", "127.0.0.1:" + std::to_string(DeadPort())));
    ASSERT_EQ(OnlineService::server().name, "Dead");
    OnlineService::JoinRoom("WXYZ");
    ASSERT_TRUE(Run([&] { return InRoom(); }, 10.0));
    EXPECT_EQ(session->roomCode(), "WXYZ");
    // The port shows which relay answered, since the selected entry was the dead one.
    EXPECT_EQ(session->server().Port, live.port());
    EXPECT_EQ(session->players().at(session->myId()).Name, OnlineService::nickname());
}

TEST_F(OnlineServiceRelay, QuickJoinPutsThePlayerIntoTheOpenRoom) {
    RelayServer& server = AddServer();
    Host(server, "QQQQ");
    Select(server);
    OnlineService::QuickJoin();
    ASSERT_TRUE(Run([&] { return InRoom(); }));
    EXPECT_EQ(session->roomCode(), "QQQQ");
}
