/*
 * Runs one game client against a relay the tests control and a scripted second player, the owner,
 * and checks both directions of the online drive. The owner's packets must build, move and dent
 * the client's copy of its car, and the client's own car must go out as states and damage. Most
 * tests install a callback in `onFrame`, which sends the owner's packets while `Frames` and
 * `Until` advance the game. The rest check car selection, reconnecting, the end of a run and the
 * slot layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "OnlineDriveFixture.h"
#include "game/core/localization/Loc.h"
#include "game/gameplay/content/GameContent.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "runtime/components/KvConstraint.h"
#include "runtime/native/KvNative.h"

using namespace OnlineDriveTest;

namespace {

// The node offsets of _body in its own axes.
std::vector<Platform::Vec3> BodyNodes(KvSoftBody& _body) {
    // The velocities are only there because the native call fills both buffers. Undoing the body's
    // rotation makes shapes comparable between cars that face different ways.
    const int32_t count = _body.nodeCount();
    std::vector<Platform::Vec3> nodes(count), velocities(count);
    KvNative::TrussInstanceGetNodes(_body.worldID(), _body.trussInstanceID(), nodes, velocities, 0);
    const Platform::Quat inverse = Platform::Inverse(NetCars::BodyRotation(_body));
    for (Platform::Vec3& node : nodes) node = inverse * node;
    return nodes;
}

// Height is left out, so suspension travel does not count as a position error.
float Horizontal(Platform::Vec3 _a, Platform::Vec3 _b) { return std::hypot(_a.x - _b.x, _a.z - _b.z); }

} // namespace

// Tests that need a standing copy first call `JoinAndDrive`, then `StandUntilReady`. The callback
// the latter installs stays active after it returns, so the owner keeps sending until a test
// replaces `onFrame`.
class OnlineDriveCopy : public OnlineDrive {
protected:
    // The owner stands at its slot until the copy is built and at rest.
    Platform::Vec3 StandUntilReady() {
        const Platform::Vec3 place{-4.5f, RestHeight(), 0.0f};
        // Captured by value because the callback outlives this function. `frame` belongs to the
        // lambda, so the count carries on between calls and a state goes out on every third frame.
        onFrame = [this, place, frame = 0]() mutable {
            if (++frame % 3 == 0) SendState(StateAt(place));
        };
        // `ASSERT_TRUE` cannot be used in a function that returns a value, so a failed wait does
        // not stop the test here.
        EXPECT_TRUE(Until([&] { return Copy() != nullptr; }, 30.0));
        Frames(150);
        return place;
    }
};

TEST_F(OnlineDriveCopy, BothJoinTheRoomInTheirSlotsAndTheCopyFollowsTheOwnersDriveThroughLossAndDelay) {
    JoinAndDrive();
    // A fatal failure inside a helper only leaves that helper. This check stops the test too,
    // before it uses a session that never started.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Session().online());
    ASSERT_NE(OnlineMode::current(), nullptr);
    EXPECT_EQ(Net().mySlot(), 0);
    const Platform::Vec3 own = PositionOf(*Session().vehicle()->frame());
    // Slot 0 is the map's spawn point.
    EXPECT_NEAR(own.x, Session().spawnPosition().x, 0.3f);
    EXPECT_NEAR(own.z, Session().spawnPosition().z, 0.3f);
    EXPECT_EQ(Net().players().at(ownerId).Slot, 1);

    StandUntilReady();
    ASSERT_NE(Copy(), nullptr);
    EXPECT_LT(Horizontal(PositionOf(*Copy()), {-4.5f, 0.0f, 0.0f}), 0.5f);
    EXPECT_EQ(Cars().remoteCount(), 1);

    relay->SetLoss(0.2);
    relay->SetDelay(20, 60);
    const float height = RestHeight();
    const float start = Platform::Time::time();
    const float speed = 4.0f;
    Platform::Vec3 ownerPose;
    int frame = 0;
    // Replaces the standing callback. The pose moves on every frame but is sent on every third, so
    // the comparison below is against where the owner is now, not against the last packet.
    onFrame = [&] {
        const float t = Platform::Time::time() - start;
        ownerPose = {-4.5f, height, speed * t};
        // A gentle weave, so the heading changes too.
        ownerPose.x += 0.8f * std::sin(0.8f * t);
        if (++frame % 3 != 0) return;
        CarStateData s = StateAt(ownerPose, speed);
        // The derivative of the weave, 0.8 * sin(0.8 t), so the sent velocity agrees with the sent
        // positions. It peaks at 0.64.
        s.Vx = 0.8f * 0.8f * std::cos(0.8f * t);
        // Full throttle is 127 on the wire, so 64 has to arrive as about 0.504.
        s.Throttle = 64;
        SendState(s);
    };
    // The owner goes from rest to full speed at once. These frames let the copy catch up before
    // the error is measured.
    Frames(100);
    float worst = 0.0f;
    for (int i = 0; i < 300; ++i) {
        Frame();
        // The copy has to follow by moving, without being rebuilt. This also guards the
        // dereference below.
        ASSERT_NE(Copy(), nullptr) << "the copy was respawned at frame " << i;
        worst = std::max(worst, Horizontal(PositionOf(*Copy()), ownerPose));
    }
    EXPECT_LT(worst, 1.5f);
    EXPECT_GT(PositionOf(*Copy()).z, 12.0f);
    // The owner's inputs drive the copy.
    EXPECT_NEAR(Cars().remote(ownerId)->parts->car.get()->input.throttle, 64.0f / 127.0f, 1e-4f);
}

TEST_F(OnlineDriveCopy, AFarJumpRespawnsTheCopyAtTheTarget) {
    JoinAndDrive();
    ASSERT_FALSE(HasFatalFailure());
    const Platform::Vec3 place = StandUntilReady();
    // Kept only to be compared by address: a different controller shows that the car was rebuilt
    // rather than moved.
    Vehicles::VehicleController* first = Cars().remote(ownerId)->parts->car.get();
    ASSERT_NE(first, nullptr);
    const Platform::Vec3 far{place.x, place.y, 60.0f};
    int frame = 0;
    onFrame = [&] {
        if (++frame % 3 == 0) SendState(StateAt(far));
    };
    ASSERT_TRUE(Until(
        [&] {
            // Looked up on every pass, with `parts` tested before it is used, since the car is
            // being replaced during this wait.
            const NetCars::Remote* remote = Cars().remote(ownerId);
            return remote->parts && remote->parts->car.get() != first && Copy();
        },
        30.0));
    EXPECT_LT(Horizontal(PositionOf(*Copy()), far), 1.0f);
}

// The game's own car is the crashed one: the scripted owner hands every damage packet and joint
// event the game sends back to it as its own, so the copy takes the shape of the dented car.
TEST_F(OnlineDriveCopy, ACrashDentsTheCopyAfterItSettlesAndABrokenWheelJointBreaksOnIt) {
    JoinAndDrive();
    ASSERT_FALSE(HasFatalFailure());
    StandUntilReady();
    // Both references are used until the end of the test, so the copy must not be respawned in
    // between. The owner therefore has to keep standing at its slot.
    const NetCars::Remote& remote = *Cars().remote(ownerId);
    KvSoftBody& copy = *Copy();
    KvSoftBody& crashed = *Session().vehicle()->frame();
    ASSERT_EQ(copy.nodeCount(), crashed.nodeCount());
    // Taken before any damage, as the baseline that tells dented nodes from untouched ones.
    const std::vector<Platform::Vec3> pristine = BodyNodes(crashed);

    // Starts at the current end of the inbox, so messages that came in while joining are not sent
    // back.
    std::size_t forwarded = owner->inbox.size();
    // The previous callback is copied into `inner` and called first, so the owner goes on sending
    // its standing state while it also returns damage.
    onFrame = [&, inner = onFrame] {
        inner();
        for (; forwarded < owner->inbox.size(); ++forwarded) {
            const RelayTest::Message message = owner->inbox[forwarded];
            if (message.code() != static_cast<uint8_t>(Msg::CarShape) &&
                message.code() != static_cast<uint8_t>(Msg::CarEvent))
                continue;
            NetReader reader = message.payload();
            // Skips the sender's id at the front of a received message. The owner sends only the
            // code and what follows the id.
            reader.GetInt();
            const std::vector<uint8_t> rest(reader.rest().begin(), reader.rest().end());
            owner->Send(
                [&](NetWriter& _w) {
                    _w.PutByte(message.code());
                    _w.PutBytes(rest);
                },
                NetConst::ChShape);
        }
    };

    // The crash: the front links of the frame bent for good, and the last joint (a wheel's) torn.
    for (int32_t l = 0; l < crashed.linkCount(); l += 3)
        KvNative::TrussInstanceSetLinkPlastic(crashed.worldID(), crashed.trussInstanceID(), l, 0.04f);
    const NetCars::Local& local = *Cars().local();
    // The copy is built from the same car, so one index names the same joint on both.
    const std::size_t wheelJoint = local.parts->joints.size() - 1;
    local.parts->joints[wheelJoint].get()->Break();
    EXPECT_TRUE(Until([&] { return remote.parts->joints[wheelJoint].get()->isBroken(); }));
    // Waits for the flag to rise first. Otherwise the wait for it to fall could pass before any
    // damage had arrived.
    EXPECT_TRUE(Until([&] { return remote.damageDirty; }));
    // Damage waits until the packets stop and the copy is calm, then the copy takes the shape.
    ASSERT_TRUE(Until([&] { return !remote.damageDirty && owner->Count(Msg::CarShape) > 0; }, 20.0));
    // Later packets may mark the copy dirty again, so it gets more time and a second wait before
    // the shapes are read.
    Frames(100);
    ASSERT_TRUE(Until([&] { return !remote.damageDirty; }, 20.0));

    const std::vector<Platform::Vec3> dented = BodyNodes(crashed);
    const std::vector<Platform::Vec3> copied = BodyNodes(copy);
    int moved = 0;
    float worst = 0.0f, total = 0.0f, dent = 0.0f, toPristine = 0.0f;
    for (std::size_t n = 0; n < dented.size(); ++n) {
        // Nodes that moved less than 0.02 are skipped, so the many nearly unmoved ones cannot hide
        // a poor match among the dented ones.
        if (Platform::Distance(dented[n], pristine[n]) < 0.02f) continue;
        ++moved;
        dent += Platform::Distance(dented[n], pristine[n]);
        worst = std::max(worst, Platform::Distance(copied[n], dented[n]));
        total += Platform::Distance(copied[n], dented[n]);
        toPristine += Platform::Distance(copied[n], pristine[n]);
    }
    // The copy is dented as the owner's car is: its dented nodes moved about as far from the
    // pristine shape, nearer the owner's dented shape than the pristine one, and its links bent the
    // same way. The two do not agree node for node or link for link: the copy takes the owner's
    // nodes only while its links change, and both cars go on yielding on their own afterwards.
    ASSERT_GT(moved, 5);
    // With a summed dent of 1.0, the copy's nodes must lie more than 0.6 from the pristine shape
    // in total. If that sum is 0.8, their summed distance to the owner's shape must be below 0.68.
    EXPECT_GT(toPristine, 0.6f * dent);
    EXPECT_LT(total, 0.85f * toPristine);
    EXPECT_LT(worst, 0.15f);
    int bent = 0, alike = 0;
    // Steps by three as the crash did, so only links that were bent on purpose are compared.
    for (int32_t l = 0; l < crashed.linkCount(); l += 3) {
        const float own = crashed.linkPlastic()[l];
        if (std::abs(own) < 0.01f) continue;
        ++bent;
        const float copied = copy.linkPlastic()[l];
        // A positive product means both links bent the same way. For an owner's value of 0.04 the
        // copy's must lie between 0.02 and 0.06.
        if (copied * own > 0.0f && std::abs(copied - own) < 0.5f * std::abs(own)) ++alike;
    }
    ASSERT_GT(bent, 5);
    // Integer division rounds the limit down: of 15 bent links, 13 must agree.
    EXPECT_GE(alike, bent * 9 / 10) << alike << " of " << bent << " bent links alike";
}

TEST_F(OnlineDriveCopy, HostilePacketsCannotGrowACopyOrMoveItToNowhere) {
    JoinAndDrive();
    ASSERT_FALSE(HasFatalFailure());
    // Before any copy: a body and an index far beyond any car.
    SendDamage(1, DamageCodec::KindNodes, 250, {{65000, 1, 2, 3}});
    // A low body number with an impossible node index. With no car built yet there are no real
    // counts to check against, and still nothing may be stored.
    SendDamage(1, DamageCodec::KindNodes, 3, {{65000, 1, 2, 3}});
    Frames(20);
    EXPECT_TRUE(Cars().remote(ownerId)->ownerNodes.empty());

    const Platform::Vec3 place = StandUntilReady();
    const NetCars::Remote& remote = *Cars().remote(ownerId);
    const std::size_t bodies = remote.parts->bodies.size();
    // Bodies count from 0, so this number is one past the last. The packets after it name a real
    // body with an index outside it.
    SendDamage(1, DamageCodec::KindNodes, static_cast<uint8_t>(bodies), {{1, 1, 2, 3}});
    SendDamage(1, DamageCodec::KindLinks, 0, {{65000, 500, 0, 0}});
    SendDamage(1, DamageCodec::KindNodes, 0, {{65000, 1, 2, 3}});
    SendJointBroken(1, 60000);
    Frames(20);
    EXPECT_LE(remote.ownerNodes.size(), bodies);
    for (std::size_t b = 0; b < remote.ownerNodes.size(); ++b) {
        KvSoftBody* body = remote.parts->bodies[b].get();
        // The nodes are kept as a flat list with three numbers each, hence three times the node
        // count. Links take one number each.
        EXPECT_LE(remote.ownerNodes[b].size(), 3u * std::size_t(body->nodeCount()));
        EXPECT_LE(remote.ownerLinks[b].size(), std::size_t(body->linkCount()));
    }
    EXPECT_TRUE(remote.brokenJoints.empty());

    // Non-finite states are dropped: the copy keeps its target.
    onFrame = nullptr;
    // With the callback cleared, no good state can follow and cover up a bad one. Each packet
    // spoils a single field of a fresh state, so position, rotation and spin are each tested
    // alone.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        CarStateData s = StateAt(place);
        s.Px = bad;
        SendState(s);
        s = StateAt(place);
        s.Qw = bad;
        SendState(s);
        s = StateAt(place);
        s.Wy = -bad;
        SendState(s);
    }
    Frames(30);
    // `last` would hold the bad value if one of these states had been accepted.
    EXPECT_TRUE(std::isfinite(remote.last.Px));
    EXPECT_TRUE(std::isfinite(remote.last.Qw));
    EXPECT_TRUE(std::isfinite(remote.last.Wy));
    ASSERT_NE(Copy(), nullptr);
    EXPECT_LT(Horizontal(PositionOf(*Copy()), place), 0.5f);
}

TEST_F(OnlineDriveCopy, ACarThisGameDoesNotKnowIsStoodInForAndTakesNoDamage) {
    JoinAndDrive();
    ASSERT_FALSE(HasFatalFailure());
    CarSpec unknown = StockCar();
    unknown.VehicleId = "no_such_car";
    owner->Send([&](NetWriter& _w) { NetMessages::UpdateCar(_w, unknown); });
    // The new id must be known before the owner starts sending states, so that the copy is built
    // for the unknown car.
    ASSERT_TRUE(Until([&] { return Net().players().at(ownerId).Car.VehicleId == "no_such_car"; }));
    StandUntilReady();
    const NetCars::Remote& remote = *Cars().remote(ownerId);
    ASSERT_NE(Copy(), nullptr);
    EXPECT_TRUE(remote.substitute);
    SendDamage(1, DamageCodec::KindNodes, 0, {{0, 1000, 1000, 1000}});
    SendDamage(1, DamageCodec::KindLinks, 0, {{0, 900, 0, 0}});
    SendJointBroken(1, 0);
    Frames(60);
    EXPECT_TRUE(remote.ownerNodes.empty());
    EXPECT_FALSE(remote.damageDirty);
    EXPECT_FALSE(remote.parts->joints.front().get()->isBroken());
}

TEST_F(OnlineDrive, TheOwnCarGoesOutAsStatesAndItsDentsAndBrokenJointsAsDamage) {
    JoinAndDrive();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Until([&] { return owner->Count(Msg::CarState) >= 3 && owner->Count(Msg::Ready) >= 1; }));
    NetReader state = owner->Last(Msg::CarState).payload();
    // The sender's id comes first and must be read off before the state, as reading moves the
    // reader on.
    EXPECT_EQ(state.GetInt(), Net().myId());
    const CarStateData s = CarStateData::Read(state);
    EXPECT_EQ(s.Life, 1);
    const Platform::Vec3 own = PositionOf(*Session().vehicle()->frame());
    EXPECT_NEAR(s.Px, own.x, 0.2f);
    EXPECT_NEAR(s.Pz, own.z, 0.2f);
    // The announced car is the one driven.
    EXPECT_EQ(Net().players().at(Net().myId()).Car.VehicleId, "direda_zizi");
    // This message may not have been sent, so its content is checked only if one came.
    if (owner->Count(Msg::PlayerUpdated) > 0) {
        NetReader updated = owner->Last(Msg::PlayerUpdated).payload();
        EXPECT_EQ(PlayerInfo::Read(updated).Car.VehicleId, "direda_zizi");
    }

    // A crash: links of the frame bent hard, and a joint of the car broken.
    KvSoftBody& frame = *Session().vehicle()->frame();
    // The values rise with the index, from 0.02 at link 0 to 0.031 at link 11, which gives the
    // links a known order by size.
    for (int32_t l = 0; l < 12; ++l) KvNative::TrussInstanceSetLinkPlastic(frame.worldID(), frame.trussInstanceID(), l, 0.02f + 0.001f * l);
    const NetCars::Local& local = *Cars().local();
    ASSERT_FALSE(local.parts->joints.empty());
    const std::size_t joint = local.parts->joints.size() - 1;
    local.parts->joints[joint].get()->Break();
    ASSERT_TRUE(Until([&] { return owner->Count(Msg::CarShape) > 0 && owner->Count(Msg::CarEvent) > 0; }));
    // The first event is read, since later ones may have joined it by the time the wait ends.
    NetReader event = owner->First(Msg::CarEvent).payload();
    EXPECT_EQ(event.GetInt(), Net().myId());
    EXPECT_EQ(event.GetByte(), 1);
    EXPECT_EQ(event.GetByte(), static_cast<uint8_t>(CarEventKind::JointBroken));
    EXPECT_EQ(event.GetUShort(), joint);

    NetReader shape = owner->First(Msg::CarShape).payload();
    shape.GetInt();
    uint8_t life = 0, kind = 0, body = 0;
    std::vector<DamageCodec::Item> items;
    DamageCodec::Read(shape, life, kind, body, items);
    EXPECT_EQ(life, 1);
    EXPECT_EQ(kind, DamageCodec::KindLinks);
    EXPECT_EQ(body, 0);
    ASSERT_GE(items.size(), 12u);
    // Largest change first.
    EXPECT_EQ(items.front().Index, 11);
    // Plastic values travel as whole numbers in steps of 0.0001: link 11 has 0.02 + 0.011 = 0.031,
    // sent as 310.
    EXPECT_EQ(items.front().X, 310);

    // A copy made ready on the other side asks for the whole damage state again.
    const int before = owner->Count(Msg::CarEvent);
    // The joint is already broken and nothing new happens to the car, so a further event can only
    // be a repeat of the known damage.
    owner->Send([](NetWriter& _w) { NetMessages::Ready(_w); }, NetConst::ChShape);
    EXPECT_TRUE(Until([&] { return owner->Count(Msg::CarEvent) > before; }));
}

TEST_F(OnlineDrive, AModCarIsNeverAnnounced) {
    // Only boots, because the mod has to be selected before the client joins a room and announces
    // its car.
    Boot();
    ASSERT_FALSE(HasFatalFailure());
    Gameplay::GameContent& content = *GameServices::Get<Gameplay::GameContent>();
    Gameplay::PlayerProfile& profile = *GameServices::Get<Gameplay::PlayerProfile>();
    // A copy of a stock car, so it differs from a usable one only in its id and the mod flag.
    Vehicles::VehicleDefinition mod = content.vehicles->vehicles.front();
    mod.id = "someones_mod";
    mod.isMod = true;
    content.vehicles->vehicles.push_back(mod);
    // The profile is given the definition stored in the content, not the local `mod`, which ends
    // with this test.
    const Vehicles::VehicleDefinition* added = content.vehicles->Find("someones_mod");
    ASSERT_TRUE(profile.Grant(added));
    ASSERT_TRUE(profile.SelectVehicle(added));
    EXPECT_EQ(OnlineService::SelectedCar().VehicleId, "direda_zizi");

    ASSERT_TRUE(OnlineService::AddServer("Test", "127.0.0.1:" + std::to_string(relay->port())));
    OnlineService::CreateRoom("Test", "Polygon", 4, true);
    ASSERT_TRUE(Until([] { return NetSession::inRoom(); }));
    EXPECT_EQ(Net().players().at(Net().myId()).Car.VehicleId, "direda_zizi");
    OnlineService::StartDrive();
    ASSERT_TRUE(Until([] {
        return GameSession::current() && GameSession::current()->state() == SessionState::Driving &&
               NetCars::current();
    }, 60.0));
    EXPECT_EQ(Session().vehicleDefinition()->id, "direda_zizi");
    EXPECT_EQ(Cars().localSpec().VehicleId, "direda_zizi");
    // Checked again after some frames of driving, in case a later update announces the selected
    // mod.
    Frames(30);
    EXPECT_EQ(Net().players().at(Net().myId()).Car.VehicleId, "direda_zizi");
}

TEST_F(OnlineDrive, AKickedClientRejoinsTheSameRoom) {
    JoinAndDrive();
    ASSERT_FALSE(HasFatalFailure());
    // Empties the list, so that the exact count below covers only this reconnect.
    OnlineNotices::Take();
    relay->Kick(Net().myId());
    // The two waits must stay in this order. Right after the kick the client may still count
    // itself as in the room, and the second wait alone would pass at once.
    ASSERT_TRUE(Until([] { return OnlineMode::current()->reconnecting(); }));
    ASSERT_TRUE(Until([] { return NetSession::inRoom() && !OnlineMode::current()->reconnecting(); }));
    EXPECT_EQ(Net().roomCode(), "ROOM");
    EXPECT_EQ(Session().state(), SessionState::Driving);
    const std::vector<std::string> notices = OnlineNotices::Take();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], Loc::Get("net.reconnecting"));
    EXPECT_EQ(notices[1], Loc::Get("net.reconnected"));
    EXPECT_EQ(OnlineMode::current()->attempts(), 0);
    // The owner is a room member again for the rejoined client.
    EXPECT_TRUE(Until([&] { return Cars().remoteCount() == 1; }));
}

TEST_F(OnlineDrive, ADeletedRoomEndsTheRunWithTheNoticeAndResults) {
    JoinAndDrive();
    ASSERT_FALSE(HasFatalFailure());
    OnlineNotices::Take();
    relay->DeleteRoom("ROOM");
    ASSERT_TRUE(Until([] { return Session().state() == SessionState::Results; }));
    const std::vector<std::string> notices = OnlineNotices::Take();
    // Only the first and last notices are fixed; how many come between them is left open.
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front(), Loc::Get("net.reconnecting"));
    EXPECT_EQ(notices.back(), Loc::Get("net.err.lost"));
    EXPECT_EQ(NetCars::current(), nullptr);
    EXPECT_FALSE(NetSession::inRoom());
}

TEST_F(OnlineDrive, SlotsFormRowsBehindTheSpawnPointOnTheGroundAndThePauseTextNamesTheRoom) {
    JoinAndDrive();
    ASSERT_FALSE(HasFatalFailure());
    const Platform::Vec3 origin{0.0f, 0.5f, 0.0f};
    // Three cars fit in a row, and rows are 9 apart. Slot 4 is in row 4 / 3 = 1 at place 4 % 3 =
    // 1: one row back and one step of 4.5 to the side.
    const Platform::Vec3 slot4 = OnlineMode::SlotPosition(4, origin, Platform::Quat::Identity());
    EXPECT_NEAR(slot4.x, -4.5f, 1e-4f);
    EXPECT_NEAR(slot4.z, -9.0f, 1e-4f);
    // The height comes from the ground under the slot, not from the origin's 0.5.
    EXPECT_NEAR(slot4.y, 0.0f, 1e-3f);
    // Facing +x, the rows run back along -x.
    const Platform::Vec3 turned = OnlineMode::SlotPosition(3, origin, Platform::Quat::Euler(0.0f, 90.0f, 0.0f));
    EXPECT_NEAR(turned.x, -9.0f, 1e-3f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-3f);
    // The ground is more than 6 m below a spawn point high up: slot 5 stacks above slot 0.
    const Platform::Vec3 high{0.0f, 20.0f, 0.0f};
    const Platform::Vec3 stacked = OnlineMode::SlotPosition(5, high, Platform::Quat::Identity());
    EXPECT_NEAR(stacked.x, 0.0f, 1e-4f);
    EXPECT_NEAR(stacked.z, 0.0f, 1e-4f);
    // Each slot adds 2.5 of height when stacking, so slot 5 is 5 * 2.5 = 12.5 above the spawn
    // point.
    EXPECT_NEAR(stacked.y, 20.0f + 12.5f, 1e-3f);

    EXPECT_EQ(OnlineMode::current()->pauseInfo(), Loc::Format("net.pause_info", "ROOM", 2, 4));
    // The comparison above would also hold if the text had no place for the code, since both sides
    // use the same string. This looks for the code itself.
    EXPECT_NE(OnlineMode::current()->pauseInfo().find("ROOM"), std::string::npos);
    EXPECT_FALSE(Session().mode()->allowProps());
    EXPECT_EQ(Session().mode()->Retry(), nullptr);
}
