/*
 * Tests PropSwing on a small pendulum whose natural period can be worked out by hand. MakeProp
 * hangs a soft body from a hinge and lets each test adjust the swing before anything is enabled.
 * Watch then steps the physics and measures amplitude, period and largest pull from the node
 * positions. The tests compare these with the formula or the settings given, and check that the
 * drive stays idle without a valid axis and ends with the hinge.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "VehicleRig.h"
#include "game/vehicles/PropSwing.h"

using namespace VehicleTest;
using Bentfold::Vehicles::PropSwing;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// A pendulum: two axis nodes 0.6 m apart along z at the origin, and a stiff
// 30 kg bob of three nodes 2 m below, whose centre of mass lies 2 m from the axis.
std::shared_ptr<KvTruss> PendulumTruss() {
    auto truss = std::make_shared<KvTruss>();
    truss->nodePosition = {
        {0.0f, 0.0f, -0.3f}, {0.0f, 0.0f, 0.3f}, {0.2f, -2.0f, 0.0f}, {-0.2f, -2.0f, 0.0f}, {0.0f, -2.0f, 0.2f}};
    truss->setNodeCount(5);
    truss->nodeMass = {1.0f, 1.0f, 10.0f, 10.0f, 10.0f};
    // Links each node to each other one, ten pairs for five nodes, so the shape keeps its form in
    // all directions.
    std::vector<int32_t> pairs;
    for (int32_t a = 0; a < 5; ++a)
        for (int32_t b = a + 1; b < 5; ++b) pairs.insert(pairs.end(), {a, b});
    // The count is set before the loop below writes the per-link arrays by index.
    truss->setLinkCount(static_cast<int32_t>(pairs.size() / 2));
    truss->linkNodes = pairs;
    for (int32_t i = 0; i < truss->linkCount(); ++i) {
        // Rest lengths equal the starting distances, so the truss begins without tension.
        truss->linkLength[i] =
            Platform::Distance(truss->nodePosition[pairs[2 * i]], truss->nodePosition[pairs[2 * i + 1]]);
        truss->linkStiffness[i] = 200000.0f;
        truss->linkDamping[i] = 400.0f;
        truss->linkElastic[i] = 100.0f;
    }
    // The core takes no truss without faces; the prop does not collide.
    truss->setFaceCount(3);
    truss->faceNodes = {2, 3, 4, 0, 2, 3, 1, 4, 3};
    // The hinge's pin finds its nodes by this set's name; the swing is given the same two by
    // index.
    truss->nodesSet.push_back({"Axis", {0, 1}});
    return truss;
}

class PropSwingTest : public VehicleRig {
protected:
    // Plain pointers to components of the game object, valid only until that object is destroyed.
    struct Prop {
        KvSoftBody* body = nullptr;
        KvConstraint* hinge = nullptr;
        PropSwing* swing = nullptr;
    };

    template <class F> static Prop MakeProp(F _configure) {
        Prop prop;
        Platform::GameObject& object = Platform::GameObject::Create("Pendulum");
        // The object stays inactive while its components are added and set up, so they are
        // complete by the time it is switched on.
        object.SetActive(false);
        object.transform().localPosition = {0.0f, 5.0f, 0.0f};
        prop.body = &object.AddComponent<KvSoftBody>();
        prop.body->Setup(PendulumTruss(), {nullptr}, false, 0.01f, false, false, 0.0f, 1.0f, false, 1.0f, false, 0.2f,
                         2.0f);
        KvConstraint::Snap pin;
        pin.node = "Axis";
        prop.hinge = &object.AddComponent<KvConstraint>();
        prop.hinge->Setup(nullptr, {pin}, true, false, "", 0.0f);
        prop.swing = &object.AddComponent<PropSwing>();
        prop.swing->Setup(prop.body, prop.hinge);
        prop.swing->SetAxisNodes(0, 1);
        // Runs after the default setup and before the object is activated, so a test can override
        // any of it, including the axis nodes.
        _configure(*prop.swing);
        object.SetActive(true);
        return prop;
    }

    // The bob's angle about the axis from straight down, toward +x.
    static float Angle(const KvSoftBody& _body) {
        // The three bob nodes weigh the same, so their plain average is the bob's centre of mass.
        // Hanging straight down gives atan2(0, 2), which is zero.
        const auto nodes = _body.nodeLocalPosition();
        const Platform::Vec3 bob = (nodes[2] + nodes[3] + nodes[4]) / 3.0f;
        const Platform::Vec3 pivot = (nodes[0] + nodes[1]) / 2.0f;
        return std::atan2(bob.x - pivot.x, -(bob.y - pivot.y));
    }

    struct Swing {
        float amplitude = 0.0f; // degrees
        float period = 0.0f;    // s, from the upward zero crossings
        float largestPull = 0.0f;
    };
    // Watches the prop for _steps steps.
    Swing Watch(const Prop& _prop, int _steps) {
        Swing swing;
        float previous = Angle(*_prop.body);
        std::vector<float> crossings;
        for (int i = 1; i <= _steps; ++i) {
            Steps(1);
            const float angle = Angle(*_prop.body);
            swing.amplitude = std::max(swing.amplitude, std::abs(angle) * 180.0f / Pi);
            swing.largestPull = std::max(swing.largestPull, std::abs(_prop.swing->lastPull()));
            // Finds the moment of crossing between two steps by a straight line. Going from -0.03
            // to 0.01 at step 50 puts it at 49.75 steps, or 0.995 s at 0.02 s a step.
            if (previous < 0.0f && angle >= 0.0f) crossings.push_back((i - angle / (angle - previous)) * 0.02f);
            previous = angle;
        }
        // Averages over the whole cycles between the first and last crossing; with fewer than two
        // crossings the period stays zero.
        if (crossings.size() >= 2)
            swing.period = (crossings.back() - crossings.front()) / static_cast<float>(crossings.size() - 1);
        return swing;
    }
};

TEST_F(PropSwingTest, WithoutAPeriodItSwingsAtThePendulumsOwnPeriodAndHoldsTheAmplitude) {
    StepSettings(false);
    Prop prop = MakeProp([](PropSwing&) {});
    Steps(1);
    // T = 2 pi sqrt(2 / 9.81) (1 + (55 deg)^2 / 16).
    const float amplitude = 55.0f * Pi / 180.0f;
    // The square root term gives 2.837 s for small swings, and the factor for 55 degrees is
    // 1.0576, which makes 3.00 s.
    const float period = 2.0f * Pi * std::sqrt(2.0f / 9.81f) * (1.0f + amplitude * amplitude / 16.0f);
    EXPECT_NEAR(period, 3.00f, 0.01f);
    EXPECT_NEAR(prop.swing->omega(), 2.0f * Pi / period, 1e-3f);
    // 20 s for the swing to build up before the 12 s that are measured, about four cycles.
    Steps(1000);
    const Swing swing = Watch(prop, 600);
    EXPECT_NEAR(swing.amplitude, 55.0f, 4.0f);
    EXPECT_NEAR(swing.period, period, 0.06f);
    // The clamp is a rate per second, so one step of 0.02 s may pull by that share of it; the
    // small term allows for rounding.
    EXPECT_LE(swing.largestPull, PropSwing::MaxAngularPull * 0.02f + 1e-6f);
}

TEST_F(PropSwingTest, AGivenPeriodAndAmplitudeAreHeldAndThePullStaysWithinItsClamp) {
    StepSettings(false);
    Prop prop = MakeProp([](PropSwing& _s) {
        // Left alone, this pendulum would take about 2.89 s at 30 degrees, so the drive has to
        // hurry it a little to hold 2.8 s.
        _s.setPeriod(2.8f);
        _s.setAmplitude(30.0f);
        _s.setRampTime(2.0f);
    });
    Steps(1000);
    EXPECT_NEAR(prop.swing->omega(), 2.0f * Pi / 2.8f, 1e-4f);
    const Swing swing = Watch(prop, 600);
    EXPECT_NEAR(swing.amplitude, 30.0f, 3.0f);
    EXPECT_NEAR(swing.period, 2.8f, 0.06f);
    EXPECT_GT(swing.largestPull, 0.0f);
    EXPECT_LE(swing.largestPull, PropSwing::MaxAngularPull * 0.02f + 1e-6f);
}

TEST_F(PropSwingTest, AStrongGainIsHeldToTheLargestPullPerStep) {
    StepSettings(false);
    Prop prop = MakeProp([](PropSwing& _s) { _s.setGain(50.0f); });
    const Swing swing = Watch(prop, 100);
    // A gain this high has to reach the limit, so equality is expected here and not just a bound.
    EXPECT_FLOAT_EQ(swing.largestPull, PropSwing::MaxAngularPull * 0.02f);
}

TEST_F(PropSwingTest, AxisNodesOutsideTheTrussOnEitherSideDriveNothing) {
    // Nodes run from 0 to 4. The pairs put a negative index and the first one past the end on
    // either side of the axis.
    for (auto [a, b] : {std::pair{-1, 1}, std::pair{0, -3}, std::pair{0, 5}, std::pair{5, 1}}) {
        StepSettings(false);
        Prop prop = MakeProp([&](PropSwing& _s) { _s.SetAxisNodes(a, b); });
        Steps(100);
        EXPECT_EQ(prop.swing->omega(), 0.0f) << a << " " << b;
        // The pendulum starts hanging straight down, so without a drive it should stay there.
        EXPECT_NEAR(Angle(*prop.body), 0.0f, 1e-3f) << a << " " << b;
        prop.body->gameObject().SetActive(false);
        Platform::Object::DestroyImmediate(&prop.body->gameObject());
    }
}

TEST_F(PropSwingTest, ASwingSetUpWhileEnabledStartsDriving) {
    StepSettings(false);
    // Takes the body and hinge away again before activation, so the swing is enabled with nothing
    // to drive.
    Prop prop = MakeProp([](PropSwing& _s) { _s.Setup(nullptr, nullptr); });
    Steps(5);
    EXPECT_EQ(prop.swing->omega(), 0.0f);
    prop.swing->Setup(prop.body, prop.hinge);
    Steps(5);
    EXPECT_GT(prop.swing->omega(), 0.0f);
}

TEST_F(PropSwingTest, ABrokenHingeStopsTheDriveForGood) {
    StepSettings(false);
    Prop prop = MakeProp([](PropSwing&) {});
    Steps(50);
    // Makes sure the prop is really swinging, or the checks after the break would prove nothing.
    ASSERT_GT(std::abs(Angle(*prop.body)), 0.05f);
    prop.hinge->Break();
    Steps(2);
    ASSERT_TRUE(prop.hinge->isBroken());
    // lastPull keeps its last value instead of falling to zero, so an unchanged value after 50
    // more steps shows that the drive no longer runs.
    const float pull = prop.swing->lastPull();
    Steps(50);
    EXPECT_EQ(prop.swing->lastPull(), pull);
}

} // namespace
