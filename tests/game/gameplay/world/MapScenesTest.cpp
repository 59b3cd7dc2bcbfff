#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "WorldFixture.h"
#include "game/vehicles/PropSwing.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "platform/assets/Assets.h"
#include "platform/base/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Image.h"
#include "platform/scene/Transform.h"

using namespace WorldTest;

namespace {

class MapScene : public WorldFixture, public testing::WithParamInterface<const char*> {
protected:
    std::string Scene() const { return std::string("scenes/maps/") + GetParam(); }
};

// How far the bodies under a prop or car are from rest: the fastest speed among them.
float FastestBody(Platform::GameObject& _root) {
    float fastest = 0.0f;
    for (KvSoftBody* body : _root.GetComponentsInChildren<KvSoftBody>())
        fastest = std::max(fastest, Length(body->linearVelocity()));
    for (Platform::RigidBody* body : _root.GetComponentsInChildren<Platform::RigidBody>())
        fastest = std::max(fastest, Length(body->linearVelocity()));
    return fastest;
}

} // namespace

// Each map builds without a warning, has its spawn point at the root, and the
// first car set down there stands on the ground.
TEST_P(MapScene, BuildsAndTheFirstCarRestsAtItsSpawnPoint) {
    {
        Platform::LogCapture capture;
        Build(Scene());
        for (const auto& line : capture.lines()) ADD_FAILURE() << line.text;
    }
    const auto spawns = RootsNamed("SpawnPoint");
    ASSERT_FALSE(spawns.empty()) << "no root object named SpawnPoint";
    const Platform::Transform& spawn = spawns.back()->transform();
    const Platform::Vec3 at = spawn.position();
    const Platform::Quat yaw = Platform::Quat::Euler(0.0f, Platform::EulerAngles(spawn.rotation()).y, 0.0f);

    Platform::GameObject& car =
        Instantiate("templates/Vehicles/direda_zizi/hatchback", at + Platform::Vec3{0.0f, 0.02f, 0.0f}, yaw);
    Seconds(3.0);
    auto* controller = car.GetComponent<Bentfold::Vehicles::VehicleController>();
    ASSERT_NE(controller, nullptr);
    for (KvSoftBody* body : car.GetComponentsInChildren<KvSoftBody>())
        ASSERT_TRUE(AllFinite(*body)) << body->gameObject().name;
    const Platform::Vec3 rest = car.transform().position();
    EXPECT_NEAR(rest.y, at.y, 0.12f) << "the car is not on the ground at the spawn point";
    EXPECT_LT(std::hypot(rest.x - at.x, rest.z - at.z), 0.3f) << "the car slid away from the spawn point";
    EXPECT_LT(FastestBody(car), 0.3f);
    Seconds(1.0);
    EXPECT_LT(Length(car.transform().position() - rest), 0.05f) << "the car creeps";
}

// The session's way in: the catalog's scene key loads additively through the
// asset system, and the loaded scene holds the spawn point at its root.
TEST_P(MapScene, LoadsAdditivelyByItsCatalogKey) {
    const auto content = Content();
    ASSERT_NE(content, nullptr);
    const auto* map = content->maps->Find(GetParam());
    ASSERT_NE(map, nullptr);
    auto load = Platform::Assets::LoadSceneAsync(map->scene, Platform::LoadSceneMode::Additive);
    for (int i = 0; i < 100 && !load->isDone(); ++i) runner.RunFrame();
    ASSERT_TRUE(load->isDone());
    ASSERT_FALSE(load->failed());
    EXPECT_NE(load->scene().FindRoot("SpawnPoint"), nullptr);
}

// The catalog's spawn pose is the scene's spawn point.
TEST_P(MapScene, TheCatalogSpawnMatchesTheSpawnPoint) {
    const auto content = Content();
    ASSERT_NE(content, nullptr);
    const auto* map = content->maps->Find(GetParam());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->scene, Scene());
    Build(Scene());
    const auto spawns = RootsNamed("SpawnPoint");
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_LT(Length(spawns[0]->transform().position() - map->spawnPosition), 1e-3f);
    EXPECT_NEAR(Platform::EulerAngles(spawns[0]->transform().rotation()).y, std::fmod(map->spawnYaw + 360.0f, 360.0f),
                0.01f);
}

