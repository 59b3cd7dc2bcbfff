/*
 * Checks the colour, scale and opacity rules of the online HUD by plain calls, then the HUD itself
 * in a drive with a second player. The fixture keeps the game, a relay and a raw client in one
 * process, and Step moves all three forward together. JoinAndDrive has to come first: it opens the
 * room, brings the client in, starts the drive and waits for the client's car copy, which the tag
 * checks need. The test then works through the HUD within that one drive, so a later part builds
 * on what earlier ones left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HudDriveSupport.h"
#include "RawClient.h"
#include "features/multiplayer/mode/OnlineMode.h"
#include "features/multiplayer/mode/OnlineNotices.h"
#include "features/multiplayer/runtime/NetCars.h"
#include "features/multiplayer/runtime/NetSession.h"
#include "features/multiplayer/service/OnlineService.h"
#include "features/multiplayer/shared/CarFlags.h"
#include "features/multiplayer/shared/NetMessages.h"
#include "features/multiplayer/ui/OnlineHud.h"
#include "features/multiplayer/ui/OnlineUi.h"
#include "game/gameplay/camera/VehicleCamera.h"
#include "game/gameplay/content/GameContent.h"
#include "platform/base/Mat4.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvSoftBody.h"
#include "tools/relay/RelayServer.h"

using namespace Bentfold::Net;
using Bentfold::Loc;
using Bentfold::Net::UI::OnlineHud;
using Bentfold::Relay::RelayServer;
using Bentfold::Relay::RelaySettings;
using Platform::Ui::Element;
using Platform::Ui::Label;
using RelayTest::RawClient;

TEST(OnlineHudRules, DotColoursSlotColoursAndTagScale) {
    // Each limit is tried on both sides: 79 is still good and 80 fair, 159 still fair and 160
    // poor. With false as the first argument even a ping of 10 gives the offline colour.
    EXPECT_EQ(OnlineHud::DotColor(true, 79), OnlineHud::GoodDot);
    EXPECT_EQ(OnlineHud::DotColor(true, 80), OnlineHud::FairDot);
    EXPECT_EQ(OnlineHud::DotColor(true, 159), OnlineHud::FairDot);
    EXPECT_EQ(OnlineHud::DotColor(true, 160), OnlineHud::PoorDot);
    EXPECT_EQ(OnlineHud::DotColor(false, 10), OnlineHud::OfflineDot);
    // Slots outside the palette still get a colour: 9 wraps round to that of 1, and -3 shares that
    // of 3.
    EXPECT_EQ(OnlineHud::SlotColor(9), OnlineHud::SlotColor(1));
    EXPECT_EQ(OnlineHud::SlotColor(-3), OnlineHud::SlotColor(3));
    EXPECT_EQ(OnlineHud::SlotColor(0), (Platform::Color{0.22f, 0.84f, 1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(OnlineHud::TagScale(20.0f), 1.0f);
    EXPECT_FLOAT_EQ(OnlineHud::TagScale(100.0f), 0.55f);
    EXPECT_FLOAT_EQ(OnlineHud::TagScale(0.2f), 1.0f);
    EXPECT_FLOAT_EQ(OnlineHud::TagScale(40.0f), 0.7f);
    EXPECT_FLOAT_EQ(OnlineHud::TagOpacity(80.0f), 1.0f);
    // The values fit a fall of 0.005 per metre beyond 80: at 100 that is 1 - 20 * 0.005 = 0.9, at
    // 250 it is 1 - 170 * 0.005 = 0.15. At 400 the result would be negative, and 0 is expected.
    EXPECT_NEAR(OnlineHud::TagOpacity(100.0f), 0.9f, 1e-5f);
    EXPECT_NEAR(OnlineHud::TagOpacity(250.0f), 0.15f, 1e-5f);
    EXPECT_FLOAT_EQ(OnlineHud::TagOpacity(400.0f), 0.0f);
}

namespace {

// The program in an online drive with a second player: a scripted raw client in the room, whose
// car copy stands beside the player's car.
class OnlineHudDrive : public HudDrive::Fixture, public ::testing::WithParamInterface<HudDrive::Size> {
protected:
    std::unique_ptr<RelayServer> relay;
    std::unique_ptr<RawClient> owner;
    int32_t ownerId = 0;
    Platform::Vec3 ownerPlace{-4.5f, 0.0f, 0.0f};
    bool ownerSends = false;
    int frame = 0;

    void SetUp() override {
        HudDrive::Fixture::SetUp();
        // Both keep state behind static calls that outlasts a fixture, so a test starts by
        // clearing what the one before left.
        OnlineService::ResetForTests();
        OnlineNotices::ResetForTests();
        RelaySettings settings;
        settings.bindHost = "127.0.0.1";
        // Port 0 makes the system pick a free port, which relay->port() reports after Start.
        settings.port = 0;
        relay = std::make_unique<RelayServer>(settings);
        ASSERT_TRUE(relay->Start());
        relay->SetFixedCodes({"ROOM"});
    }
    void TearDown() override {
        // The game is shut down while its server still exists, then the client goes before the
        // relay it is connected to.
        HudDrive::Fixture::TearDown();
        owner.reset();
        relay.reset();
        OnlineService::ResetForTests();
    }

    // Relay first, then the raw client, then the game, so what the relay passes on in this step
    // can be read by both in the same step.
    void Step() {
        relay->Poll(0);
        if (owner) owner->net.Poll();
        // The counter advances only while the owner sends, and every third step sends a state:
        // about 20 a second at the 60 frames a second this test counts with.
        if (owner && ownerSends && ++frame % 3 == 0) SendState();
        Frame();
    }
    void Steps(int _count) {
        for (int i = 0; i < _count; ++i) Step();
    }
    // The condition is tested before the first frame and once more after the last. The default of
    // 900 frames is 15 seconds of game time.
    bool Until(const std::function<bool()>& _done, int _frames = 900) {
        for (int i = 0; i < _frames; ++i) {
            if (_done()) return true;
            Step();
        }
        return _done();
    }
    void SendState() {
        CarStateData s;
        s.Stamp = relay->serverMs();
        s.Life = 1;
        s.Px = ownerPlace.x;
        s.Py = ownerPlace.y;
        s.Pz = ownerPlace.z;
        s.Flags = CarFlags::Engine;
        owner->Send([&](NetWriter& _w) { NetMessages::CarState(_w, s); }, NetConst::ChState,
                    Platform::NetDelivery::Unreliable);
    }
    static NetSession& Net() { return *NetSession::instance(); }
    static OnlineHud& Part() { return *UI::OnlineUi::hud(); }

    // The game opens room "ROOM", the owner joins it, a notice is raised while the drive loads,
    // and the drive stands with its HUD and the owner's copy.
    void JoinAndDrive() {
        Start(GetParam());
        ASSERT_TRUE(OnlineService::AddServer("Test", "127.0.0.1:" + std::to_string(relay->port())));
        OnlineService::CreateRoom("Test", "Polygon", 4, true);
        ASSERT_TRUE(Until([] { return NetSession::inRoom(); }));
        owner = std::make_unique<RawClient>();
        owner->Connect(relay->port());
        ASSERT_TRUE(Until([&] { return owner->connected; }));
        owner->Hello();
        CarSpec car;
        car.VehicleId = "direda_zizi";
        car.ConfigId = "hatchback";
        owner->Send([&](NetWriter& _w) { NetMessages::JoinRoom(_w, "ROOM", "Owner", car); });
        ASSERT_TRUE(Until([&] { return owner->Count(Msg::RoomJoined) > 0; }));
        NetReader joined = owner->First(Msg::RoomJoined).payload();
        // The payload is read in order: the room code has to be taken off before the id the relay
        // gave to this client can be read.
        joined.GetString(16);
        ownerId = joined.GetInt();
        ASSERT_TRUE(Until([&] { return Net().players().contains(ownerId); }));

        OnlineService::StartDrive();
        bool notified = false;
        ASSERT_TRUE(Until([&] {
            Bentfold::SceneFlow* flow = Bentfold::GameServices::Get<Bentfold::SceneFlow>();
            // The moment between the start of loading and the HUD's appearance passes once, so the
            // notice is raised in the first frame that falls in it and the flag stops a second
            // one.
            if (!notified && flow->loading() && !OnlineHud::active()) {
                OnlineHud::Notify("Raised while loading");
                notified = true;
            }
            return Session() && Session()->state() == Bentfold::Gameplay::SessionState::Driving && Hud() &&
                   !flow->loading() && NetCars::current() && Session()->vehicle();
        }));
        ASSERT_TRUE(notified);
        const Platform::Mat4 pose = Session()->vehicle()->frame()->currentTransform();
        // The height is taken from the player's own car on the loaded map, so the copy stands
        // level with it.
        ownerPlace = {-4.5f, pose.c3.y, 0.0f};
        ownerSends = true;
        KvSoftBody* chassis = nullptr;
        ASSERT_TRUE(Until([&] { return NetCars::current()->TryGetCopy(ownerId, chassis); }, 1800));
    }

    static std::vector<std::string> Notices() {
        std::vector<std::string> texts;
        for (const auto& notice : Part().notices()->children())
            texts.push_back(static_cast<Label*>(notice.get())->text());
        return texts;
    }
    static Platform::Camera* Camera() {
        return Session()->vehicleCamera()->gameObject().GetComponent<Platform::Camera>();
    }
    // The owner's tag point and its distance from the camera as the copies report them.
    static NetCars::Tag OwnerTag(Platform::Vec3 _camera) {
        std::vector<NetCars::Tag> tags;
        NetCars::current()->CollectTags(tags, _camera);
        return tags.empty() ? NetCars::Tag{} : tags[0];
    }
    // Puts the camera _distance metres from the owner's tag, looking at it or away from it, and
    // refreshes the HUD at once.
    Label* TagSeenFrom(float _distance, bool _facing) {
        Platform::Transform& camera = Camera()->transform();
        const NetCars::Tag tag = OwnerTag(camera.position());
        const Platform::Vec3 back{0.0f, 0.0f, -1.0f};
        // For 20 metres the camera stands at the tag's position minus 20 in z. Facing it means
        // looking along +z, and looking along -z puts the tag behind the camera.
        const Platform::Vec3 at = tag.position + back * _distance;
        camera.setPosition(at);
        camera.setRotation(Platform::Quat::LookRotation(_facing ? -back : back));
        // Ticked directly, so no game frame comes between placing the camera and reading the tag.
        Part().Tick();
        return Part().tagOf(ownerId);
    }
};

} // namespace

TEST_P(OnlineHudDrive, ChipPlayersNoticesAndNameTags) {
    JoinAndDrive();
    // A failed ASSERT in JoinAndDrive returns from that function only, so the test has to stop
    // here itself.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(OnlineHud::active(), &Part());
    ASSERT_NE(Part().layer(), nullptr);
    EXPECT_TRUE(Hud()->root()->IsAncestorOf(*Part().layer()));

    // The notice raised during loading waited for the HUD, then the room code followed.
    std::vector<std::string> notices = Notices();
    ASSERT_GE(notices.size(), 2u);
    EXPECT_EQ(notices[0], "Raised while loading");
    EXPECT_EQ(notices[1], Loc::Format("net.code_copied", "ROOM"));

    Step();
    Part().Tick();
    EXPECT_EQ(Part().chipText()->text(), "ROOM   2/4   " + Loc::Format("net.ping", Net().pingMs()));
    EXPECT_EQ(Part().pingDot()->inlineStyle().backgroundColor, OnlineHud::DotColor(true, Net().pingMs()));

    // The chip opens the player list, by slot, the own player starred.
    EXPECT_TRUE(Part().players()->HasClass("hidden"));
    Tap(*Part().chip());
    ASSERT_FALSE(Part().players()->HasClass("hidden"));
    ASSERT_EQ(Part().players()->childCount(), 2);
    const std::string car =
        Bentfold::GameServices::Get<Bentfold::Gameplay::GameContent>()->vehicles->Find("direda_zizi")->displayName;
    Element& mine = *Part().players()->children()[0];
    Element& theirs = *Part().players()->children()[1];
    EXPECT_EQ(static_cast<Label*>(mine.Q("net-hud__player-name"))->text(), OnlineService::nickname());
    EXPECT_NE(mine.Q("net-hud__me"), nullptr);
    EXPECT_EQ(theirs.Q("net-hud__me"), nullptr);
    EXPECT_EQ(static_cast<Label*>(theirs.Q("net-hud__player-name"))->text(), "Owner");
    EXPECT_EQ(static_cast<Label*>(theirs.Q("net-hud__player-car"))->text(), car);
    EXPECT_EQ(mine.Q("net-hud__dot")->inlineStyle().backgroundColor, OnlineHud::SlotColor(0));
    EXPECT_EQ(theirs.Q("net-hud__dot")->inlineStyle().backgroundColor, OnlineHud::SlotColor(1));

    // Notices come in after 16 ms, go out at 3200 ms and leave at 3600 ms.
    OnlineHud::Notify("Fresh");
    // The shared pointer keeps the notice alive after the HUD has dropped it, so its parent can
    // still be asked for at the end.
    const std::shared_ptr<Element> fresh = Part().notices()->children().back();
    EXPECT_EQ(static_cast<Label*>(fresh.get())->text(), "Fresh");
    EXPECT_FALSE(fresh->HasClass("net-hud__notice--in"));
    Steps(3);
    EXPECT_TRUE(fresh->HasClass("net-hud__notice--in"));
    Steps(177); // 3.0 s
    EXPECT_TRUE(fresh->HasClass("net-hud__notice--in"));
    // 195 frames so far: past 3200 ms, when the notice loses its class, but before 3600 ms, when
    // it is removed.
    Steps(15); // 3.25 s
    EXPECT_FALSE(fresh->HasClass("net-hud__notice--in"));
    EXPECT_EQ(fresh->parent(), Part().notices());
    Steps(30); // 3.75 s
    EXPECT_EQ(fresh->parent(), nullptr);

    // Name tags, scaled and faded by distance, hidden far away and behind the camera.
    Step();
    Label* tag = TagSeenFrom(20.0f, true);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->text(), "Owner");
    EXPECT_FALSE(tag->HasClass("hidden"));
    EXPECT_EQ(tag->inlineStyle().borderBottomColor, OnlineHud::SlotColor(1));
    EXPECT_NEAR(tag->inlineStyle().scale->x, 1.0f, 1e-3f);
    EXPECT_NEAR(*tag->inlineStyle().opacity, 1.0f, 1e-3f);
    tag = TagSeenFrom(100.0f, true);
    EXPECT_FALSE(tag->HasClass("hidden"));
    EXPECT_NEAR(tag->inlineStyle().scale->x, 0.55f, 1e-3f);
    EXPECT_NEAR(*tag->inlineStyle().opacity, 0.9f, 2e-3f);
    tag = TagSeenFrom(300.0f, true);
    EXPECT_TRUE(tag->HasClass("hidden"));
    // The same 20 metres as the visible case, so only the direction can hide the tag.
    tag = TagSeenFrom(20.0f, false);
    EXPECT_TRUE(tag->HasClass("hidden")) << "behind the camera";

    // The drive as the player sees it, the list open, in both languages.
    for (Bentfold::Language language : {Bentfold::Language::English, Bentfold::Language::Russian}) {
        Loc::SetLanguage(language);
        Steps(24);
        Shot(std::string("online-hud-") + (language == Bentfold::Language::Russian ? "ru" : "en"));
    }
    Loc::SetLanguage(Bentfold::Language::English);

    // A player who leaves is announced by their tag's name.
    ownerSends = false;
    owner->Send([](NetWriter& _w) { NetMessages::LeaveRoom(_w); });
    ASSERT_TRUE(Until([&] { return !Net().players().contains(ownerId); }, 300));
    Step();
    EXPECT_EQ(Notices().back(), Loc::Format("net.left", "Owner"));
}

// Each size runs the whole drive again, with its own relay and room, once at 20:9 and once at
// 16:9. The size also gives the test its name.
INSTANTIATE_TEST_SUITE_P(Sizes, OnlineHudDrive,
                         ::testing::Values(HudDrive::Size{2400, 1080}, HudDrive::Size{1280, 720}),
                         [](const auto& _info) { return HudDrive::SizeName(_info.param); });
