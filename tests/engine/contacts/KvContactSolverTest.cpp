/*
 * Checks the impulses one contact applies when it is solved. Build() makes a soft triangle, a
 * static mesh triangle and a contact between them without running the pairing; each test then adds
 * point records, sets the node velocities, calls Solve() and reads back velocities, stored
 * impulses or the contact's summary. The records carry their own distance, normal and friction, so
 * the expected numbers follow from them and not from the placed geometry.
 */
#include <cmath>

#include "../instances/TrussFixture.h"
#include "engine/contacts/KvContact.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvShapeInstance.h"
#include "engine/records/KvMesh.h"
#include "engine/records/KvShape.h"

using namespace LattixTest;

namespace {

// A soft triangle (A) and a static mesh triangle (B) under it, with a contact
// between them whose records each test writes by hand.
class SolverTest : public TrussTest {
protected:
    // These stay KvNone until Build() runs. Each test has to call it first, since TearDown() looks
    // up contactID to dispose the contact.
    uint32_t a = KvNone, b = KvNone, contactID = KvNone;

    // The mesh lies at z = -1 and the soft triangle at z = 0, yet a record may still state a
    // distance of 0, as the tests write distances themselves. With the default node mass of 1, an
    // impulse on a single node equals its change of velocity.
    void Build(float _mass = 1.0f) {
        Nodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, _mass);
        Faces({0, 1, 2});
        KvShape* softShape = Record(KvGlobals::Get()->shapes);
        softShape->Bind(KvShapeTruss, truss->ID);
        a = KvWorldOps::CreateObject(world, At(0, 0, 0));
        KvWorldOps::AttachShape(world, a, softShape);
        KvWorldOps::Activate(world, a);

        KvMesh* mesh = Record(KvGlobals::Get()->meshes);
        mesh->AllocateVertices(3);
        const Vec3 p[3] = {{-5, -5, -1}, {5, -5, -1}, {0, 5, -1}};
        const Vec3 n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        mesh->SetVertices(p, n, nullptr, 0, 3);
        mesh->AllocateFaces(1);
        const uint32_t tri[3] = {0, 1, 2}, matter = 0;
        mesh->SetFaces(tri, &matter, 0, 1);
        KvShape* ground = Record(KvGlobals::Get()->shapes);
        ground->Bind(KvShapeMesh, mesh->ID);
        b = KvWorldOps::CreateObject(world, At(0, 0, 0));
        KvWorldOps::AttachShape(world, b, ground);
        contactID = world->contacts.Add(KvContact::Create(world, a, b));
    }

    KvContact& Contact() { return world->contacts.Get(contactID); }
    KvTrussInstance& A() { return SoftOf(a); }
    // All nodes get the same velocity, so the triangle starts without turning and any difference
    // between nodes afterwards comes from the contact.
    void SetVelocity(const Vec3& _v) {
        for (int32_t i = 0; i < A().velocity.Length; ++i) A().velocity[i] = Vec4{_v.x, _v.y, _v.z, 0};
    }
    void TearDown() override {
        Contact().Dispose();
        TrussTest::TearDown();
    }
};

// Makes a node record whose normal points up, along +z, with no stored impulse. A positive _d is a
// gap and a negative one a penetration.
NXPoint Down(uint32_t _node, float _d, float _f0 = 0.5f, float _f1 = 0.4f) {
    return NXPoint{_node, {0, 0, 1}, _d, _f0, _f1, {}};
}

} // namespace

TEST_F(SolverTest, AGapIsClosedOnlyFasterThanTheBias) {
    Build();
    const float dT = 0.01f;
    Contact().AddNX(KvKindNX, Down(0, 0.01f)); // bias speed 0.4 d / dT = 0.4 m/s
    SetVelocity({0, 0, -0.3f});
    Contact().Solve(dT);
    // An approach of 0.3 m/s is below the 0.4 allowed, so the velocity must be left exactly as it
    // was. The next pass starts at 0.5 and loses just the excess 0.1.
    EXPECT_EQ(A().velocity[0].z, -0.3f);
    EXPECT_TRUE(Contact().Silent());
    SetVelocity({0, 0, -0.5f});
    Contact().Solve(dT);
    EXPECT_NEAR(A().velocity[0].z, -0.4f, 1e-6f);
    EXPECT_FALSE(Contact().Silent());
}