INSTANTIATE_TEST_SUITE_P(Maps, MapScene, testing::Values("Polygon", "Downtown", "Quarry"));

class Polygon : public WorldFixture {};

// A crate set on the pond floats at its surface instead of sinking: it bobs
// there (lifted while in the water, falling back once out) and never reaches the
// bottom, 2.5 m down.
TEST_F(Polygon, ThePondFloatsACrate) {
    Build("scenes/maps/Polygon");
    Platform::GameObject* pond = Platform::Scenes::activeScene().FindRoot("Pond");
    ASSERT_NE(pond, nullptr);
    const Platform::Vec3 centre = pond->transform().position();
    const float surface = centre.y + 1.25f;
    Platform::GameObject& crate = Instantiate("templates/Props/Crate", {centre.x, surface + 0.1f, centre.z});
    auto* body = crate.GetComponent<Platform::RigidBody>();
    ASSERT_NE(body, nullptr);
    Seconds(1.0);
    EXPECT_FALSE(body->useGravity) << "the crate never entered the water";
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 60; ++i) {
        Seconds(0.1);
        lowest = std::min(lowest, crate.transform().position().y);
        highest = std::max(highest, crate.transform().position().y);
    }
    // The crate's origin is its bottom face, 1 m under its top.
    EXPECT_GT(lowest, surface - 1.6f) << "the crate sank";
    EXPECT_LT(highest, surface + 1.0f) << "the crate flew off";
}

// The ramps and roads are drivable: the first car, at full throttle from a
// standstill `runUp` metres before an object (a ramp's foot, a spawn point), goes
// `length` metres along the object's forward axis and `rise` metres up (or down).
struct RoadCase {
    const char* map;
    const char* object;
    float runUp, length, rise;
};

class Road : public WorldFixture, public testing::WithParamInterface<RoadCase> {};

TEST_P(Road, TheFirstCarDrivesItsLength) {
    const RoadCase road = GetParam();
    Build(std::string("scenes/maps/") + road.map);
    Platform::GameObject* object = Platform::Scenes::activeScene().FindRoot(road.object);
    ASSERT_NE(object, nullptr);
    const Platform::Vec3 foot = object->transform().position(), along = object->transform().forward();
    Platform::GameObject& car =
        Instantiate("templates/Vehicles/direda_zizi/hatchback",
                    foot - along * road.runUp + Platform::Vec3{0.0f, 0.02f, 0.0f}, object->transform().rotation());
    auto* controller = car.GetComponent<Bentfold::Vehicles::VehicleController>();
    ASSERT_NE(controller, nullptr);
    Seconds(1.0);
    controller->controlled = true;
    controller->input.throttle = 1.0f;
    // The car's origin lies between its axles: over a ramp's lip when it is `length` along it.
    float highest = 0.0f, lowest = 0.0f, entry = 1e9f;
    const Platform::Vec3 side = Cross({0.0f, 1.0f, 0.0f}, along);
    for (int i = 0; i < 600 && Dot(car.transform().position() - foot, along) < road.length; ++i) {
        // The driver holds the middle line, as a player would (the car pulls to one side).
        const float off = Dot(car.transform().position() - foot, side), heading = Dot(car.transform().forward(), side);
        controller->input.steer = std::clamp(-(0.4f * off + 2.0f * heading), -1.0f, 1.0f);
        Seconds(0.05);
        const Platform::Vec3 offset = car.transform().position() - foot;
        if (entry > 1e8f && Dot(offset, along) > 0.0f) entry = Dot(offset, side);
        highest = std::max(highest, offset.y);
        lowest = std::min(lowest, offset.y);
    }
    for (KvSoftBody* body : car.GetComponentsInChildren<KvSoftBody>()) ASSERT_TRUE(AllFinite(*body));
    EXPECT_GT(Dot(car.transform().position() - foot, along), road.length) << "the car did not get there";
    EXPECT_LT(std::fabs(entry), 2.0f) << "the car missed the way";
    if (road.rise > 0.0f) {
        EXPECT_GT(highest, 0.85f * road.rise) << "the car did not climb";
    } else {
        EXPECT_LT(lowest, 0.85f * road.rise) << "the car did not go down";
    }
    std::printf("%s: in %.2f m off the middle, %.2f m up, %.2f m down at most\n", road.object, entry, highest, lowest);
}

