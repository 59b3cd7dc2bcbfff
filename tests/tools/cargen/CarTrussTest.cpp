/*
 * Checks the two trusses of the generated car, body and wheel, as data and against the engine that
 * loads them. The tests cover upload, surface, mass, named sets, steering geometry and the fit of
 * the wheels on the body. Named node and link sets tie these together: the layout gives set names
 * for each wheel, and the tests look them up in the trusses to find the nodes to measure. The
 * small helpers read sets, node positions and links, and SurfaceProblem judges the surfaces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CarFixture.h"
#include "Surface.h"
#include "platform/base/Log.h"
#include "runtime/assets/KvTrussCheck.h"
#include "runtime/native/KvNative.h"
#include "tools/cargen/generator/CarSoftBody.h"

using namespace CargenTest;

namespace {

// A set that is not there (null) reads as an empty one, so a size check reports it as a plain
// failure. Callers that take element 0 straight away rely on the set having a node or link.
std::vector<int32_t> Set(const std::vector<int32_t>* _set) { return _set ? *_set : std::vector<int32_t>{}; }

Vec3 At(const KvTruss& _truss, int32_t _node) { return _truss.nodePosition[static_cast<std::size_t>(_node)]; }

// The link joining two nodes, or -1.
int32_t LinkBetween(const KvTruss& _truss, int32_t _a, int32_t _b) {
    // Link i keeps its ends at 2i and 2i + 1, so link 3 joins the nodes at entries 6 and 7. The
    // ends may be stored in either order, hence both comparisons; of two links between the same
    // nodes the first is returned.
    for (int32_t i = 0; i < _truss.linkCount(); ++i) {
        const int32_t p = _truss.linkNodes[2 * i], q = _truss.linkNodes[2 * i + 1];
        if ((p == _a && q == _b) || (p == _b && q == _a)) return i;
    }
    return -1;
}

} // namespace

// The data check runs first on each truss; the upload then has to report the same node, link and
// face counts and log nothing.
TEST(CarTruss, BothTrussesPassTheGamesCheckAndUploadWithoutAWord) {
    const GeneratedCar& car = Zizi();
    for (const KvTruss* truss : {car.body.get(), car.wheel.get()}) {
        EXPECT_EQ(KvTrussCheck::Problem(*truss), "") << truss->name;
        Platform::LogCapture log;
        const int32_t id = KvNative::CreateTruss(truss);
        EXPECT_EQ(KvNative::TrussGetNodeCount(id), truss->nodeCount());
        EXPECT_EQ(KvNative::TrussGetLinkCount(id), truss->linkCount());
        EXPECT_EQ(KvNative::TrussGetFaceCount(id), truss->faceCount());
        EXPECT_TRUE(log.lines().empty()) << truss->name;
        KvNative::ReleaseTruss(id);
    }
    // Sizes a phone takes: a few hundred body nodes, a few dozen per wheel.
    EXPECT_LE(car.body->nodeCount(), 320);
    EXPECT_LE(car.wheel->nodeCount(), 40);
}

TEST(CarTruss, BothSurfacesAreClosedAndWoundOutwardsWithSkinEnvelopes) {
    const GeneratedCar& car = Zizi();
    for (const KvTruss* truss : {car.body.get(), car.wheel.get()}) {
        EXPECT_EQ(SurfaceProblem(truss->nodePosition, truss->faceNodes), "") << truss->name;
        for (const float envelope : truss->faceEnvelope) EXPECT_GT(envelope, 0.0f) << truss->name;
        for (const int32_t flags : truss->faceFlags) EXPECT_EQ(flags, 3) << truss->name; // collision and skinning
    }
}

// The wheel truss is shared by four wheels, so its mass counts four times towards the car's. The
// scale for BodyMass() must come out as 1, meaning that the node masses already add up without
// correction.
TEST(CarTruss, TheBodyCarriesTheCarsMassLessItsWheels) {
    const GeneratedCar& car = Zizi();
    float body = 0.0f, wheel = 0.0f;
    for (const float m : car.body->nodeMass) body += m;
    for (const float m : car.wheel->nodeMass) wheel += m;
    EXPECT_NEAR(body + 4.0f * wheel, car.description.mass, 0.01f);
    EXPECT_NEAR(CarSoftBody::Body(*car.body, car.description.BodyMass()).massScale, 1.0f, 1e-5f);
}

TEST(CarTruss, TheNamedSetsHaveTheSizesTheControllerAndTheConstraintsNeed) {
    const GeneratedCar& car = Zizi();
    const KvTruss& body = *car.body;
    const KvTruss& wheel = *car.wheel;
    EXPECT_EQ(Set(body.FindNodeSet("Reference")).size(), 3u);
    EXPECT_EQ(Set(wheel.FindNodeSet("Reference")).size(), 3u);
    EXPECT_EQ(Set(wheel.FindNodeSet("Axis")).size(), 2u);
    // The counts are asserted because a car without wheels, or a wheel without snaps, would pass
    // the loops below without checking anything.
    ASSERT_EQ(car.wheels.size(), 4u);
    for (const CarLayout::Wheel& w : car.wheels) {
        ASSERT_EQ(w.snaps.size(), 2u) << w.name;
        for (const CarLayout::Snap& snap : w.snaps) {
            // Each snap names one node on the wheel and one on the body; exactly one in each set
            // keeps the pair unambiguous.
            EXPECT_EQ(Set(wheel.FindNodeSet(snap.node)).size(), 1u) << snap.node;
            EXPECT_EQ(Set(body.FindNodeSet(snap.featureB)).size(), 1u) << snap.featureB;
        }
    }
    // The axis is the two snapped hubs.
    const std::vector<int32_t> axis = Set(wheel.FindNodeSet("Axis"));
    // Compared as ordered lists: the outer hub must come first and the inner second, not just the
    // same two nodes.
    EXPECT_EQ(axis,
              (std::vector<int32_t>{Set(wheel.FindNodeSet("Snap_Outer"))[0], Set(wheel.FindNodeSet("Snap_Inner"))[0]}));
    for (const char* name : {"Steer_R0", "Steer_R1", "Steer_L0", "Steer_L1"})
        EXPECT_EQ(Set(body.FindLinkSet(name)).size(), 1u) << name;
}

// Each steering link is the base of a right isosceles triangle at the inner
// mount whose arms are the controller's steering hand (the base over root 2):
// the link ahead of the outer mount is set 0, the one behind it set 1, and
// turning the outer mount about the upright through the inner one changes
// nothing else.
TEST(CarTruss, TheSteeringLinksAreTheBasesOfRightIsoscelesTrianglesAtTheFrontMounts) {
    const GeneratedCar& car = Zizi();
    const KvTruss& body = *car.body;
    for (const CarLayout::Wheel& w : car.wheels) {
        if (!w.front) continue;
        const int32_t inner = Set(body.FindNodeSet(CarLayout::InnerMountSet(w)))[0];
        const int32_t outer = Set(body.FindNodeSet(CarLayout::OuterMountSet(w)))[0];
        // The front steering link is the base, so dividing by root 2 gives the arm: a link of
        // 0.2828 gives a hand of 0.2. All the lengths below are held against this one value.
        const float hand =
            body.linkLength[static_cast<std::size_t>(Set(body.FindLinkSet(CarLayout::FrontSteerSet(w)))[0])] /
            1.4142135f;
        EXPECT_NEAR(Distance(At(body, inner), At(body, outer)), hand, 1e-5f) << w.name;
        EXPECT_NE(LinkBetween(body, inner, outer), -1) << w.name;
        for (const std::string& set : {CarLayout::FrontSteerSet(w), CarLayout::RearSteerSet(w)}) {
            const int32_t link = Set(body.FindLinkSet(set))[0];
            // The outer mount may be stored at either end of the link; the node at the other end
            // is the tip of the triangle's second arm.
            const int32_t a = body.linkNodes[2 * link], b = body.linkNodes[2 * link + 1];
            ASSERT_TRUE(a == outer || b == outer) << set;
            const int32_t apexArm = a == outer ? b : a;
            // With both arms equal to the hand and the base root 2 times as long, the corner at
            // the inner mount has to be a right angle: 0.04 + 0.04 = 0.08, the square of 0.2828.
            EXPECT_NEAR(Distance(At(body, inner), At(body, apexArm)), hand, 1e-5f) << set;
            // The hand was taken from the front link, so this mainly ties the rear link to the
            // same length.
            EXPECT_NEAR(body.linkLength[static_cast<std::size_t>(link)], hand * 1.4142135f, 1e-5f) << set;
            EXPECT_NE(LinkBetween(body, inner, apexArm), -1) << set;
            // Set 0 lies ahead (+z) of the mounts, set 1 behind.
            const bool ahead = At(body, apexArm).z > At(body, inner).z;
            // The last character of the set's name tells the side: Steer_R0 must lie ahead,
            // Steer_R1 must not.
            EXPECT_EQ(ahead, set.back() == '0') << set;
            EXPECT_GT(body.linkElastic[static_cast<std::size_t>(link)], 1.0f) << set; // never yields
        }
        // The outer mount's other links keep their length when it turns about the upright.
        for (int32_t i = 0; i < body.linkCount(); ++i) {
            const int32_t a = body.linkNodes[2 * i], b = body.linkNodes[2 * i + 1];
            if (a != outer && b != outer) continue;
            const int32_t other = a == outer ? b : a;
            // Taken from the inner mount, ignoring height: zero in x and z puts the node on the
            // vertical line through that mount. Turning about this line leaves the distance to
            // such a node unchanged. The inner mount itself passes with an offset of zero.
            const Vec3 d = At(body, other) - At(body, inner);
            const bool steer = Set(body.FindLinkSet(CarLayout::FrontSteerSet(w)))[0] == i ||
                               Set(body.FindLinkSet(CarLayout::RearSteerSet(w)))[0] == i;
            if (!steer) {
                EXPECT_NEAR(std::hypot(d.x, d.z), 0.0f, 1e-5f) << w.name << " link " << i;
            }
        }
    }
}

TEST(CarTruss, TheWheelHubsSitOnItsAxleAtTheMountsOfTheBody) {
    const GeneratedCar& car = Zizi();
    const KvTruss& wheel = *car.wheel;
    const Vec3 inner = At(wheel, Set(wheel.FindNodeSet("Snap_Inner"))[0]);
    const Vec3 outer = At(wheel, Set(wheel.FindNodeSet("Snap_Outer"))[0]);
    // In its own frame the wheel points outwards along +x, which is why the wheels on the other
    // side have to be turned round.
    EXPECT_LT(inner.x, outer.x);
    for (const CarLayout::Wheel& w : car.wheels) {
        // The wheel's frame: turned half round for the left wheels.
        const float sign = w.yaw == 180.0f ? -1.0f : 1.0f;
        for (const CarLayout::Snap& snap : w.snaps) {
            const Vec3 local = At(wheel, Set(wheel.FindNodeSet(snap.node))[0]);
            const Vec3 placed = w.position + Vec3{sign * local.x, local.y, sign * local.z};
            EXPECT_NEAR(Distance(placed, At(*car.body, Set(car.body->FindNodeSet(snap.featureB))[0])), 0.0f, 1e-5f)
                << w.name << " " << snap.node;
        }
    }
}