struct FrictionCase {
    float f0, f1;
    Vec3 after; // node velocity after one pass, from (2, 0, -1) pressed on the ground
};

class SolverFriction : public SolverTest, public ::testing::WithParamInterface<FrictionCase> {};

TEST_P(SolverFriction, StickSlideOrNone) {
    Build();
    const FrictionCase c = GetParam();
    Contact().AddNX(KvKindNX, Down(0, 0.0f, c.f0, c.f1));
    SetVelocity({2, 0, -1});
    Contact().Solve(0.01f);
    EXPECT_NEAR(A().velocity[0].x, c.after.x, 1e-6f);
    EXPECT_NEAR(A().velocity[0].y, c.after.y, 1e-6f);
    EXPECT_NEAR(A().velocity[0].z, c.after.z, 1e-6f);
}

// Stopping the fall takes a normal impulse of 1, and stopping the slide would take 2. With f0 = 3
// the limit is 3, so the node sticks; with f0 = 0.5 the limit is 0.5, so it slides and loses f1 *
// 1 = 0.4, leaving x = 1.6.
INSTANTIATE_TEST_SUITE_P(Table, SolverFriction,
                         ::testing::Values(FrictionCase{3.0f, 2.5f, {0, 0, 0}},   // sticks: the cone holds
                                           FrictionCase{0.5f, 0.4f, {1.6f, 0, 0}}, // slides at f1 |lambda|
                                           FrictionCase{0.0f, 0.0f, {2, 0, 0}}));  // normal only

TEST_F(SolverTest, RepeatedPassesTakeBackTheirImpulse) {
    Build();
    Contact().AddNX(KvKindNX, Down(0, 0.0f));
    SetVelocity({0, 0, -1});
    // Each pass takes the stored impulse back before solving, so z returns from 0 to -1 and the
    // same impulse of 1 is found again.
    for (int i = 0; i < 5; ++i) Contact().Solve(0.01f);
    const NXPoint p = Contact().Read<NXPoint>(Contact().Find(KvKindNX, 0));
    EXPECT_NEAR(p.i.z, 1.0f, 1e-6f); // the total impulse, not five of them
    EXPECT_NEAR(A().velocity[0].z, 0.0f, 1e-6f);
}

TEST_F(SolverTest, EdgeAndFacePointsAgainstStaticShapes) {
    Build();
    // Each point alone stops its own approach in one pass.
    Contact().AddEX(KvKindEX, EXPoint{0, 1, 0.5f, {0, 0, 1}, 0.0f, 0.5f, 0.4f, {}});
    SetVelocity({0, 0, -1});
    Contact().Solve(0.01f);
    EXPECT_NEAR(A().PointVelocity(0, 1, 0.5f).z, 0.0f, 1e-5f);
    EXPECT_EQ(Contact().pushing, 1);

    // Without this the edge record would be solved along with the face record, and the face point
    // would not be tested alone.
    Contact().data.Clear();
    Contact().AddFX(KvKindFX, FXPoint{0, 1, 2, 0.2f, 0.2f, {0, 0, 1}, 0.0f, 0.5f, 0.4f, {}});
    SetVelocity({0, 0, -1});
    Contact().Solve(0.01f);
    EXPECT_NEAR(A().PointVelocity(0, 1, 2, 0.2f, 0.2f).z, 0.0f, 1e-5f);
    // Hit off its centre the triangle also turns: the corner nearest the point rises most.
    EXPECT_GT(A().velocity[0].z, A().velocity[2].z);
}

