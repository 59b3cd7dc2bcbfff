/*
 * Works the garage's online screen as a player would, by taps and typing, and checks the widgets
 * together with what reaches the relay, the session and the saved settings. A test sets up its
 * relays and starts the garage, usually marks the help as seen so that the screen opens on the
 * room list, and then waits on conditions while the rig runs servers, raw clients and game frame
 * by frame. The settings are shared through static calls, so a test changes them after the garage
 * has started and the rig clears them between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "OnlineScreenRig.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/GameServices.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/gameplay/session/GameSession.h"
#include "game/ui/kit/Segmented.h"
#include "platform/files/Files.h"
#include "platform/ui/TextElement.h"

using namespace OnlineUiTest;
using Bentfold::Loc;

namespace {

class OnlineScreenTest : public Rig {};

bool Drives() {
    auto* session = Bentfold::Gameplay::GameSession::current();
    return session && session->state() == Bentfold::Gameplay::SessionState::Driving;
}

int Lit(Element& _room) {
    int lit = 0;
    for (Element* seat : _room.Query("net-seat")) lit += seat->HasClass("net-seat--on");
    return lit;
}

} // namespace

TEST_F(OnlineScreenTest, TheTileOpensHelpOnceThenRoomsAndQuickPlayHandsOverToTheDrive) {
    RelayServer& relay = AddRelay();
    StartWith(&relay);
    // The fields are name, public, player limit and map. Quick play can reach this room because it
    // is public and has three of four seats free.
    RawClient& host = Host(relay, "QUIK", RoomSettings{"Evening", true, 4, "Polygon"});

    // The help flag is clear after the rig's reset, so the first opening lands on the help page
    // and sets it; the second opening further down then lands on the rooms.
    OnlineScreen& first = OpenScreen();
    EXPECT_EQ(first.page(), Page::Help);
    EXPECT_TRUE(OnlineService::settings().helpSeen);
    EXPECT_TRUE(Layer().HasClass("net-screen--open"));
    EXPECT_EQ(Content().Query("net-help").size(), 5u);
    EXPECT_EQ(TextOf(Layer().Q("net-chip__text")), OnlineService::nickname());
    // Back closes the screen: the layer leaves the garage after its closing animation.
    Tap(*Layer().Q("btn--back"));
    EXPECT_EQ(OnlineScreen::current(), nullptr);
    Pass(400);
    EXPECT_EQ(screen()->root()->Q("net-screen"), nullptr);

    OnlineScreen& second = OpenScreen();
    EXPECT_EQ(second.page(), Page::Rooms);
    EXPECT_TRUE(NavItem("net.rooms")->HasClass("net-nav__item--on"));
    ASSERT_TRUE(Until([&] { return Screen().roomList() && Screen().roomList()->Q("net-room"); }));
    EXPECT_EQ(TextOf(Screen().roomList()->Q("net-room__code")), "QUIK");
    EXPECT_EQ(TextOf(Content().Q("net-list__status")), AddressOf(relay));

    Tap(*Content().Q("net-quick"));
    EXPECT_TRUE(Screen().waitingJoin());
    EXPECT_TRUE(Overlay());
    EXPECT_EQ(TextOf(Layer().Q("net-connecting__text")), Loc::Format("net.connecting", "Test"));
    ASSERT_TRUE(Until([] { return InRoom(); }));
    EXPECT_EQ(NetSession::instance()->roomCode(), "QUIK");
    // Loading a drive can take far longer in real time than a network answer, hence 60 seconds
    // instead of the default 10.
    ASSERT_TRUE(Until([] { return Drives(); }, 60.0));
    EXPECT_TRUE(InRoom()) << "the hand-over keeps the room";
    // Two members are the raw host and the game: quick play joined the open room and did not make
    // one of its own.
    EXPECT_EQ(relay.FindRoom("QUIK")->members.size(), 2u);
    (void)host;
}

TEST_F(OnlineScreenTest, CreateSendsTheFormsChoicesAndTheSavedSizeSetsTheFirstChoice) {
    RelayServer& relay = AddRelay();
    StartWith(&relay);
    OnlineService::settings().helpSeen = true;
    // The choices are not consecutive: the second is 4 and the third 6, so 5 matches none and the
    // first is shown.
    OnlineService::settings().maxPlayers = 5;
    OpenScreen();
    ShowPage("net.create");
    auto segments = Content().Query("segmented");
    ASSERT_EQ(segments.size(), 2u);
    auto* size = static_cast<Bentfold::UI::Segmented*>(segments[0]);
    auto* visibility = static_cast<Bentfold::UI::Segmented*>(segments[1]);
    EXPECT_EQ(size->index(), 0) << "a saved 5 is not a choice";
    EXPECT_EQ(visibility->index(), 0);
    std::vector<Platform::Ui::TextField*> fields = Fields(Content());
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]->value(), OnlineService::nickname());
    EXPECT_EQ(fields[0]->maxLength(), 24);
    // The player's selected map is chosen first; another card takes the mark alone.
    auto cards = Content().Query("net-map");
    ASSERT_GE(cards.size(), 2u);
    EXPECT_TRUE(cards[0]->HasClass("net-map--on"));
    Tap(*cards[1]);
    EXPECT_FALSE(cards[0]->HasClass("net-map--on"));
    EXPECT_TRUE(cards[1]->HasClass("net-map--on"));
    // Cards follow the order of the map list, so the card tapped at index 1 stands for maps[1].
    const std::string mapId = screen()->content->maps->maps[1].id;
    EXPECT_EQ(TextOf(Content().Q("net-car")->Q("h3")), screen()->profile->selectedVehicle()->displayName);

    // The spaces at both ends are there to be trimmed: the relay has to get "Night run".
    Type(*fields[0], "  Night run ");
    Tap(*size->items()[2]);
    Tap(*visibility->items()[1]);
    relay.SetFixedCodes({"MADE"});
    Press(Content(), "net.create_go");
    EXPECT_TRUE(Overlay());
    ASSERT_TRUE(Until([] { return InRoom(); }));
    const auto* room = relay.FindRoom("MADE");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->settings.Name, "Night run");
    EXPECT_EQ(room->settings.MaxPlayers, 6);
    EXPECT_FALSE(room->settings.Public);
    EXPECT_EQ(room->settings.MapId, mapId);
    EXPECT_EQ(OnlineService::settings().maxPlayers, 6);
    EXPECT_TRUE(Screen().closed());
}

TEST_F(OnlineScreenTest, CreateShowsTheSavedSizeAndTheNicknameForAnEmptyName) {
    RelayServer& relay = AddRelay();
    StartWith(&relay);
    OnlineService::settings().helpSeen = true;
    OnlineService::settings().maxPlayers = 4;
    OnlineService::settings().isPublic = false;
    OpenScreen();
    ShowPage("net.create");
    auto segments = Content().Query("segmented");
    // Unlike the saved 5 in the test above, 4 is a choice and takes index 1; a saved private room
    // takes index 1 of the visibility.
    EXPECT_EQ(static_cast<Bentfold::UI::Segmented*>(segments[0])->index(), 1);
    EXPECT_EQ(static_cast<Bentfold::UI::Segmented*>(segments[1])->index(), 1);
    Type(*Fields(Content())[0], "   ");
    relay.SetFixedCodes({"NICK"});
    Press(Content(), "net.create_go");
    ASSERT_TRUE(Until([] { return InRoom(); }));
    EXPECT_EQ(relay.FindRoom("NICK")->settings.Name, OnlineService::nickname());
    EXPECT_EQ(relay.FindRoom("NICK")->settings.MaxPlayers, 4);
}

TEST_F(OnlineScreenTest, TheCodeFieldUpperCasesAsTypedAndJoinsWithFourLettersOnly) {
    RelayServer& relay = AddRelay();
    StartWith(&relay);
    OnlineService::settings().helpSeen = true;
    // The room is private, so the join has to come from the code alone.
    Host(relay, "ABCD", RoomSettings{"Private", false, 4, "Polygon"});
    OpenScreen();
    Platform::Ui::TextField* code = static_cast<Platform::Ui::TextField*>(Content().Q("net-code__field"));
    ASSERT_NE(code, nullptr);
    Type(*code, "ab");
    EXPECT_EQ(code->value(), "AB");
    Tap(*Content().Q("net-code__go"));
    EXPECT_FALSE(Screen().waitingJoin()) << "two letters are no code";
    EXPECT_FALSE(Overlay());
    // Passing false keeps the "AB" already there: adding "cde" would make five letters, and the
    // last is refused.
    Type(*code, "cde", false);
    EXPECT_EQ(code->value(), "ABCD") << "the field holds four";
    Tap(*Content().Q("net-code__go"));
    EXPECT_TRUE(Screen().waitingJoin());
    ASSERT_TRUE(Until([] { return InRoom(); }));
    EXPECT_EQ(NetSession::instance()->roomCode(), "ABCD");
}

TEST_F(OnlineScreenTest, TheRoomListRefreshesEveryFiveSecondsAndShowsFullRooms) {
    RelayServer& relay = AddRelay();
    StartWith(&relay);
    // The relays are destroyed near the end of this test, and the session should report that after
    // 4 seconds.
    GiveUpQuickly();
    OnlineService::settings().helpSeen = true;
    // When the lists arrive: the one asked for on opening, then one every five seconds.
    // Times on the UI's clock, which the screen's timer runs on.
    auto uiNow = [this] { return panel().scheduler().now().value_or(0); };
    std::vector<int64_t> lists;
    const auto token = NetSession::Ensure().roomListReceived.Add([&] { lists.push_back(uiNow()); });
    const int64_t opened = uiNow();
    // Tapped directly instead of through OpenScreen, whose 300 ms of frames could bring the first
    // list and replace the loading text.
    Tap(*Find(*screen()->root(), "nav-tile--net-tab"));
    EXPECT_EQ(TextOf(Content().Q("net-list__status")), Loc::Get("net.loading_rooms"));
    ASSERT_TRUE(Until([] { return Screen().roomList()->Q("net-empty") != nullptr; }));
    EXPECT_NE(ButtonOf(*Screen().roomList(), "net.create"), nullptr);

    Host(relay, "OPEN", RoomSettings{"Open one", true, 4, "Polygon"});
    Host(relay, "PACK", RoomSettings{"Packed", true, 2, "nowhere"});
    Joiner(relay, "PACK");
    ASSERT_TRUE(Until([&] { return relay.FindRoom("PACK")->members.size() == 2; }));
    // A list may catch the packed room before its second player; the next one shows it full.
    ASSERT_TRUE(Until(
        [] { return Screen().roomList()->Query("net-room").size() == 2 && Screen().roomList()->Q("net-room--full"); },
        12.0));
    ASSERT_GE(lists.size(), 2u);
    EXPECT_GE(lists[1] - opened, 4900) << "the second list comes with the timer";
    // The handler writes to locals of this test, so it is taken off while they still exist.
    NetSession::instance()->roomListReceived.Remove(token);
    for (Element* room : Screen().roomList()->Query("net-room")) {
        const std::string code = TextOf(room->Q("net-room__code"));
        const bool full = code == "PACK";
        EXPECT_EQ(room->HasClass("net-room--full"), full) << code;
        // There is one seat for each place in the room, and the lit ones are the members: OPEN has
        // its host alone, so 1 of 4.
        EXPECT_EQ(room->Query("net-seat").size(), full ? 2u : 4u);
        EXPECT_EQ(Lit(*room), full ? 2 : 1);
        EXPECT_EQ(TextOf(room->Q("net-room__count")), full ? "2/2" : "1/4");
        Element* join = room->Q("net-room__join");
        EXPECT_EQ(join->enabledSelf(), !full);
        EXPECT_EQ(TextOf(join->Q("btn__label")), Loc::Get(full ? "net.full" : "net.join"));
        // The map's display name, or the raw id of an unknown map.
        const std::string meta = TextOf(room->Q("net-room__meta"));
        // rfind with position 0 finds only a match at the very start, so this checks that the line
        // begins with the map.
        EXPECT_EQ(meta.rfind(full ? "nowhere" : screen()->content->maps->Find("Polygon")->displayName, 0), 0u) << meta;
        EXPECT_NE(meta.find(Loc::Format("net.host", "Hoster")), std::string::npos) << meta;
    }

    // A failed list request outside a join only changes the status line.
    std::vector<Element*> before;
    for (const auto& toast : screen()->toasts->layer().children()) before.push_back(toast.get());
    relays.clear();
    raws.clear();
    ASSERT_TRUE(Until([] { return !NetSession::instance()->lastError().empty(); }, 15.0));
    Frames(2);
    EXPECT_EQ(TextOf(Content().Q("net-list__status")),
              Loc::Format(NetSession::instance()->lastError(), NetSession::instance()->lastErrorArg()));
    for (const auto& toast : screen()->toasts->layer().children())
        EXPECT_NE(std::find(before.begin(), before.end(), toast.get()), before.end()) << TextOf(toast.get());
}

TEST_F(OnlineScreenTest, ServersAreAddedSelectedAndRemovedButNeverTheLast) {
    StartWith(nullptr);
    OnlineService::settings().helpSeen = true;
    OpenScreen();
    Tap(*Layer().Query("net-chip")[1]);
    ASSERT_EQ(Screen().page(), Page::Servers);
    const std::size_t official = OnlineService::servers().size();
    EXPECT_EQ(Content().Query("net-server").size(), official);

    std::vector<Platform::Ui::TextField*> fields = Fields(Content());
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->maxLength(), 24);
    EXPECT_EQ(fields[1]->maxLength(), 64);
    Type(*fields[0], "Mine");
    // 99999 is above 65535, the highest port, so the address is refused and nothing is added.
    Type(*fields[1], "host:99999");
    Press(Content(), "net.server_add");
    bool bad = false;
    EXPECT_EQ(LastToast(&bad), Loc::Get("net.server_bad"));
    EXPECT_TRUE(bad);
    EXPECT_EQ(fields[1]->value(), "host:99999") << "the fields stay as typed";
    EXPECT_EQ(OnlineService::servers().size(), official);

    Type(*fields[1], "127.0.0.1:9999");
    Press(Content(), "net.server_add");
    EXPECT_EQ(LastToast(&bad), Loc::Get("net.server_added"));
    EXPECT_FALSE(bad);
    ASSERT_EQ(Content().Query("net-server").size(), official + 1);
    Element* added = Content().Query("net-server").back();
    EXPECT_TRUE(added->HasClass("net-server--on"));
    EXPECT_EQ(TextOf(added->Q("caption")), "127.0.0.1:9999");
    EXPECT_NE(added->Q("tag--green"), nullptr);
    EXPECT_EQ(TextOf(Layer().Query("net-chip__text")[1]), "Mine");

    // Another server is used: the selection and the chip follow.
    Press(*Content().Query("net-server")[0], "net.server_use");
    EXPECT_TRUE(Content().Query("net-server")[0]->HasClass("net-server--on"));
    EXPECT_EQ(TextOf(Layer().Query("net-chip__text")[1]), OnlineService::servers()[0].name);

    // Deleting down to one server leaves no delete button.
    while (Content().Query("net-server").size() > 1) Tap(*Content().Q("net-server__delete"));
    EXPECT_EQ(OnlineService::servers().size(), 1u);
    EXPECT_EQ(Content().Q("net-server__delete"), nullptr);
}

TEST_F(OnlineScreenTest, TheNicknameIsCleanedSavedAndShown) {
    StartWith(nullptr);
    OnlineService::settings().helpSeen = true;
    OpenScreen();
    Tap(*Layer().Query("net-chip")[0]);
    ASSERT_EQ(Screen().page(), Page::Profile);
    std::vector<Platform::Ui::TextField*> fields = Fields(Content());
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]->maxLength(), 16);
    EXPECT_EQ(fields[0]->value(), OnlineService::nickname());

    const std::string before = OnlineService::nickname();
    const std::size_t toasts = screen()->toasts->layer().childCount();
    // Angle brackets are cleaned away, so nothing remains of this name; the old one stays and no
    // toast appears.
    Type(*fields[0], "<>");
    Press(Content(), "net.save");
    EXPECT_EQ(OnlineService::nickname(), before) << "nothing usable is left";
    EXPECT_EQ(screen()->toasts->layer().childCount(), toasts);

    // The field is looked up again, as saving may have built the page anew. The spaces and
    // brackets go and "zed" is left.
    Type(*Fields(Content())[0], "  <zed>");
    Press(Content(), "net.save");
    EXPECT_EQ(OnlineService::nickname(), "zed");
    EXPECT_EQ(LastToast(), Loc::Get("net.saved"));
    EXPECT_EQ(TextOf(Layer().Query("net-chip__text")[0]), "zed");
    EXPECT_EQ(TextOf(Content().Q("net-avatar__letter")), "Z");
    // Written at once.
    Bentfold::SaveService* saves = Bentfold::GameServices::Get<Bentfold::SaveService>();
    // Read from the file and not from the service, since only the file shows that the name was
    // written.
    std::optional<std::string> file = Platform::Files::ReadText(saves->path());
    ASSERT_TRUE(file.has_value());
    EXPECT_NE(file->find("\"zed\""), std::string::npos);
}

TEST_F(OnlineScreenTest, EveryFailureOfAJoinIsABadToastAndCancelDropsTheRequest) {
    RelayServer& relay = AddRelay();
    RelaySettings tiny;
    // Room for one client, which Player takes below, so the game is turned away with the
    // server_full error.
    tiny.capacity = 1;
    RelayServer& crowded = AddRelay(tiny);
    StartWith(&relay);
    GiveUpQuickly();
    Player(crowded);
    OnlineService::settings().helpSeen = true;
    Host(relay, "FULL", RoomSettings{"Two", true, 2, "Polygon"});
    Joiner(relay, "FULL");
    ASSERT_TRUE(Until([&] { return relay.FindRoom("FULL")->members.size() == 2; }));
    // The host speaks a protocol version one above the game's, so joining its room gives the newer
    // error and not the older one.
    Host(relay, "NEWR", RoomSettings{"New", true, 4, "Polygon"}, Bentfold::Net::NetConst::MultiplayerVersion + 1);
    // Only the relay: a join by code would move on to every listed server.
    while (OnlineService::servers().size() > 1) OnlineService::RemoveServer(0);
    ASSERT_EQ(OnlineService::server().name, "Test");
    OpenScreen();

    // One way for a join to fail. The key names the server entry and is also the expected error;
    // an empty code means quick play, any other is typed into the code field.
    struct Case {
        std::string key;
        std::string address;
        std::string code;
    };
    const std::string dead = "127.0.0.1:" + std::to_string(DeadPort());
    const std::vector<Case> cases = {
        {"net.err.notfound", AddressOf(relay), "ZZZZ"},
        {"net.err.full", AddressOf(relay), "FULL"},
        {"net.err.newer", AddressOf(relay), "NEWR"},
        {"net.err.server_full", AddressOf(crowded), ""},
        {"net.err.unreachable", dead, ""},
        {"net.err.address", "no-such-host.invalid:9060", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A newly added server becomes the selected one, so the join goes to this case's address,
        // and the removal at the end takes out the same entry.
        ASSERT_TRUE(OnlineService::AddServer(c.key, c.address));
        OnlineScreen::current()->Show(Page::Rooms);
        Frames(2);
        if (c.code.empty()) {
            Tap(*Content().Q("net-quick"));
        } else {
            auto* code = static_cast<Platform::Ui::TextField*>(Content().Q("net-code__field"));
            Type(*code, c.code);
            Tap(*Content().Q("net-code__go"));
        }
        // An address that does not resolve fails at once.
        ASSERT_TRUE(Until([] { return !Screen().waitingJoin(); }, 15.0));
        bool bad = false;
        const std::string toast = LastToast(&bad);
        EXPECT_TRUE(bad);
        EXPECT_EQ(NetSession::instance()->lastError(), c.key);
        EXPECT_EQ(toast, Loc::Format(c.key, NetSession::instance()->lastErrorArg()));
        EXPECT_FALSE(Overlay());
        EXPECT_FALSE(InRoom());
        OnlineService::RemoveServer(OnlineService::selectedServer());
    }

    // No server here hosts an older room: the silent server's answer is scripted.
    ASSERT_TRUE(OnlineService::AddServer("Old", dead));
    Type(*static_cast<Platform::Ui::TextField*>(Content().Q("net-code__field")), "OLDR");
    Tap(*Content().Q("net-code__go"));
    ASSERT_TRUE(Screen().waitingJoin());
    NetWriter answer;
    NetMessages::Error(answer, "older", "OLDR");
    // The message goes straight into the session, past the network. "older" comes out as the key
    // net.err.older with the room code as its argument.
    NetSession::instance()->HandleMessage(answer.bytes());
    Frames(1);
    bool bad = false;
    EXPECT_EQ(LastToast(&bad), Loc::Format("net.err.older", "OLDR"));
    EXPECT_TRUE(bad);
    EXPECT_FALSE(Overlay());
    OnlineService::RemoveServer(OnlineService::selectedServer());

    // Cancel while connecting to a server that never answers: no toast, no connection.
    NetSession::instance()->disconnectTimeoutMs = 8000;
    ASSERT_TRUE(OnlineService::AddServer("Silent", dead));
    Tap(*Content().Q("net-quick"));
    ASSERT_TRUE(Overlay());
    std::vector<Element*> before;
    for (const auto& toast : screen()->toasts->layer().children()) before.push_back(toast.get());
    // Pressed without a frame after it: the room list's timer may connect again in the next one.
    Platform::Ui::Button* cancel = ButtonOf(Screen().connecting(), "net.cancel");
    ASSERT_NE(cancel, nullptr);
    // The layout is brought up to date first, as the button's bounds are read from it; pointer
    // events take screen positions, so its centre is converted.
    panel().Validate();
    const Platform::Vec2 at = panel().PanelToScreen(cancel->worldBound().center());
    panel().PointerDown(1, at);
    panel().PointerUp(1, at);
    EXPECT_EQ(NetSession::instance()->state(), NetSession::State::Offline);
    Frames(1);
    EXPECT_FALSE(Overlay());
    EXPECT_FALSE(Screen().waitingJoin());
    Pass(500);
    for (const auto& toast : screen()->toasts->layer().children())
        EXPECT_NE(std::find(before.begin(), before.end(), toast.get()), before.end()) << TextOf(toast.get());
}

TEST_F(OnlineScreenTest, WithTheSwitchOffThereIsNoTileNoOnlineTextAndNoConnection) {
    // Set before Start, so the garage is built with the switch already off.
    Bentfold::Net::UI::OnlineTab::SetEnabledForTests(false);
    Start();
    Pass(500);
    EXPECT_EQ(Find(*screen()->root(), "nav-tile--net-tab"), nullptr);
    for (Element* e : panel().root().Query("")) {
        // rfind at 0 gives 0 only for a name that begins with "net-", so a class of the online
        // screens found here fails the test.
        for (const std::string& name : e->classes()) EXPECT_NE(name.rfind("net-", 0), 0u) << name;
        auto* text = dynamic_cast<Platform::Ui::TextElement*>(e);
        if (!text || text->text().empty()) continue;
        for (const char* key : {"net.tab", "net.tab.sub", "net.quick", "net.offline"})
            EXPECT_NE(text->text(), Loc::Get(key)) << key;
    }
    // Ensure would create a session, so nothing in this test may call it.
    EXPECT_EQ(NetSession::instance(), nullptr) << "no network session at start";
}

TEST_F(OnlineScreenTest, ClosingWhileConnectedOutsideARoomDropsTheConnection) {
    RelayServer& relay = AddRelay();
    StartWith(&relay);
    OnlineService::settings().helpSeen = true;
    OpenScreen();
    // The opened screen connects on its own to fetch the room list, so there is a connection
    // without a room.
    ASSERT_TRUE(Until([] { return NetSession::instance()->roomsReceived(); }));
    EXPECT_EQ(NetSession::instance()->state(), NetSession::State::Connected);
    Tap(*Layer().Q("btn--back"));
    EXPECT_EQ(NetSession::instance()->state(), NetSession::State::Offline);
    // The session is offline at once, but the relay learns of it only through further polls.
    ASSERT_TRUE(Until([&] { return relay.clientCount() == 0; }));
}
