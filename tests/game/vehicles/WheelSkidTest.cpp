/*
 * Checks when a sliding wheel counts as skidding and what follows from it: points laid in a mark
 * strip, sound and smoke. Most tests float a box as the wheel and raise contact reports on it by
 * hand, which sets slip speed, normal and surface exactly; one test lets a box really slide over
 * the ground. A report is handled at once, so skid state and strip can be read right after it,
 * while sound and smoke change as steps run. MakeWheel must come before Report, and tests that
 * build their own wheel either store it in the fixture or raise the contact themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../../platform/audio/AudioTestSupport.h"
#include "VehicleRig.h"
#include "game/vehicles/SkidMarkStrip.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "game/vehicles/WheelSkid.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/ObjectTree.h"
#include "platform/scene/Time.h"

namespace VehicleTest {

using Bentfold::Vehicles::SkidMarkStrip;
using Bentfold::Vehicles::WheelSkid;
using Platform::Vec3;

// Holds the wheel and its skid component as plain pointers into the scene. They are valid until
// the scene's objects are destroyed, after which MakeWheel has to set them again.
class WheelSkidTest : public VehicleRig {
protected:
    static constexpr Vec3 Up{0.0f, 1.0f, 0.0f};
    static constexpr Vec3 CarPosition{0.0f, 2.0f, 0.0f};

    // The switch is static and outlives a test. It is set on both sides, so a test that turns it
    // off and then stops early at a failed assertion does not affect the next one.
    WheelSkidTest() { WheelSkid::marksEnabled = true; }
    ~WheelSkidTest() override { WheelSkid::marksEnabled = true; }

    // The fixture box as a wheel of a car whose forward axis is +z, floating.
    void MakeWheel(bool _material = true) {
        Weightless();
        Platform::GameObject& car = Platform::GameObject::Create("Car");
        car.transform().localPosition = CarPosition;
        // A child of the car, because a mark's forward direction is taken from the car and not
        // from the spinning wheel.
        m_wheel = &MakeSoftBox("Wheel", {0.0f, 0.0f, 0.0f}, &car);
        m_skid = &m_wheel->gameObject().AddComponent<WheelSkid>();
        // The threshold is 5 m/s and marks are raised 0.01 m along the surface normal; the numbers
        // expected in the tests rest on these two.
        m_skid->Setup(5.0f, 0.01f, _material ? m_material : nullptr, nullptr, nullptr, nullptr);
        Steps(1);
    }

    // A rigid prop that stays where it is put, for marks on something other than static ground.
    // The object is inactive while it is put together, so the collision and interaction types are
    // set before its components become active.
    static KvRigidBody& Crate(Vec3 _position) {
        Platform::GameObject& object = Platform::GameObject::Create("Crate");
        object.SetActive(false);
        object.transform().localPosition = _position;
        object.AddComponent<Platform::BoxCollider>();
        auto& body = object.AddComponent<Platform::RigidBody>();
        body.useGravity = false;
        body.setIsKinematic(true);
        KvRigidBody& crate = object.AddComponent<KvRigidBody>();
        crate.collision = KvRigidBody::CollisionType::Inherit;
        crate.interaction = KvRigidBody::InteractionType::Kinematic;
        object.SetActive(true);
        return crate;
    }

    // A report of the wheel touching _surface at _position.
    void Report(KvBody* _surface, Vec3 _velocity, Vec3 _normal = Up, Vec3 _position = {0.3f, 1.5f, 0.2f}) {
        auto contact = std::make_shared<KvBody::Contact>();
        contact->bodyA = Platform::Ptr<KvBody>(m_wheel);
        // _surface may be null, which stands for an object that has no physics body.
        contact->bodyB = Platform::Ptr<KvBody>(_surface);
        contact->averagePosition = _position;
        contact->averageNormal = _normal;
        contact->relativeVelocity = _velocity;
        m_wheel->onCollision.Raise(contact);
    }

    // The fourth column of the pose holds its translation, which is the hub in world space.
    Vec3 WheelOrigin() const {
        const Platform::Mat4 pose = m_wheel->currentTransform();
        return {pose.c3.x, pose.c3.y, pose.c3.z};
    }

    std::shared_ptr<Platform::Material> m_material = std::make_shared<Platform::Material>(nullptr, "SkidMark");
    KvSoftBody* m_wheel = nullptr;
    WheelSkid* m_skid = nullptr;
};

TEST_F(WheelSkidTest, OnlySlipAboveTheThresholdOnAnythingButASoftBodySkidsAndOnlyTreadContactsLayMarks) {
    enum class Surface { Static, Rigid, Soft, None };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // |normal x axle|^2 of 0.79 and 0.81.
    const Vec3 sideWall{std::sqrt(0.21f), std::sqrt(0.79f), 0.0f}, nearSide{std::sqrt(0.19f), 0.9f, 0.0f};
    struct Case {
        std::string name;
        Surface surface;
        Vec3 velocity;
        Vec3 normal;
        bool marks;
        bool material;
        bool skids;
        bool lays;
    };
    // Only the speed across the surface counts. In the first two rows the 30 m/s lies along the
    // normal and drops out, leaving 3.06 and 4.08, which make 5.1 m/s, or 3 and 4, which make
    // exactly 5. The limit itself is not a skid, and neither is a speed that is not a number. The
    // side wall rows slide along z, across both normals, so they skid at 10 m/s and differ in the
    // marks alone.
    const std::vector<Case> cases = {
        {"5.1 m/s over the ground", Surface::Static, {3.06f, 30.0f, 4.08f}, Up, true, true, true, true},
        {"exactly 5 m/s", Surface::Static, {3.0f, 30.0f, 4.0f}, Up, true, true, false, false},
        {"on a rigid prop", Surface::Rigid, {10.0f, 0.0f, 0.0f}, Up, true, true, true, true},
        {"scraping another car", Surface::Soft, {10.0f, 0.0f, 0.0f}, Up, true, true, false, false},
        {"an object without a body", Surface::None, {10.0f, 0.0f, 0.0f}, Up, true, true, false, false},
        {"a broken velocity", Surface::Static, {nan, 0.0f, 0.0f}, Up, true, true, false, false},
        {"the side wall", Surface::Static, {0.0f, 0.0f, 10.0f}, sideWall, true, true, true, false},
        {"just off the side wall", Surface::Static, {0.0f, 0.0f, 10.0f}, nearSide, true, true, true, true},
        {"marks switched off", Surface::Static, {10.0f, 0.0f, 0.0f}, Up, false, true, true, false},
        {"no mark material", Surface::Static, {10.0f, 0.0f, 0.0f}, Up, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since the end of the loop destroys the whole scene.
        MakeWheel(c.material);
        KvBody* surface = nullptr;
        if (c.surface == Surface::Static) surface = &Ground();
        if (c.surface == Surface::Rigid) surface = &Crate({5.0f, 0.0f, 0.0f});
        if (c.surface == Surface::Soft) surface = &MakeSoftBox("Other", {5.0f, 2.0f, 0.0f});
        Steps(1);
        // Set after the wheel is built, so the switch has to be obeyed at the moment of the
        // report.
        WheelSkid::marksEnabled = c.marks;
        Report(surface, c.velocity, c.normal);
        // The time of the last skid is negative until there has been one.
        EXPECT_EQ(m_skid->lastSkidTime() >= 0.0f, c.skids);
        EXPECT_EQ(m_skid->skidding(), c.skids);
        if (c.skids) {
            // The velocity less its part along the normal, which is what the component should
            // report as slip.
            const Vec3 slip = c.velocity - c.normal * Platform::Dot(c.velocity, c.normal);
            EXPECT_NEAR(m_skid->slip(), Platform::Length(slip), 1e-5f);
        }
        EXPECT_EQ(m_skid->strip() != nullptr, c.lays);
        WheelSkid::marksEnabled = true;
        // Clears the scene for the next case, so no older surface or strip remains. From here
        // until the next MakeWheel the fixture's pointers must not be used.
        for (Platform::GameObject* root : Platform::Scenes::activeScene().rootObjects())
            Platform::Object::DestroyImmediate(root);
    }
}

TEST_F(WheelSkidTest, ThePointLiesOnTheSurfaceBelowTheHubWithTheCarsForwardAndTheSpinAngle) {
    MakeWheel();
    KvStaticBody& ground = Ground();
    const Platform::Mat4 pose = m_wheel->currentTransform();
    // The wheel must not be turned, because the values below take its axle to be x and its spin
    // axes to be y and z.
    ASSERT_NEAR(pose.c0.x, 1.0f, 1e-6f);
    ASSERT_NEAR(pose.c1.y, 1.0f, 1e-6f);
    ASSERT_NEAR(pose.c2.z, 1.0f, 1e-6f);
    const Vec3 origin = WheelOrigin();
    const Vec3 contact{0.3f, 1.5f, 0.2f};
    // Along the axle: slip for both normals below.
    const Vec3 slip{8.0f, 0.0f, 0.0f};
    Report(&ground, slip, Up, contact);
    SkidMarkStrip* strip = m_skid->strip();
    ASSERT_NE(strip, nullptr);
    // Straight below the hub by the contact's depth, raised by the normal offset.
    const SkidMarkStrip::Point flat = strip->lastPoint();
    // x and z come from the hub and not from the contact, which lies 0.3 and 0.2 m to the side.
    // Only its depth along the normal is used, so y is 1.5 + 0.01 = 1.51.
    EXPECT_NEAR(flat.position.x, origin.x, 1e-5f);
    EXPECT_NEAR(flat.position.y, contact.y + 0.01f, 1e-5f);
    EXPECT_NEAR(flat.position.z, origin.z, 1e-5f);
    EXPECT_EQ(flat.normal, Up);
    // The axle cross the normal points backwards here; turned to the car's forward.
    EXPECT_NEAR(flat.forward.x, 0.0f, 1e-6f);
    EXPECT_NEAR(flat.forward.y, 0.0f, 1e-6f);
    EXPECT_NEAR(flat.forward.z, 1.0f, 1e-6f);
    // The angle is that of the normal in the wheel's y-z plane, atan2(y, z): for straight up,
    // atan2(1, 0) is a quarter turn.
    EXPECT_NEAR(flat.angle, Platform::Pi / 2.0f, 1e-6f);

    // A normal leaning forward: the point moves along it and the spin angle follows.
    const Vec3 lean{0.0f, 0.6f, 0.8f};
    Report(&ground, slip, lean, contact);
    const SkidMarkStrip::Point leaning = strip->lastPoint();
    // With the hub at (0, 2, 0), the contact is (0.3, -0.5, 0.2) away from it. Along the normal
    // that is -0.3 + 0.16 = -0.14, and -0.13 with the offset, so the point lies at about y = 1.922
    // and z = -0.104.
    const float reach = Platform::Dot(lean, contact - origin) + 0.01f;
    EXPECT_NEAR(leaning.position.y, origin.y + lean.y * reach, 1e-5f);
    EXPECT_NEAR(leaning.position.z, origin.z + lean.z * reach, 1e-5f);
    // The forward direction is at right angles to both axle and normal: (0, -0.8, 0.6) for this
    // one, with z positive as for the car.
    EXPECT_NEAR(leaning.forward.y, -0.8f, 1e-5f);
    EXPECT_NEAR(leaning.forward.z, 0.6f, 1e-5f);
    EXPECT_NEAR(leaning.angle, std::atan2(0.6f, 0.8f), 1e-5f);
    // Two reports with no step between them still give two points on the same strip.
    EXPECT_EQ(strip->points().size(), 2u);
    EXPECT_EQ(strip->speedThreshold, 5.0f);
}

TEST_F(WheelSkidTest, MarksOnStaticGroundHangInTheHiddenContainerOfItsScene) {
    MakeWheel();
    KvStaticBody& ground = Ground();
    Report(&ground, {8.0f, 0.0f, 0.0f});
    SkidMarkStrip* strip = m_skid->strip();
    ASSERT_NE(strip, nullptr);
    Platform::GameObject& object = strip->gameObject();
    EXPECT_EQ(object.name, "SkidMark");
    EXPECT_TRUE(object.hidden);
    EXPECT_TRUE(object.neverSaved);
    Platform::GameObject* container = WheelSkid::container();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(object.parent(), container);
    EXPECT_EQ(container->name, "SkidMarks");
    EXPECT_TRUE(container->hidden);
    // The container belongs to the scene of the ground, so marks are kept with the surface they
    // lie on.
    EXPECT_EQ(container->scene(), ground.gameObject().scene());
    EXPECT_EQ(object.transform().localPosition, (Vec3{0.0f, 0.0f, 0.0f}));
    auto* renderer = object.GetComponent<Platform::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // The same material object, shared and not copied for the strip.
    EXPECT_EQ(renderer->sharedMaterial(), m_material);
    EXPECT_EQ(renderer->shadowCastingMode, Platform::ShadowCastingMode::Off);
    EXPECT_FALSE(renderer->receiveShadows);

    // A second wheel's strip joins the cached container.
    Platform::GameObject& other = Platform::GameObject::Create("Other");
    KvSoftBody& otherWheel = MakeSoftBox("OtherWheel", {3.0f, 2.0f, 0.0f}, &other);
    WheelSkid& otherSkid = otherWheel.gameObject().AddComponent<WheelSkid>();
    otherSkid.Setup(5.0f, 0.01f, m_material, nullptr, nullptr, nullptr);
    Steps(1);
    auto contact = std::make_shared<KvBody::Contact>();
    // The bodies are the other way round than in Report: the wheel is the second one here, and the
    // surface has to be found on either side.
    contact->bodyA = Platform::Ptr<KvBody>(&ground);
    contact->bodyB = Platform::Ptr<KvBody>(&otherWheel);
    contact->averageNormal = Up;
    contact->relativeVelocity = {8.0f, 0.0f, 0.0f};
    otherWheel.onCollision.Raise(contact);
    ASSERT_NE(otherSkid.strip(), nullptr);
    EXPECT_EQ(otherSkid.strip()->gameObject().parent(), container);
}

// What matters is the gap between reports. A report after one step leaves no step out, after two
// steps it leaves one out, and after three it leaves two out, which is when a new strip begins.
TEST_F(WheelSkidTest, AStripSurvivesOneStepWithoutSkiddingAndEndsAfterTwoOrOnAnotherSurface) {
    MakeWheel();
    KvStaticBody& ground = Ground();
    KvRigidBody& crate = Crate({5.0f, 0.0f, 0.0f});
    const Vec3 slip{8.0f, 0.0f, 0.0f};
    Report(&ground, slip);
    SkidMarkStrip* first = m_skid->strip();
    for (int step = 0; step < 3; ++step) {
        Steps(1);
        Report(&ground, slip);
    }
    Steps(2); // one step without a skid
    Report(&ground, slip);
    EXPECT_EQ(m_skid->strip(), first);
    // One point from the first report, three from the loop and one after the gap.
    EXPECT_EQ(first->points().size(), 5u);
    Steps(3); // two steps without
    Report(&ground, slip);
    SkidMarkStrip* second = m_skid->strip();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->points().size(), 1u);
    Steps(1);
    // Just one step has passed, so it is the change of surface that ends the strip and not the
    // gap.
    Report(&crate, slip);
    ASSERT_NE(m_skid->strip(), nullptr);
    EXPECT_NE(m_skid->strip(), second);
    EXPECT_EQ(m_skid->strip()->gameObject().parent(), &crate.gameObject());
}

TEST_F(WheelSkidTest, AMarkOnAMovingBodyMovesWithIt) {
    MakeWheel();
    KvRigidBody& crate = Crate({1.0f, 0.5f, -2.0f});
    // Turned, so that a mix-up of world space and the crate's own space would show in the
    // positions.
    crate.transform().localRotation = Platform::Quat::Euler({0.0f, 30.0f, 0.0f});
    for (int i = 0; i < 3; ++i) {
        Report(&crate, {0.0f, 0.0f, 8.0f}, Up, {0.0f, 1.5f, static_cast<float>(i)});
        Steps(1);
    }
    SkidMarkStrip* strip = m_skid->strip();
    ASSERT_NE(strip, nullptr);
    Platform::GameObject& object = strip->gameObject();
    ASSERT_EQ(object.parent(), &crate.gameObject());
    // Laid where the wheel was, in world space.
    const Vec3 laid = object.transform().TransformPoint(strip->lastPoint().position);
    EXPECT_NEAR(laid.y, 1.51f, 1e-5f);
    Steps(2);
    // Brings the mesh up to date with the points, so the vertex read next can be compared with the
    // one after the move.
    strip->Rebuild();
    const Vec3 vertex = strip->mesh()->GetVertices()[4];

    const Vec3 shift{3.0f, 0.0f, -1.0f};
    crate.transform().localPosition = crate.transform().localPosition + shift;
    const Vec3 moved = object.transform().TransformPoint(strip->lastPoint().position);
    EXPECT_NEAR(moved.x, laid.x + shift.x, 1e-5f);
    EXPECT_NEAR(moved.y, laid.y, 1e-5f);
    EXPECT_NEAR(moved.z, laid.z + shift.z, 1e-5f);
    // The mesh is in the strip's space: unchanged, it goes along.
    strip->Rebuild();
    EXPECT_EQ(strip->mesh()->GetVertices()[4], vertex);
}

TEST_F(WheelSkidTest, SoundAndSmokeFollowTheLastSkidEvenWithMarksOff) {
    MakeWheel();
    KvStaticBody& ground = Ground();
    Platform::GameObject& object = m_wheel->gameObject();
    Platform::AudioSource& audio = object.AddComponent<Platform::AudioSource>();
    // Neither the sound nor the smoke may start by itself; otherwise their playing later would not
    // prove that the skid started them.
    audio.playOnAwake = false;
    Platform::ParticleSystem& smoke = object.AddComponent<Platform::ParticleSystem>();
    smoke.playOnAwake = false;
    smoke.Stop(true);
    auto clip = Platform::AudioClip::FromWav(
        AudioTest::WavBytes(AudioTest::SampleFormat::Signed16, 1, 8000, 800, [](double) { return 0.1f; }), "Skid");
    ASSERT_NE(clip, nullptr);
    // A second Setup on the same component replaces the nulls given by MakeWheel. It hands the
    // clip to the source, makes it loop and starts it silent.
    m_skid->Setup(5.0f, 0.01f, m_material, &smoke, &audio, clip);
    EXPECT_EQ(audio.clip(), clip);
    EXPECT_TRUE(audio.loop());
    EXPECT_EQ(audio.volume, 0.0f);
    WheelSkid::marksEnabled = false;

    // 12.5 m/s: half way from the threshold to full volume, which is 0.5.
    const float step = 4.0f * Platform::Time::fixedDeltaTime();
    // The volume climbs by at most 4 per second, 0.08 a step, towards 0.5 x 0.5 = 0.25: so 0.08,
    // 0.16, 0.24, then 0.25 twice.
    for (int i = 1; i <= 5; ++i) {
        Report(&ground, {12.5f, 0.0f, 0.0f});
        Steps(1);
        EXPECT_NEAR(audio.volume, std::min(0.25f, step * static_cast<float>(i)), 1e-6f) << i;
    }
    EXPECT_TRUE(audio.isPlaying());
    // The pitch rises with the slip from 0.9, here to 0.9 + 0.3 x 12.5 / 40, about 0.994.
    EXPECT_NEAR(audio.pitch(), 0.9f + 0.3f * 12.5f / 40.0f, 1e-6f);
    EXPECT_EQ(smoke.emissionRateMultiplier, 10.0f);
    EXPECT_TRUE(smoke.isPlaying());
    EXPECT_EQ(m_skid->strip(), nullptr);

    // A skid holds for 0.1 s after the last report, then the sound fades out and stops.
    Steps(4);
    EXPECT_TRUE(m_skid->skidding());
    EXPECT_NEAR(audio.volume, 0.25f, 1e-6f);
    Steps(1);
    EXPECT_FALSE(m_skid->skidding());
    EXPECT_EQ(smoke.emissionRateMultiplier, 0.0f);
    EXPECT_NEAR(audio.volume, 0.25f - step, 1e-6f);
    // From 0.17 the volume goes to 0.09, 0.01 and then 0, where it stops rather than going
    // negative, and the source stops playing.
    Steps(3);
    EXPECT_EQ(audio.volume, 0.0f);
    EXPECT_FALSE(audio.isPlaying());
}

// The reports come from the simulated contact here, so the test allows for some scatter and does
// not ask for exact positions or counts.
TEST_F(WheelSkidTest, ABoxSlidingOverTheGroundLeavesAMarkInTheContainer) {
    StepSettings(false);
    Ground();
    Platform::GameObject& car = Platform::GameObject::Create("Car");
    KvSoftBody& wheel = MakeSoftBox("Wheel", {0.0f, 0.55f, 0.0f}, &car);
    WheelSkid& skid = wheel.gameObject().AddComponent<WheelSkid>();
    skid.Setup(5.0f, 0.01f, m_material, nullptr, nullptr, nullptr);
    // Lets the box drop the short way to the ground and settle before it is pushed at twice the
    // threshold.
    Steps(10);
    wheel.AddRigidVelocity({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, wheel.transform().position());
    Steps(10);
    EXPECT_GE(skid.lastSkidTime(), 0.0f);
    ASSERT_NE(WheelSkid::container(), nullptr);
    // The contact may break off and start a new strip, so the points are summed over all strips in
    // the container.
    const auto strips = WheelSkid::container()->GetComponentsInChildren<SkidMarkStrip>();
    ASSERT_FALSE(strips.empty());
    std::size_t points = 0;
    for (SkidMarkStrip* strip : strips) {
        points += strip->points().size();
        for (const Vec3& vertex : strip->mesh()->GetVertices())
            EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y) && std::isfinite(vertex.z));
        // The ground is at height 0, so the points should lie about 0.01 m above it, the normal
        // offset.
        for (const SkidMarkStrip::Point& point : strip->points()) EXPECT_NEAR(point.position.y, 0.01f, 0.05f);
    }
    EXPECT_GE(points, 3u);
}

TEST_F(WheelSkidTest, ASceneFileNamesTheWheelSkidWithItsThreshold) {
    Weightless();
    // Must come before the parsing, so that the component types named in the scene text are known.
    Bentfold::Vehicles::VehicleComponentTypes::Register();
    const char* text = R"({"roots": [{"name": "Car", "components": [], "children": [
        {"name": "Wheel", "position": [0, 2, 0], "components": [
          {"type": "KvSoftBody", "m_truss": "Trusses/SoftBox"},
          {"type": "WheelSkid", "m_speedThreshold": 7, "m_normalOffset": 0.05}
        ]}]}]})";
    auto tree = Platform::ObjectTree::ParseScene(text, "scenes/Skid.json");
    ASSERT_TRUE(tree);
    tree->Build(Platform::Scenes::activeScene());
    Steps(1);
    const auto skids = Platform::Scenes::FindObjectsOfType<WheelSkid>();
    ASSERT_EQ(skids.size(), 1u);
    // Fills in the fixture's pointers by hand, since MakeWheel was not used and Report needs the
    // wheel.
    m_wheel = skids[0]->gameObject().GetComponent<KvSoftBody>();
    m_skid = skids[0];
    KvStaticBody& ground = Ground();
    // 6.5 and 7.5 m/s lie on either side of the 7 given in the file. The slower one would be a
    // skid at the 5 m/s used by the other tests.
    Report(&ground, {6.5f, 0.0f, 0.0f});
    EXPECT_LT(m_skid->lastSkidTime(), 0.0f);
    Report(&ground, {7.5f, 0.0f, 0.0f});
    EXPECT_GE(m_skid->lastSkidTime(), 0.0f);
}

} // namespace VehicleTest