TEST_F(SolverTest, SummaryOfThePushingPoints) {
    Build();
    Contact().AddNX(KvKindNX, Down(0, -0.02f));
    Contact().AddNX(KvKindNX, NXPoint{1, {0, 0.6f, 0.8f}, -0.05f, 0.5f, 0.4f, {}});
    // At this distance the allowed approach speed is 0.4 * 0.5 / 0.01 = 20 m/s, far above the 1
    // m/s given, so the point must not enter the count, distance or averages.
    Contact().AddNX(KvKindNX, Down(2, 0.5f)); // far away: does not push
    SetVelocity({0, 0, -1});
    Contact().Solve(0.01f);
    const KvContact& c = Contact();
    EXPECT_EQ(c.pushing, 2);
    // The summary keeps the smallest signed distance, so the deeper point at -0.05 wins over
    // -0.02.
    EXPECT_EQ(c.distance, -0.05f);
    const NXPoint p0 = c.Read<NXPoint>(c.Find(KvKindNX, 0));
    const NXPoint p1 = c.Read<NXPoint>(c.Find(KvKindNX, c.Next(c.Find(KvKindNX, 0))));
    EXPECT_NEAR(c.impulse.z, p0.i.z + p1.i.z, 1e-6f);
    // The two normals are added without weights and then normalised: the length is about 1.897,
    // giving y near 0.316 and z near 0.949.
    const Vec3 sum{0, 0.6f, 1.8f};
    const float len = std::sqrt(0.36f + 1.8f * 1.8f);
    EXPECT_NEAR(c.normal.y, sum.y / len, 1e-6f);
    EXPECT_NEAR(c.normal.z, sum.z / len, 1e-6f);
    // The position is each point's node moved back along its normal by d.
    EXPECT_NEAR(c.position.x, (0.0f + 1.0f) * 0.5f, 1e-6f);
    // Node 0 gives z = 0.02 and node 1 gives 0.05 * 0.8 = 0.04, so the mean is 0.03.
    EXPECT_NEAR(c.position.z, (0.02f + 0.05f * 0.8f) * 0.5f, 1e-6f);
}

TEST_F(SolverTest, NoPushingPointGivesAZeroSummaryAndAnEmptyReport) {
    Build();
    Contact().AddNX(KvKindNX, Down(0, 1.0f));
    SetVelocity({0, 0, 0});
    Contact().Solve(0.01f);
    const KvContact& c = Contact();
    // Empty() asks whether there are records, Silent() whether any of them push. A mean or a
    // normalised sum over no points would divide by zero, so plain zeros are expected.
    EXPECT_FALSE(c.Empty());
    EXPECT_TRUE(c.Silent());
    for (float v : {c.position.x, c.normal.z, c.velocity.x, c.impulse.z, c.distance}) {
        EXPECT_EQ(v, 0.0f);
    }
}

TEST_F(SolverTest, AnImmovableNodeAgainstAStaticShapeTakesNothing) {
    Build();
    // With neither side able to move, the response is zero and dividing by it would give infinite
    // or NaN velocities. The penetration and the approach below both call for a push, so the
    // solver must skip the point itself.
    truss->nodeIMass[0] = 0.0f; // no response at all
    Contact().AddNX(KvKindNX, Down(0, -0.1f));
    SetVelocity({1, 0, -1});
    Contact().Solve(0.01f);
    const NXPoint p = Contact().Read<NXPoint>(Contact().Find(KvKindNX, 0));
    EXPECT_EQ(p.i.z, 0.0f);
    EXPECT_TRUE(std::isfinite(A().velocity[0].x));
    EXPECT_EQ(A().velocity[0].z, -1.0f);
}

TEST_F(SolverTest, ATypeZeroRigidStoresTheWholeReactionAndDoesNotMove) {
    Build();
    KvRigidInstance& rigid = AttachRigid(b, Rigid(0));
    Contact().AddNX(KvKindNXRigid, Down(0, 0.0f));
    SetVelocity({0, 0, -1});
    // A copy is needed because rigid is a reference and would show the value after the solve.
    const Vec3 linear = rigid.linear;
    Contact().Solve(0.01f);
    const NXPoint p = Contact().Read<NXPoint>(Contact().Find(KvKindNXRigid, 0));
    EXPECT_NEAR(p.i.z, 1.0f, 1e-6f);
    EXPECT_EQ(rigid.linear.z, linear.z);
    Vec3 force{}, torque{};
    rigid.ExtractForces(force, torque);
    // The reaction on B is minus the impulse on A, per unit time.
    EXPECT_LT(force.z, 0.0f);
}

TEST_F(SolverTest, ATwoWayRigidIsPushedBack) {
    Build();
    KvRigidInstance& rigid = AttachRigid(b, Rigid(2, 1.0f, {0, 0, 0}));
    Contact().AddNX(KvKindNXRigid, Down(0, 0.0f));
    SetVelocity({0, 0, -1});
    Contact().Solve(0.01f);
    // Just the signs are checked, as the impulse now depends on the response of both bodies.
    EXPECT_LT(rigid.linear.z, 0.0f);        // B takes -i
    EXPECT_GT(A().velocity[0].z, -1.0f);    // A is slowed
}
