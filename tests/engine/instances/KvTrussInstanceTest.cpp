/*
 * Exercises a truss body, point masses joined by yielding links with optional gas-filled faces,
 * one stage at a time. A test fills the shared truss with nodes, then links or faces, and only
 * then spawns an instance on it. Most cases write node velocities or positions directly and call a
 * single stage such as Solve, Pressure or Integrate, so a failure points at that stage. Node
 * positions are offsets from the object's origin, and Integrate moves shared motion into the
 * object's transform, so several checks add the two. Exact comparisons mark values that must come
 * out bit for bit, and tolerances mark rounded ones.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "TrussFixture.h"
#include "engine/containers/KvGlobals.h"
#include "engine/math/KvMath.h"

using namespace LattixTest;

namespace {

// Compares raw bytes, so it is stricter than float equality: 0.0 and -0.0 count as different, and
// one rounding step anywhere in the matrix fails.
bool SameBits(const Mat4& _a, const Mat4& _b) { return std::memcmp(&_a, &_b, sizeof(Mat4)) == 0; }

} // namespace

TEST_F(TrussTest, SpawnedAtATranslationKeepsRestPositionsAndItsLocalFrame) {
    Nodes(CubeNodes);
    Links(CubeLinks(1000.0f, 1.0f, 0.1f));
    KvTrussInstance& b = Spawn(At(10, 0, 0));
    // The spawn translation of 10 must not appear in the node offsets. It belongs to the object's
    // transform, while com below does include it.
    for (int32_t i = 0; i < b.position.Length; ++i) {
        EXPECT_EQ(b.position[i].x, CubeNodes[size_t(i)].x);
        EXPECT_EQ(b.position[i].z, CubeNodes[size_t(i)].z);
        EXPECT_EQ(b.position[i].w, 0.0f);
    }
    const Mat4 reference = b.ReferenceTransform();
    // The stored local is the object's pose seen from the reference frame, so reference times
    // local gives the pose back. The product has to be formed in this same order, because the
    // comparison is bitwise.
    const Mat4 expected = KvMath::mul(KvMath::inverse(reference), At(10, 0, 0));
    EXPECT_TRUE(SameBits(KvGlobals::Get()->trussLocals.Get(b.local), expected));
    EXPECT_EQ(b.sleepSpeed, 0.2f);
    EXPECT_EQ(b.sleepTime, 2.0f);
    EXPECT_EQ(b.adiabat, 1.0f);
    EXPECT_EQ(b.massScale, 1.0f);
    EXPECT_EQ(b.com.x, 10.0f);
}

TEST_F(TrussTest, AtRestAndUnforcedItStaysPut) {
    Nodes(CubeNodes);
    Links(CubeLinks(5000.0f, 5.0f, 0.05f));
    Faces(CubeFaces);
    KvTrussInstance& b = Spawn(At(10, 0, 0));
    const Mat4 before = b.GetTransform();
    // Fifty substeps of 0.005 make a quarter of a second, enough for a small bias in the links or
    // the gas to add up and show.
    for (int step = 0; step < 50; ++step) {
        b.Backup();
        Substep(b, 0.005f, 10, Vec3{0, 0, 0}, 101325.0f);
    }
    const Mat4& after = b.GetTransform();
    for (int c = 0; c < 4; ++c) {
        // Steps through the matrix as sixteen consecutive floats, four to a column, which relies
        // on the columns lying next to each other without padding.
        const float* x = &before.c0.x + 4 * c;
        const float* y = &after.c0.x + 4 * c;
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(x[r], y[r], 1e-5f) << c << "," << r;
    }
    for (int32_t i = 0; i < b.velocity.Length; ++i) {
        EXPECT_EQ(b.velocity[i].x, 0.0f);
        EXPECT_EQ(b.velocity[i].z, 0.0f);
    }
    for (int32_t i = 0; i < b.linkPlastic.Length; ++i) EXPECT_EQ(b.linkPlastic[i], 0.0f);
}

TEST_F(TrussTest, TwoNodeLinkImpulse) {
    const float k = 200.0f, dT = 0.01f;
    Nodes({{0, 0, 0}, {1.1f, 0, 0}});
    // The fields after the two node indices are rest length, stiffness, damping, elastic limit and
    // stretching bound. With the nodes 1.1 apart, the link starts 0.1 too long.
    Links({{0, 1, 1.0f, k, 0.0f, 1.0f, 1.0f}});
    KvTrussInstance& b = Spawn();
    b.Prepare();
    b.Solve(dT);
    // The 0.5 is the effective mass of two unit nodes, 1 / (1 + 1). With these numbers lambda is
    // 0.5 * -0.2 / (0.5 + 0.02), about -0.192. The dT * dT * k term in the divisor makes the
    // spring implicit, so a stiff link cannot overshoot as an explicit one would.
    const float lambda = 0.5f * (-k * 0.1f * dT) / (0.5f + dT * dT * k);
    EXPECT_NEAR(b.linkImpulse[0].x, lambda, 1e-6f);
    EXPECT_EQ(b.linkImpulse[0].y, 0.0f);
    // Equal and opposite along the link: A gains what B loses.
    EXPECT_NEAR(b.velocity[0].x, -lambda, 1e-6f);
    EXPECT_EQ(b.velocity[0].x, -b.velocity[1].x);
    EXPECT_GT(b.velocity[0].x, 0.0f); // stretched: pulled together
    // A single link cannot fill a group of four, so this case covers the path after the prefix.
    EXPECT_EQ(b.truss->simdLinks, 0u);
}

// The prefix runs four links at once with the estimates; a lane-by-lane
// reference of the same arithmetic gives the same bits.
TEST_F(TrussTest, FourWidePrefixMatchesTheScalarArithmetic) {
    std::vector<Vec3> nodes;
    for (int i = 0; i < 10; ++i) nodes.push_back(Vec3{float(i) * 0.7f, float(i % 3) * 0.3f, float(i % 2) * 0.45f});
    Nodes(nodes, 2.0f);
    // The first four links touch eight different nodes, which lets them run together. The fifth
    // uses nodes 8 and 9 alone, so it cannot disturb the velocities compared below.
    Links({{0, 1, 0.5f, 900, 3, 1, 1}, {2, 3, 0.9f, 800, 2, 1, 1}, {4, 5, 0.4f, 700, 1, 1, 1},
           {6, 7, 1.2f, 600, 4, 1, 1}, {8, 9, 0.7f, 500, 5, 1, 1}});
    ASSERT_EQ(truss->simdLinks, 4u);
    KvTrussInstance& b = Spawn();
    for (int32_t i = 0; i < b.velocity.Length; ++i) {
        b.velocity[i] = Vec4{float(i) * 0.1f - 0.3f, 0.2f - float(i) * 0.05f, float(i % 4) * 0.07f, 0.0f};
    }
    // Gives one lane a rest length of 0.95 instead of 0.9, so a plastic offset dropped or applied
    // to the wrong lane shows up.
    b.linkPlastic[1] = 0.05f;
    KvArray<Vec4> v0{};
    // Solve overwrites the velocities in place, and the reference arithmetic needs the ones from
    // before it.
    v0.CopyFrom(b.velocity);
    const float dT = 0.005f;
    b.Prepare();
    b.Solve(dT);

    for (int i = 0; i < 4; ++i) {
        const uint32_t A = truss->linkNodes[2 * i], B = truss->linkNodes[2 * i + 1];
        const float wA = truss->nodeIMass[A] * b.imassScale, wB = b.imassScale * truss->nodeIMass[B];
        const Vec4 pa = b.position[A], pb = b.position[B];
        const float dx = pb.x - pa.x, dy = pb.y - pa.y, dz = pb.z - pa.z;
        // The grouping of this sum matters. Float addition is not associative, so adding the
        // squares in another order could change the last bit and fail the exact comparisons.
        const float lsq = dz * dz + (dx * dx + dy * dy);
        // Length is the squared length times its estimated inverse root. Using std::sqrt here
        // would be more accurate but would not match the prefix bit for bit.
        const float L = lsq * KvMath::rsqrt(lsq);
        const float iL = KvMath::rcp(L);
        const float nx = dx * iL, ny = dy * iL, nz = dz * iL;
        const Vec4 va = v0[A], vb = v0[B];
        const float vn = nz * (vb.z - va.z) + (nx * (vb.x - va.x) + ny * (vb.y - va.y));
        const float m = KvMath::rcp(wA + wB);
        const float dl = L - (truss->linkLength[i] + b.linkPlastic[i]);
        const float k = truss->linkStiffness[i], c = truss->linkDamping[i];
        // The effective mass m multiplies both the numerator and the softness term, so there is
        // one reciprocal estimate at the end. The factors are grouped as in the solver for the
        // same bits.
        const float lambda = (m * ((-(k * vn)) * (dT * dT) - (c * vn + k * dl) * dT)) *
                             KvMath::rcp(c * dT + ((dT * dT) * k + m));
        EXPECT_EQ(b.linkImpulse[i].x, nx * lambda) << i;
        EXPECT_EQ(b.linkImpulse[i].z, nz * lambda) << i;
        EXPECT_EQ(b.velocity[A].y, va.y - (ny * lambda) * wA) << i;
        EXPECT_EQ(b.velocity[B].x, vb.x + (nx * lambda) * wB) << i;
    }
    v0.Dispose();
}

TEST_F(TrussTest, CoincidentLinkNodesPushNothing) {
    // Five links so the first four run four-wide; links 0 and 4 have no length.
    Nodes({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {6, 0, 0}, {7, 0, 0}});
    // Link 0 joins two nodes at one point and link 4 joins node 8 to itself, so both paths meet a
    // zero length. Dividing by it would give a NaN direction, which would then spread into the
    // node velocities.
    Links({{0, 1, 1, 100, 1, 1, 1}, {2, 3, 1, 100, 1, 1, 1}, {4, 5, 1, 100, 1, 1, 1}, {6, 7, 1, 100, 1, 1, 1},
           {8, 8, 1, 100, 1, 1, 1}});
    KvTrussInstance& b = Spawn();
    b.Prepare();
    b.Solve(0.01f);
    for (int32_t i = 0; i < b.velocity.Length; ++i) {
        EXPECT_TRUE(std::isfinite(b.velocity[i].x)) << i;
    }
    EXPECT_EQ(b.linkImpulse[0].x, 0.0f);
    EXPECT_EQ(b.linkImpulse[4].x, 0.0f);
}

struct YieldCase {
    float stretch;    // st: deformation from the rest length
    float stretching; // upper bound as a multiple of the rest length
    float plastic;    // expected offset
};

// Joins the truss fixture with a table row, as TEST_P needs both in one class.
class TrussYield : public TrussTest, public ::testing::WithParamInterface<YieldCase> {};

TEST_P(TrussYield, PlasticOffsetTable) {
    const YieldCase c = GetParam();
    Nodes({{0, 0, 0}, {1.0f + c.stretch, 0, 0}});
    // Stiffness and damping are zero and Solve is never called, so the offset can only come from
    // the yield step inside Integrate.
    Links({{0, 1, 1.0f, 0.0f, 0.0f, 0.1f, c.stretching}});
    KvTrussInstance& b = Spawn();
    b.Integrate(0.01f);
    // With a limit of 0.1, a stretch of 0.3 leaves 0.2, and -0.3 leaves -0.4 because the limit is
    // subtracted on both sides. The -0.8 row reaches -0.9 and is held at -0.5. In the last row
    // 1.0f + 0.1f rounds slightly upwards, so an offset near 2e-8 may appear, which the tolerance
    // absorbs.
    EXPECT_NEAR(b.linkPlastic[0], c.plastic, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Table, TrussYield,
                         ::testing::Values(YieldCase{0.3f, 1.0f, 0.2f},   // stretched past the limit
                                           YieldCase{-0.3f, 1.0f, -0.4f}, // compressed: st - e
                                           YieldCase{0.3f, 0.1f, 0.1f},   // capped by stretching
                                           YieldCase{-0.8f, 1.0f, -0.5f}, // at most half shorter
                                           YieldCase{0.05f, 1.0f, 0.0f},  // within the elastic limit
                                           YieldCase{0.1f, 1.0f, 0.0f})); // exactly at it

TEST_F(TrussTest, GasIsSilentAtRestAndOffWithoutAdiabat) {
    Nodes(CubeNodes);
    Faces(CubeFaces);
    KvTrussInstance& b = Spawn(At(3, 4, 5));
    // The gauge pressure has not been set yet, so inside and outside balance even though spawning
    // left the adiabatic index at 1.
    b.Pressure(0.01f, 101325.0f);
    for (int32_t i = 0; i < b.velocity.Length; ++i) {
        EXPECT_NEAR(b.velocity[i].x, 0.0f, 1e-6f);
        EXPECT_NEAR(b.velocity[i].y, 0.0f, 1e-6f);
        EXPECT_NEAR(b.velocity[i].z, 0.0f, 1e-6f);
    }
    // Gauge pressure pushes the faces out; with no adiabatic index nothing happens.
    b.pressure = 50000.0f;
    b.adiabat = 0.0f;
    b.Pressure(0.01f, 101325.0f);
    EXPECT_EQ(b.velocity[6].x, 0.0f);
    b.adiabat = 1.4f;
    b.Pressure(0.01f, 101325.0f);
    EXPECT_GT(b.velocity[6].x, 0.0f); // the far corner moves outwards
    EXPECT_LT(b.velocity[0].x, 0.0f);
}

TEST_F(TrussTest, GasWithoutAmbientPressureOrAreaLeavesVelocitiesFinite) {
    Nodes(CubeNodes);
    Faces(CubeFaces);
    KvTrussInstance& b = Spawn();
    b.pressure = 1000.0f;
    // Zero ambient pressure switches the gas off altogether, even with a gauge pressure of 1000.
    b.Pressure(0.01f, 0.0f);
    for (int32_t i = 0; i < b.velocity.Length; ++i) EXPECT_EQ(b.velocity[i].x, 0.0f);

    // Every node in one point: no area at all.
    for (int32_t i = 0; i < b.position.Length; ++i) b.position[i] = Vec4{0, 0, 0, 0};
    b.Pressure(0.01f, 101325.0f);
    for (int32_t i = 0; i < b.velocity.Length; ++i) {
        EXPECT_TRUE(std::isfinite(b.velocity[i].x));
        EXPECT_EQ(b.velocity[i].y, 0.0f);
    }
}

TEST_F(TrussTest, TheBodyFrameFollowsItsReferenceNodes) {
    Nodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    KvTrussInstance& b = Spawn(At(2, 0, 0));
    // Move every node by (0, 0, 1): the origin follows and offsets stay.
    for (int32_t i = 0; i < b.velocity.Length; ++i) b.velocity[i] = Vec4{0, 0, 100, 0};
    b.Integrate(0.01f);
    const Mat4& t = b.GetTransform();
    EXPECT_NEAR(t.c3.x, 2.0f, 1e-6f);
    EXPECT_NEAR(t.c3.z, 1.0f, 1e-6f);
    EXPECT_NEAR(b.position[1].x, 1.0f, 1e-6f);
    EXPECT_NEAR(b.position[1].z, 0.0f, 1e-6f);

    // Turn the triangle a quarter about z: the object's axes turn with it.
    for (int32_t i = 0; i < b.velocity.Length; ++i) b.velocity[i] = Vec4{0, 0, 0, 0};
    // Both offsets are copied before either is overwritten. The turn maps (x, y) to (-y, x), and
    // the zeroed velocities keep Integrate from adding motion of its own.
    const Vec4 p1 = b.position[1], p2 = b.position[2];
    b.position[1] = Vec4{-p1.y, p1.x, p1.z, 0};
    b.position[2] = Vec4{-p2.y, p2.x, p2.z, 0};
    b.Integrate(0.01f);
    const Mat4& r = b.GetTransform();
    EXPECT_NEAR(r.c0.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.c0.y, 1.0f, 1e-6f);
    EXPECT_NEAR(r.c1.x, -1.0f, 1e-6f);
}

TEST_F(TrussTest, DegenerateReferenceNodesKeepThePreviousFrame) {
    // Three collinear nodes; the reference picks (0, 0, 0), all the same node.
    Nodes({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    KvTrussInstance& b = Spawn(At(5, 6, 7));
    const Mat4 before = b.GetTransform();
    EXPECT_TRUE(SameBits(before, At(5, 6, 7)));
    b.Integrate(0.01f);
    EXPECT_TRUE(SameBits(b.GetTransform(), before));
    // Coincident reference nodes chosen by hand: the same.
    truss->reference[0] = 0;
    truss->reference[1] = 0;
    truss->reference[2] = 1;
    b.Integrate(0.01f);
    EXPECT_TRUE(SameBits(b.GetTransform(), before));
    for (int32_t i = 0; i < b.position.Length; ++i) EXPECT_TRUE(std::isfinite(b.position[i].x));
}

TEST_F(TrussTest, SingularInertiaWithFastRotationMovesLinearly) {
    // One node has no extent about its own centre of mass, so its inertia is zero and cannot be
    // inverted to find a spin.
    Nodes({{0, 0, 0}});
    KvTrussInstance& b = Spawn();
    b.SetFastRotation(true);
    b.angular = Vec3{0.5f, 0, 0};
    b.velocity[0] = Vec4{1, 2, 3, 0};
    b.Integrate(0.1f);
    EXPECT_TRUE(std::isfinite(b.GetTransform().c3.x));
    // Adds transform and offset, since only their sum is the node's place in the world: speed 1
    // for 0.1.
    EXPECT_NEAR(b.GetTransform().c3.x + b.position[0].x, 0.1f, 1e-6f);
    EXPECT_EQ(b.angular.x, 0.5f); // kept
    EXPECT_EQ(b.linear.z, 3.0f);
}

TEST_F(TrussTest, FastRotationWithoutSpinMovesLikeThePlainStep) {
    Nodes(CubeNodes);
    KvTrussInstance& plain = Spawn();
    // Both instances drive the same object, so each Integrate writes the same transform. That is
    // why the result is copied and the start pose restored before the second one runs.
    KvTrussInstance* fast = KvTrussInstance::Spawn(truss, world, object);
    fast->SetFastRotation(true);
    for (KvTrussInstance* b : {&plain, fast}) {
        for (int32_t i = 0; i < b->velocity.Length; ++i) b->velocity[i] = Vec4{0.3f, -0.2f, 0.1f, 0};
    }
    // Integrate each in turn from the same start, restoring the object pose.
    const Mat4 start = plain.GetTransform();
    plain.Integrate(0.01f);
    const Mat4 afterPlain = plain.GetTransform();
    plain.SetTransform(start);
    fast->Integrate(0.01f);
    for (int32_t i = 0; i < plain.position.Length; ++i) {
        EXPECT_NEAR(plain.position[i].x, fast->position[i].x, 1e-6f);
        EXPECT_NEAR(plain.position[i].y, fast->position[i].y, 1e-6f);
    }
    EXPECT_NEAR(afterPlain.c3.x, fast->GetTransform().c3.x, 1e-6f);
    KvTrussInstance::Destroy(fast);
}

TEST_F(TrussTest, FastRotationTurnsBySpinExactly) {
    // The nodes are symmetric about the origin, so the centre of mass stays there and the spin
    // causes no drift.
    Nodes({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}});
    KvTrussInstance& b = Spawn();
    b.SetFastRotation(true);
    // Spin about z at 1 rad/s: velocity = w x r.
    for (int32_t i = 0; i < b.velocity.Length; ++i) {
        const Vec4 p = b.position[i];
        b.velocity[i] = Vec4{-p.y, p.x, 0, 0};
    }
    const float dT = 0.5f;
    b.Integrate(dT);
    const Vec3 t{b.GetTransform().c3.x, b.GetTransform().c3.y, b.GetTransform().c3.z};
    const Vec3 p0 = Vec3{b.position[0].x, b.position[0].y, b.position[0].z} + t;
    // Node 0 ends on the unit circle at angle dT, not on the tangent.
    EXPECT_NEAR(p0.x, std::cos(dT), 1e-5f);
    // At 0.5 rad node 0 should reach about (0.878, 0.479). A plain step along the tangent would
    // give (1, 0.5) and stretch the body to a radius of 1.118.
    EXPECT_NEAR(p0.y, std::sin(dT), 1e-5f);
    EXPECT_NEAR(b.angular.z, 1.0f, 1e-5f);
}

TEST_F(TrussTest, SleepTimerCountsRestAndResetsOnMotion) {
    Nodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    KvTrussInstance& b = Spawn();
    for (int i = 0; i < 3; ++i) b.Integrate(0.25f);
    // Three steps of 0.25 add up without rounding, so the exact comparison holds.
    EXPECT_EQ(b.currTime, 0.75f);
    for (int32_t i = 0; i < b.velocity.Length; ++i) b.velocity[i] = Vec4{0.3f, 0, 0, 0};
    b.Integrate(0.01f);
    EXPECT_EQ(b.currTime, 0.0f); // one substep in motion resets the timer
    EXPECT_NEAR(b.currSpeed, 0.3f, 1e-6f);
    // Takes the measured speed rather than 0.3f, because a rounding difference would miss the
    // boundary. Resting needs a speed strictly below the limit.
    b.sleepSpeed = b.currSpeed; // at sleepSpeed exactly: not resting
    b.Integrate(0.01f);
    EXPECT_EQ(b.currTime, 0.0f);
}

TEST_F(TrussTest, WholeBodyImpulseThresholdAndUnscaledMass) {
    Nodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2.5f); // total 10 kg
    KvTrussInstance& b = Spawn();
    KvWorldOps::Deactivate(world, object);
    // Too small an impulse is dropped whole: it neither changes the velocities nor wakes the
    // object.
    b.ApplyImpulse(Vec3{0, 0, 1e-4f});
    EXPECT_EQ(b.velocity[0].z, 0.0f);
    EXPECT_FALSE(KvWorldOps::IsActive(world, object));
    b.AdjustMass(20.0f);
    EXPECT_EQ(b.massScale, 2.0f);
    EXPECT_EQ(b.imassScale, 0.5f);
    b.ApplyImpulse(Vec3{0, 0, 10});
    // An impulse of 10 over the truss's own 10 kg gives 1. Dividing by the adjusted mass of 20
    // would give 0.5.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(b.velocity[i].z, 1.0f);
    EXPECT_TRUE(KvWorldOps::IsActive(world, object));
    // A scale of zero would have no finite inverse, so the earlier scale of 2 has to survive.
    b.AdjustMass(0.0f); // ignored
    EXPECT_EQ(b.massScale, 2.0f);
}

TEST_F(TrussTest, SlerpTakesTheShortWayAndBlendsTranslation) {
    const Platform::Quat q{0.0f, 0.0f, 0.38268343f, 0.92387953f}; // 45 degrees about z
    const Platform::Quat minus{-q.x, -q.y, -q.z, -q.w};
    // Equal rotations have no angle between them, where the usual slerp weights would divide by
    // sin(0).
    const Mat4 same = KvTrussInstance::Slerp(q, q, 0.3f, Vec3{0, 0, 0}, Vec3{10, 0, 0});
    // The dot product is -1 here. Without flipping one sign, equal weights would cancel the two
    // quaternions to zero.
    const Mat4 flipped = KvTrussInstance::Slerp(q, minus, 0.5f, Vec3{0, 0, 0}, Vec3{10, 0, 0});
    EXPECT_NEAR(same.c3.x, 3.0f, 1e-6f);
    EXPECT_NEAR(same.c0.x, 0.70710677f, 1e-6f);
    EXPECT_NEAR(same.c0.y, 0.70710677f, 1e-6f);
    // q and -q are the same rotation: half way is still 45 degrees, no spin.
    EXPECT_NEAR(flipped.c0.x, 0.70710677f, 1e-5f);
    EXPECT_NEAR(flipped.c0.y, 0.70710677f, 1e-5f);
    // Half way from identity to 90 degrees is 45.
    const Mat4 half = KvTrussInstance::Slerp(Platform::Quat{0, 0, 0, 1}, Platform::Quat{0, 0, 0.70710677f, 0.70710677f},
                                             0.5f, Vec3{0, 0, 0}, Vec3{0, 0, 0});
    EXPECT_NEAR(half.c0.x, 0.70710677f, 1e-5f);
    EXPECT_NEAR(half.c1.x, -0.70710677f, 1e-5f);
}

TEST_F(TrussTest, ResetPlacesNodesUnderTheObjectRotation) {
    Nodes({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    Links({{0, 1, 1.4f, 1, 0, 0.1f, 1}});
    // A quarter turn about z, translated.
    const Mat4 turned{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 0, 0, 1}};
    KvTrussInstance& b = Spawn(turned);
    // Node 0 lands on the first column of the matrix, (0, 1, 0). The translation of 5 stays out of
    // the offset.
    EXPECT_EQ(b.position[0].x, 0.0f);
    EXPECT_EQ(b.position[0].y, 1.0f);
    EXPECT_EQ(b.position[1].x, -1.0f);
    b.linkPlastic[0] = 0.3f;
    b.velocity[0] = Vec4{1, 1, 1, 0};
    b.Reset();
    EXPECT_EQ(b.linkPlastic[0], 0.0f);
    EXPECT_EQ(b.velocity[0].x, 0.0f);
}

TEST_F(TrussTest, NodePositionsKeepTheImpliedMotion) {
    Nodes({{0, 0, 0}, {1, 0, 0}});
    KvTrussInstance& b = Spawn();
    b.pposition[0] = Vec4{-0.1f, 0, 0, 0};
    const Vec3 moved[1] = {{2, 0, 0}};
    b.SetNodePositions(moved, 0, 1);
    EXPECT_EQ(b.position[0].x, 2.0f);
    // The node had moved 0.1 since its previous position, so the previous position shifts along
    // with it: 2 - 0.1 = 1.9. Leaving it at -0.1 would imply a jump of 2.1.
    EXPECT_NEAR(b.pposition[0].x, 1.9f, 1e-6f);
    b.AddRigidVelocity(Vec3{1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 0, 0});
    EXPECT_EQ(b.velocity[1].x, 1.0f);
    EXPECT_EQ(b.velocity[1].y, 1.0f); // w x r at (1, 0, 0)
    float plastic[1] = {0.25f};
    // A count of zero on a truss without links must be accepted and change nothing.
    b.SetLinks(plastic, 0, 0);
    Vec3 p[2], v[2];
    b.GetNodes(p, v, 0, 2);
    EXPECT_EQ(p[0].x, 2.0f);
    EXPECT_EQ(v[1].y, 1.0f);
}