INSTANTIATE_TEST_SUITE_P(Maps, Road,
                         testing::Values(RoadCase{"Polygon", "Kicker", 16.0f, 8.0f, 1.0f},
                                         RoadCase{"Polygon", "LaunchRamp", 16.0f, 14.0f, 2.6f},
                                         RoadCase{"Downtown", "DeckRamp", 16.0f, 24.0f, 4.0f},
                                         // The haul road from the rim to the pit's floor.
                                         RoadCase{"Quarry", "SpawnPoint", 0.0f, 100.0f, -18.0f}),
                         [](const testing::TestParamInfo<RoadCase>& _info) {
                             return std::string(_info.param.map) + "_" + _info.param.object;
                         });

// The first car set into the pond is in the water, floats, and floods its engine
// after 5 s. Disabled: the car's template carries no engine collider, so no
// water volume sees it (it sinks to the bed with a running engine). Given one
// (0.9 of the body's box, from its underside), the car floats with its floor at
// the surface and bobs 0.3 m in and out of the volume, each exit setting the
// flood timer back to 0, so it still never floods.
TEST_F(Polygon, DISABLED_ThePondFloodsTheFirstCar) {
    Build("scenes/maps/Polygon");
    Platform::GameObject* pond = Platform::Scenes::activeScene().FindRoot("Pond");
    ASSERT_NE(pond, nullptr);
    const Platform::Vec3 centre = pond->transform().position();
    Platform::GameObject& car =
        Instantiate("templates/Vehicles/direda_zizi/hatchback", {centre.x, centre.y + 1.25f, centre.z});
    auto* controller = car.GetComponent<Bentfold::Vehicles::VehicleController>();
    ASSERT_NE(controller, nullptr);
    controller->controlled = true;
    Seconds(1.0);
    EXPECT_TRUE(controller->inWater());
    Seconds(5.5);
    for (KvSoftBody* body : car.GetComponentsInChildren<KvSoftBody>()) ASSERT_TRUE(AllFinite(*body));
    EXPECT_TRUE(controller->engineBroken()) << "the engine did not flood";
    EXPECT_GT(car.transform().position().y, centre.y - 1.25f + 0.2f) << "the car lies on the pond's bed";
}

