/*
 * Checks how a stage's hazard rules spawn props and when those props go: timing, spread and cap,
 * removal, launch and kept speed, unknown props and the end of the spawner itself. Each test fills
 * stage.hazards, calls Begin and steps frames, while the session lists prop requests and counts
 * the objects it destroyed. A prop asked for in one frame arrives in the next and is launched at
 * the physics step after that, so the number of frames stepped before a check matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ScenarioScene.h"
#include "features/scenarios/course/HazardSpawner.h"
#include "features/scenarios/data/ScenarioStage.h"
#include "game/gameplay/content/PropCatalog.h"
#include "platform/base/Log.h"
#include "platform/base/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "runtime/components/KvPhysicsServices.h"

// Hazards on the test ground: "tyre" is a lone tyre of the first car (a
// gas-filled soft body), "marker" an empty object, "glitch" an object whose
// drawn box is not finite.
namespace ScenarioTest {

using Bentfold::Scenarios::HazardSpawner;
using Bentfold::Scenarios::ScenarioHazard;
using Bentfold::Scenarios::ScenarioStage;
using Platform::Vec3;

namespace {

constexpr const char* TyreTemplate = R"({"name": "Tyre", "components": [{"type": "KvSoftBody",
    "m_truss": "Vehicles/direda_zizi/hatchback/Wheel_Truss", "m_collision": true, "m_margin": 0.01,
    "m_skinning": true, "m_filling": true, "m_internalPressure": 750000.0, "m_adiabaticIndex": 1.1,
    "m_fastRotation": true, "m_massScale": 1.0, "m_deactivation": false}]})";

// The long lifetime and low killBelow keep the removal rules out of play, so a hazard goes only
// for the reason a test sets up.
ScenarioHazard Rule(const char* _prop) {
    ScenarioHazard rule;
    rule.propId = _prop;
    rule.interval = 1.0f;
    rule.lifetime = 100.0f;
    rule.killBelow = -50.0f;
    return rule;
}

} // namespace

class Hazards : public ScenarioScene {
protected:
    // The catalog must define each id that a rule may spawn; "anvil" is left out of it and serves
    // as the unknown prop.
    Hazards() {
        for (const char* id : {"tyre", "marker", "glitch"}) {
            Bentfold::Gameplay::PropDefinition prop;
            prop.id = id;
            props.props.push_back(prop);
        }
        stage.id = "test_hazards";
        session->makeProp = [](const TestSession::PropRequest& _request) -> Platform::GameObject* {
            if (_request.prop == "tyre") {
                // Static, so the template is parsed once and each request only makes an instance
                // of it.
                static const auto s_tyre = Platform::ObjectTree::ParseTemplate(TyreTemplate, "Tyre.json");
                EXPECT_TRUE(s_tyre);
                return &s_tyre->Instantiate(_request.position, _request.rotation);
            }
            Platform::GameObject& object = Platform::GameObject::Create(_request.prop);
            object.transform().SetPositionAndRotation(_request.position, _request.rotation);
            if (_request.prop == "glitch") {
                auto mesh = std::make_shared<Platform::Mesh>("Glitch");
                const float nan = std::numeric_limits<float>::quiet_NaN();
                mesh->SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
                mesh->SetTriangles(std::vector<uint32_t>{0, 1, 2});
                // The vertices are finite and only the centre of the bounds is NaN, so a removal
                // shows that the drawn box is looked at.
                mesh->setBounds({{nan, nan, nan}, {1.0f, 1.0f, 1.0f}});
                object.AddComponent<Platform::MeshFilter>().setSharedMesh(mesh);
                object.AddComponent<Platform::MeshRenderer>();
            }
            return &object;
        };
    }

    HazardSpawner& Begin() {
        HazardSpawner* spawner = HazardSpawner::Begin(session->Extras(), stage, props);
        EXPECT_NE(spawner, nullptr);
        return *spawner;
    }

    // Only for hazards made from "tyre"; the other two props have no soft body.
    static KvSoftBody& Body(const HazardSpawner::Live& _live) { return *_live.go->GetComponent<KvSoftBody>(); }

    Bentfold::Gameplay::PropCatalog props;
    ScenarioStage stage;
};

TEST_F(Hazards, ARuleSpawnsOnItsIntervalWithinItsSpreadUpToItsCap) {
    ScenarioHazard rule = Rule("marker");
    rule.position = {0.0f, 2.0f, 10.0f};
    rule.euler = {0.0f, 90.0f, 0.0f};
    rule.spread = {3.0f, 0.0f, 1.0f};
    rule.interval = 0.05f; // at least 0.2 s is used
    rule.firstDelay = 0.5f;
    rule.maxAlive = 3;
    stage.hazards = {rule};
    HazardSpawner& spawner = Begin();
    std::vector<float> spawned;
    while (spawner.time() < 2.0f) {
        // Comparing the count around a single frame dates each request to the frame that made it.
        const size_t before = session->propRequests.size();
        Frames(1);
        if (session->propRequests.size() > before) spawned.push_back(spawner.time());
    }
    // Spawns fall at about 0.5, 0.7 and 0.9 s. A fourth would be due at 1.1 s, well before the
    // loop ends at 2 s, so only the cap can hold it back.
    ASSERT_EQ(spawned.size(), 3u) << "the cap holds the fourth";
    EXPECT_NEAR(spawned[0], 0.5f, 0.011f);
    EXPECT_NEAR(spawned[1] - spawned[0], 0.2f, 0.011f);
    EXPECT_NEAR(spawned[2] - spawned[1], 0.2f, 0.011f);
    EXPECT_EQ(spawner.Alive(0), 3);
    for (const TestSession::PropRequest& request : session->propRequests) {
        EXPECT_EQ(request.prop, "marker");
        EXPECT_LE(std::abs(request.position.x), 3.0f);
        EXPECT_EQ(request.position.y, 2.0f) << "no spread, no offset";
        EXPECT_LE(std::abs(request.position.z - 10.0f), 1.0f);
        // 90 degrees about y turns the prop's forward from +z to +x.
        EXPECT_NEAR((request.rotation * Vec3{0.0f, 0.0f, 1.0f}).x, 1.0f, 1e-5f);
    }
    EXPECT_NE(session->propRequests[0].position.x, session->propRequests[1].position.x);

    // One goes: the next try, at most one interval later, spawns the fourth.
    Platform::Object::Destroy(spawner.live()[1]->go.get());
    const float gone = spawner.time();
    while (session->propRequests.size() < 4 && spawner.time() < gone + 1.0f) Frames(1);
    ASSERT_EQ(session->propRequests.size(), 4u);
    EXPECT_LE(spawner.time() - gone, 0.21f);
    Frames(2);
    EXPECT_EQ(spawner.Alive(0), 3);
    EXPECT_EQ(spawner.live().size(), 3u) << "the gone one is dropped";

    // The same stage spreads its hazards alike on every run.
    ScenarioStage again = stage;
    // The first spawner is at its cap again, so the next request can only come from this one.
    HazardSpawner* second = HazardSpawner::Begin(session->Extras(), again, props);
    ASSERT_NE(second, nullptr);
    const Vec3 first = session->propRequests[0].position;
    // Long enough for the second spawner's first spawn at 0.5 s and too short for its next at 0.7
    // s.
    Seconds(0.52);
    ASSERT_EQ(session->propRequests.size(), 5u);
    // Compared exactly: the copied stage has the same id and rules, so the draws must repeat to
    // the bit.
    EXPECT_EQ(session->propRequests[4].position.x, first.x);
    EXPECT_EQ(session->propRequests[4].position.z, first.z);
    // Fixed results pin Seed, so a change to how it hashes shows up here.
    EXPECT_EQ(HazardSpawner::Seed("a"), 0xe40c292cu);
    EXPECT_EQ(HazardSpawner::Seed(""), 2166136261u);
}

TEST_F(Hazards, EachRemovalRuleAgeHeightAndANonFiniteCentre) {
    ScenarioHazard young = Rule("marker");
    young.lifetime = 0.0f;
    young.interval = 0.3f;
    ScenarioHazard falling = Rule("tyre");
    falling.position = {0.0f, 3.0f, 20.0f};
    falling.killBelow = 1.5f;
    falling.interval = 100.0f;
    ScenarioHazard glitch = Rule("glitch");
    glitch.interval = 100.0f;
    ScenarioHazard aged = Rule("marker");
    aged.lifetime = 0.5f;
    aged.interval = 100.0f;
    aged.firstDelay = 0.05f;
    // The order matters: count takes a rule's index in this list, from 0 for young to 3 for aged.
    stage.hazards = {young, falling, glitch, aged};
    HazardSpawner& spawner = Begin();

    const auto count = [&](int _hazard) {
        return std::count_if(spawner.live().begin(), spawner.live().end(),
                             [&](const auto& _l) { return _l->hazard == _hazard; });
    };
    // Asked for in the first frame, there in the second.
    Frames(2);
    EXPECT_EQ(count(0), 0) << "lifetime 0: gone at the first step after arriving";
    EXPECT_EQ(count(1), 1);
    EXPECT_EQ(count(2), 0) << "a centre that is not finite";
    // The short-lived marker and the glitch; the tyre is still falling.
    EXPECT_EQ(session->destroyed, 2);
    Frames(8);
    EXPECT_EQ(count(3), 1);
    // The tyre falls from 3 m to the floor, below 1.5 m.
    Seconds(0.3);
    // Not yet 0.5 s old, so it has to be there still.
    EXPECT_EQ(count(3), 1);
    // Stays negative if the loop runs out at 3 s, which the assert below then reports.
    float removed = -1.0f;
    while (spawner.time() < 3.0f && removed < 0.0f) {
        Frames(1);
        if (count(1) == 0) removed = spawner.time();
    }
    ASSERT_GT(removed, 0.0f) << "the tyre stayed above killBelow";
    // Falling the 1.5 m from 3 m to killBelow takes about 0.55 s.
    EXPECT_LT(removed, 1.0f);
    Seconds(1.0);
    EXPECT_EQ(count(3), 0) << "older than its lifetime";
    // The other three rules spawn once each, with 100 s intervals, so at least four requests are
    // the young marker's.
    EXPECT_GE(session->propRequests.size(), 7u) << "the short-lived rule keeps spawning";
    // Each prop asked for has been released by now, whichever rule removed it.
    EXPECT_EQ(static_cast<int>(session->propRequests.size()), session->destroyed);
}

TEST_F(Hazards, HazardsAreLaunchedOnceAndKeptAtSpeed) {
    ScenarioHazard kept = Rule("tyre");
    kept.position = {-10.0f, 2.0f, 30.0f};
    kept.launch = {0.0f, 8.0f, 0.0f};
    kept.keepSpeed = 8.0f;
    kept.interval = 100.0f;
    // Each rule starts as a copy of an earlier one. thrown keeps the launch of 8 m/s but not the
    // kept speed, spun inherits that zero, and still has a speed to keep but no launch. They stand
    // 10 m apart, so they don't touch.
    ScenarioHazard thrown = kept;
    thrown.position.x = 0.0f;
    thrown.keepSpeed = 0.0f;
    ScenarioHazard spun = thrown;
    spun.position.x = 10.0f;
    spun.launch = {0.0f, 0.0f, 0.0f};
    spun.spin = {0.0f, 0.0f, 10.0f};
    ScenarioHazard still = kept;
    still.position.x = 20.0f;
    still.launch = {0.0f, 0.0f, 0.0f};
    stage.hazards = {kept, thrown, spun, still};
    HazardSpawner& spawner = Begin();
    Frames(2);
    ASSERT_EQ(spawner.live().size(), 4u);
    for (const auto& live : spawner.live()) EXPECT_FALSE(live->launched) << "arrived after this frame's step";
    Frames(1);
    for (const auto& live : spawner.live()) EXPECT_TRUE(live->launched) << "at the first physics step";
    Seconds(0.5);
    ASSERT_EQ(spawner.live().size(), 4u);
    const auto& entries = spawner.live();
    const float keptUp = Body(*entries[0]).linearVelocity().y;
    const float thrownUp = Body(*entries[1]).linearVelocity().y;
    std::printf("after 0.5 s: kept %.2f m/s up, thrown %.2f m/s\n", keptUp, thrownUp);
    // Gravity takes 4.9 m/s in 0.5 s; the push holds the kept one near its speed.
    EXPECT_NEAR(thrownUp, 8.0f - 4.9f, 0.6f);
    // Without the push it would be down to about 3.1 m/s like the thrown one. The upper bound
    // shows that the push stops near 8 m/s and does not go on accelerating.
    EXPECT_GT(keptUp, 6.5f);
    EXPECT_LE(keptUp, 8.2f);
    EXPECT_TRUE(entries[0]->body);
    EXPECT_FALSE(entries[1]->body) << "no speed to keep";
    EXPECT_GT(std::abs(Body(*entries[2]).angularVelocity().z), 1.0f) << "spun once";
    // Free fall gives about -4.9 m/s after 0.5 s.
    EXPECT_LT(Body(*entries[3]).linearVelocity().y, -2.0f) << "no launch and no spin: never pushed";
    // A speed to keep is not enough: without a launch there is no direction to hold it in.
    EXPECT_FALSE(entries[3]->body);
    // One velocity per node of the soft body.
    EXPECT_EQ(entries[0]->vel.size(), static_cast<size_t>(Body(*entries[0]).nodeCount()));

    // Going, the spawner takes its hazards with it.
    Platform::Object::Destroy(&spawner);
    Frames(1);
    EXPECT_EQ(session->destroyed, 4);
}

TEST_F(Hazards, AKeptHazardWhoseSimulationBlowsUpIsRemoved) {
    ScenarioHazard kept = Rule("tyre");
    kept.position = {0.0f, 2.0f, 40.0f};
    kept.launch = {0.0f, 0.0f, 5.0f};
    kept.keepSpeed = 5.0f;
    stage.hazards = {kept};
    HazardSpawner& spawner = Begin();
    // The tyre is asked for in the first frame, arrives in the second and is launched in the
    // third, which is when body is set.
    Frames(3);
    ASSERT_EQ(spawner.live().size(), 1u);
    ASSERT_TRUE(spawner.live()[0]->body);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with any bound, so a plain test against killBelow would never catch this
    // hazard. It takes a check for finite values.
    Body(*spawner.live()[0]).AddRigidVelocity({nan, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    Frames(3);
    EXPECT_TRUE(spawner.live().empty()) << "its node velocities and its centre are no longer finite";
    EXPECT_EQ(session->destroyed, 1);
}

TEST_F(Hazards, AnUnknownPropIsNamedAndItsRuleNeverSpawns) {
    Platform::LogCapture capture;
    // At 0.2 s this rule would come due several times in the second below, so the single request
    // there shows that it is off.
    ScenarioHazard unknown = Rule("anvil");
    unknown.interval = 0.2f;
    stage.hazards = {unknown, Rule("marker")};
    HazardSpawner& spawner = Begin();
    // Checked before any frame runs: the prop is looked up in Begin, not at the first spawn.
    EXPECT_TRUE(capture.Contains("[Scenarios] test_hazards: unknown hazard prop anvil"));
    EXPECT_EQ(capture.Count(Platform::LogLevel::Warning), 1);
    Seconds(1.0);
    ASSERT_EQ(session->propRequests.size(), 1u);
    EXPECT_EQ(session->propRequests[0].prop, "marker");
    EXPECT_EQ(spawner.Alive(0), 0);

    // Going, it releases its live hazards, and a spawn that arrives after it is gone.
    while (session->propRequests.size() < 2 && spawner.time() < 1.5f) Frames(1);
    ASSERT_EQ(session->propRequests.size(), 2u);
    ASSERT_EQ(spawner.live().size(), 1u);
    // Destroyed with one spawn still on its way; that object must be released when it comes, since
    // no spawner is left to own it.
    Platform::Object::Destroy(&spawner);
    Frames(1);
    EXPECT_EQ(session->destroyed, 2) << "the live marker and the late one";
    EXPECT_EQ(HazardSpawner::Begin(Bentfold::Scenarios::SessionExtras{}, stage, props), nullptr) << "no session";
}

} // namespace ScenarioTest
