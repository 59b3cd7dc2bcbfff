/*
 * Checks how the damage component sorts collision impulses into levels and what a hit does to
 * lamps, windows and engine. In most tests Moving builds a car at a given speed and connects two
 * listeners, then Hit passes an impulse straight to Classify, and the results gather in m_impacts
 * and m_lampBreaks. The speed matters because a car that hardly moves ignores hits. A reported hit
 * also latches the component, so a tiny impulse is sent between hits that must both count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VehicleRig.h"
#include "platform/render/MeshRenderer.h"

namespace VehicleTest {

using Bentfold::Vehicles::GlassPanel;
using Bentfold::Vehicles::ImpactLevel;

class VehicleDamageTest : public VehicleRig {
protected:
    struct Impact {
        ImpactLevel level;
        float impulse;
    };

    // The engine damage switch is static and so shared by all cars. It is set here and again in
    // the destructor, so a test that turns it off does not affect the next one.
    VehicleDamageTest() {
        Weightless();
        VehicleDamage::engineDamageEnabled = true;
    }
    ~VehicleDamageTest() override { VehicleDamage::engineDamageEnabled = true; }

    // A car without wheels with its damage, moving at _kmh forward and _riseKmh up.
    void Moving(float _kmh, float _riseKmh = 0.0f) {
        // Replaces m_car and m_damage, so a test that calls this again destroys the old car first.
        // Impacts already recorded are kept; the tests clear them.
        m_car = MakeCar([](VehicleController&) {}, {.wheels = false});
        m_damage = &m_car.frame->gameObject().AddComponent<VehicleDamage>();
        m_damage->impact.Add([this](ImpactLevel _level, float _impulse) { m_impacts.push_back({_level, _impulse}); });
        m_damage->lightsBreak.Add([this] { ++m_lampBreaks; });
        Steps(1);
        Push(m_car, {0.0f, _riseKmh / 3.6f, _kmh / 3.6f});
    }

    void Hit(float _impulse) {
        KvBody::Contact contact;
        // The vector points along -z while lastImpulse comes out positive, so the length of the
        // impulse is what counts.
        contact.totalImpulse = {0.0f, 0.0f, -_impulse};
        m_damage->Classify(contact);
    }

    Car m_car;
    VehicleDamage* m_damage = nullptr;
    std::vector<Impact> m_impacts;
    int m_lampBreaks = 0;
};

TEST_F(VehicleDamageTest, TheForwardSpeedRoundedToZeroIgnoresTheReport) {
    // 0.4 km/h rounds to 0, and the hit is not even stored as the last impulse. 0.6 rounds to 1,
    // and the same hit is Strong.
    Moving(0.4f);
    Hit(100.0f);
    EXPECT_EQ(m_damage->lastImpulse(), 0.0f);
    EXPECT_TRUE(m_impacts.empty());
    EXPECT_FALSE(m_damage->lightsBroken());
    m_impacts.clear();
    Platform::Object::DestroyImmediate(&m_car.frame->gameObject());
    Moving(0.6f);
    Hit(100.0f);
    EXPECT_EQ(m_damage->lastImpulse(), 100.0f);
    ASSERT_EQ(m_impacts.size(), 1u);
    EXPECT_EQ(m_impacts[0].level, ImpactLevel::Strong);
}

TEST_F(VehicleDamageTest, EachImpulseTakesTheHighestLevelItReachesAndTheFirstHitBreaksTheLampsForGood) {
    struct Case {
        float impulse;
        bool reported;
        ImpactLevel level;
    };
    // The impulses lie between the thresholds 1, 10, 20 and 30, the values the window test passes
    // to Setup. An impulse of 5 is Light: it breaks the lamps but raises no impact.
    for (const Case& c : {Case{0.5f, false, ImpactLevel::Light}, Case{5.0f, false, ImpactLevel::Light},
                          Case{15.0f, true, ImpactLevel::Weak}, Case{25.0f, true, ImpactLevel::Medium},
                          Case{35.0f, true, ImpactLevel::Strong}}) {
        m_impacts.clear();
        m_lampBreaks = 0;
        Moving(30.0f);
        Hit(c.impulse);
        EXPECT_EQ(m_impacts.size(), c.reported ? 1u : 0u) << c.impulse;
        if (c.reported) {
            EXPECT_EQ(m_impacts[0].level, c.level) << c.impulse;
            EXPECT_EQ(m_damage->totalDamage(), c.impulse);
        }
        // Light hits break the lamps too; only the one under the threshold leaves them.
        EXPECT_EQ(m_lampBreaks, c.impulse >= 1.0f ? 1 : 0) << c.impulse;
        EXPECT_EQ(m_damage->glassState(), c.level == ImpactLevel::Strong   ? 2
                                          : c.level == ImpactLevel::Medium ? 1
                                                                           : 0)
            << c.impulse;
        // After the 0.5 case this second hit is the first to break the lamps; in the other cases
        // they are broken already and the count must stay at 1.
        Hit(c.impulse + 40.0f);
        EXPECT_LE(m_lampBreaks, 1);
        Platform::Object::DestroyImmediate(&m_car.frame->gameObject());
    }
}

TEST_F(VehicleDamageTest, Above120KmhTheThresholdsGrowWithTheSpeedButNotInReverse) {
    Moving(240.0f);
    Hit(50.0f);
    ASSERT_EQ(m_impacts.size(), 1u);
    // 35 is Strong at 30 km/h, so 50 being only Medium here means that the strong threshold has
    // risen above 50.
    EXPECT_EQ(m_impacts[0].level, ImpactLevel::Medium);
    Platform::Object::DestroyImmediate(&m_car.frame->gameObject());
    m_impacts.clear();
    Moving(-240.0f);
    Hit(50.0f);
    ASSERT_EQ(m_impacts.size(), 1u);
    EXPECT_EQ(m_impacts[0].level, ImpactLevel::Strong);
}

TEST_F(VehicleDamageTest, TheLatchReportsASustainedContactOnceUntilALightContactClearsIt) {
    Moving(50.0f);
    Hit(40.0f);
    Hit(40.0f); // the same step's second strong contact
    Hit(15.0f);
    ASSERT_EQ(m_impacts.size(), 1u);
    EXPECT_EQ(m_impacts[0].level, ImpactLevel::Strong);
    // The latched hits add no damage: 40 is the first hit alone. Once the latch is cleared, the 15
    // is added and makes 55.
    EXPECT_EQ(m_damage->totalDamage(), 40.0f);
    EXPECT_EQ(m_lampBreaks, 1);
    // A light contact runs while latched and keeps the latch.
    Hit(5.0f);
    Hit(15.0f);
    EXPECT_EQ(m_impacts.size(), 1u);
    Hit(0.5f); // below the light threshold: clears it
    Hit(15.0f);
    ASSERT_EQ(m_impacts.size(), 2u);
    EXPECT_EQ(m_impacts[1].level, ImpactLevel::Weak);
    EXPECT_EQ(m_damage->totalDamage(), 55.0f);
}

TEST_F(VehicleDamageTest, RisingTooFastForALevelDropsTheReport) {
    Moving(50.0f, 1.0f);
    Hit(25.0f);
    EXPECT_TRUE(m_impacts.empty());
    EXPECT_FALSE(m_damage->lightsBroken());
    // A dropped report is still stored as the last impulse, but it sets no latch, so the next hit
    // is reported.
    EXPECT_EQ(m_damage->lastImpulse(), 25.0f);
    Hit(35.0f); // strong counts at any vertical speed
    ASSERT_EQ(m_impacts.size(), 1u);
    EXPECT_EQ(m_impacts[0].level, ImpactLevel::Strong);
}

TEST_F(VehicleDamageTest, AStrongHitBreaksTheEngineOnlyWithEngineDamageOn) {
    Moving(50.0f);
    Hit(35.0f);
    EXPECT_TRUE(m_car.controller->engineBroken());
    Platform::Object::DestroyImmediate(&m_car.frame->gameObject());
    VehicleDamage::engineDamageEnabled = false;
    m_impacts.clear();
    Moving(50.0f);
    Hit(35.0f);
    EXPECT_FALSE(m_car.controller->engineBroken());
    EXPECT_TRUE(m_car.controller->engineRunning());
    // Only the engine is spared: the windows and the impact report work as usual.
    EXPECT_EQ(m_damage->glassState(), 2);
    ASSERT_EQ(m_impacts.size(), 1u);
}

TEST_F(VehicleDamageTest, WindowsCrackOnTheFirstMediumHitAndShatterOnTheFirstStrongOneInTheirListedSlots) {
    Moving(50.0f);
    Platform::GameObject& window = Platform::GameObject::Create("Window");
    auto& renderer = window.AddComponent<Platform::MeshRenderer>();
    auto paint = std::make_shared<Platform::Material>(nullptr, "paint");
    auto glass = std::make_shared<Platform::Material>(nullptr, "glass");
    auto cracked = std::make_shared<Platform::Material>(nullptr, "cracked");
    auto shattered = std::make_shared<Platform::Material>(nullptr, "shattered");
    renderer.sharedMaterials = {paint, glass, paint};
    GlassPanel panel;
    panel.renderer = &renderer;
    // Of these slots only 1 exists among the three materials. 5 and -1 must be skipped, and both
    // paint slots stay as they are.
    panel.materialIndices = {1, 5, -1};
    panel.cracked = cracked;
    panel.shattered = shattered;
    // A panel with no renderer must be passed over without stopping the others.
    GlassPanel without;
    without.materialIndices = {0};
    without.cracked = cracked;
    m_damage->Setup(1.0f, 10.0f, 20.0f, 30.0f, {panel, without}, nullptr);
    Hit(25.0f);
    EXPECT_EQ(m_damage->glassState(), 1);
    EXPECT_EQ(renderer.sharedMaterials, (std::vector<std::shared_ptr<Platform::Material>>{paint, cracked, paint}));
    // Clears the latch; otherwise the next hit would be ignored and the check after it would prove
    // nothing.
    Hit(0.5f);
    Hit(25.0f); // cracked already
    EXPECT_EQ(renderer.sharedMaterials[1], cracked);
    Hit(0.5f);
    Hit(35.0f);
    EXPECT_EQ(m_damage->glassState(), 2);
    EXPECT_EQ(renderer.sharedMaterials, (std::vector<std::shared_ptr<Platform::Material>>{paint, shattered, paint}));
    Hit(0.5f);
    Hit(25.0f); // never goes back
    EXPECT_EQ(m_damage->glassState(), 2);
    EXPECT_EQ(renderer.sharedMaterials[1], shattered);
}

TEST_F(VehicleDamageTest, ItHearsTheFramesCollisionReportsOnlyWhileEnabled) {
    Moving(50.0f);
    const auto contact = std::make_shared<KvBody::Contact>();
    // This impulse points up and not along z; its length of 35 still makes it Strong.
    contact->totalImpulse = {0.0f, 35.0f, 0.0f};
    m_damage->setEnabled(false);
    m_car.frame->onCollision.Raise(contact);
    EXPECT_TRUE(m_impacts.empty());
    m_damage->setEnabled(true);
    m_car.frame->onCollision.Raise(contact);
    // One impact in total: the report raised while disabled is not kept and delivered later.
    EXPECT_EQ(m_impacts.size(), 1u);
}

} // namespace VehicleTest