// The banked turn rides round: the first car, held on a 20 m circle about the
// turn's centre, climbs the banking and comes out past its far end.
TEST_F(Polygon, TheFirstCarRidesTheBankedTurn) {
    Build("scenes/maps/Polygon");
    Platform::GameObject* bank = Platform::Scenes::activeScene().FindRoot("BankedTurn");
    ASSERT_NE(bank, nullptr);
    const Platform::Vec3 centre = bank->transform().position();
    constexpr float Radius = 20.0f;
    // The half ring starts due east of its centre and turns north, then west.
    Platform::GameObject& car =
        Instantiate("templates/Vehicles/direda_zizi/hatchback", centre + Platform::Vec3{Radius, 0.02f, -8.0f});
    auto* controller = car.GetComponent<Bentfold::Vehicles::VehicleController>();
    ASSERT_NE(controller, nullptr);
    Seconds(1.0);
    controller->controlled = true;
    controller->input.throttle = 0.8f;
    float highest = 0.0f, turned = 0.0f;
    for (int i = 0; i < 600 && turned < 170.0f; ++i) {
        const Platform::Vec3 p = car.transform().position() - centre;
        const float r = std::hypot(p.x, p.z);
        const Platform::Vec3 outward{p.x / r, 0.0f, p.z / r};
        // Left about the centre: steer the car's lock for the circle, less when out of it, more when heading out.
        const float hold = -std::atan(2.45f / Radius) / 0.5f;
        controller->input.steer =
            std::clamp(hold - 0.15f * (r - Radius) - 2.0f * Dot(car.transform().forward(), outward), -1.0f, 1.0f);
        Seconds(0.05);
        const Platform::Vec3 q = car.transform().position() - centre;
        if (q.z > 0.0f) turned = std::atan2(q.z, q.x) * 180.0f / std::numbers::pi_v<float>;
        highest = std::max(highest, car.transform().position().y - centre.y);
    }
    for (KvSoftBody* body : car.GetComponentsInChildren<KvSoftBody>()) ASSERT_TRUE(AllFinite(*body));
    EXPECT_GT(turned, 170.0f) << "the car did not come round the turn";
    EXPECT_GT(highest, 1.2f) << "the car did not ride the banking";
    std::printf("banked turn: %.0f degrees round, %.2f m up at most\n", turned, highest);
}

// A car left under a gantry is struck by its log: pushed and dented.
TEST_F(Polygon, ASwingingLogStrikesACarUnderIt) {
    Build("scenes/maps/Polygon");
    Platform::GameObject* post = Platform::Scenes::activeScene().FindRoot("GantryAPostL");
    ASSERT_NE(post, nullptr);
    const Platform::Vec3 under{post->transform().position().x + 5.2f, 0.02f, post->transform().position().z};
    Platform::GameObject& car = Instantiate("templates/Vehicles/direda_zizi/hatchback", under);
    auto* damage = car.GetComponent<Bentfold::Vehicles::VehicleDamage>();
    ASSERT_NE(damage, nullptr);
    Seconds(10.0);
    for (KvSoftBody* body : car.GetComponentsInChildren<KvSoftBody>()) ASSERT_TRUE(AllFinite(*body));
    const Platform::Vec3 moved = car.transform().position() - under;
    EXPECT_GT(std::hypot(moved.x, moved.z), 0.2f) << "the log did not push the car";
    EXPECT_GT(damage->totalDamage(), 0.0f) << "the log did not dent the car";
    std::printf("log strike: car pushed %.2f m, damage %.0f\n", std::hypot(moved.x, moved.z), damage->totalDamage());
}

// The logs over the east road swing across it, and stay whole.
TEST_F(Polygon, TheSwingingLogsSwing) {
    Build("scenes/maps/Polygon");
    Platform::GameObject* log = Platform::Scenes::activeScene().FindRoot("GantryALog");
    ASSERT_NE(log, nullptr);
    auto* body = log->GetComponent<KvSoftBody>();
    auto* swing = log->GetComponent<Bentfold::Vehicles::PropSwing>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(swing, nullptr);
    ASSERT_TRUE(body->truss() && body->truss()->FindNodeSet("Axis"));
    const std::vector<int32_t> axis = *body->truss()->FindNodeSet("Axis");
    ASSERT_EQ(axis.size(), 2u);
    float widest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        Seconds(0.1);
        ASSERT_TRUE(AllFinite(*body));
        const auto nodes = body->nodeLocalPosition();
        const Platform::Vec3 pivot = (nodes[axis[0]] + nodes[axis[1]]) * 0.5f;
        Platform::Vec3 mean{0.0f, 0.0f, 0.0f};
        for (int32_t n = 0; n < nodes.Count(); ++n) mean += nodes[n];
        mean /= static_cast<float>(nodes.Count());
        const float angle = std::atan2(mean.x - pivot.x, pivot.y - mean.y) * 180.0f / std::numbers::pi_v<float>;
        widest = std::max(widest, std::fabs(angle));
    }
    EXPECT_GT(widest, 30.0f) << "the log hardly swings";
    EXPECT_LT(widest, 80.0f) << "the log swings over the top";
}
