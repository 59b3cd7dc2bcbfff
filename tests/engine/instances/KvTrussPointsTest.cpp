/*
 * Checks how a node, an edge and a face of a soft body answer an impulse, against masses and
 * moments worked out by hand. The fixture tests fill the nodes, and faces where needed, before
 * Spawn builds the instance under test. For an edge or face the expected response is 1 / m plus |R
 * x d|^2 / I, where R runs from the centre of mass to the hit; a node has only the first part. The
 * last test checks the mass sums without a world.
 */
#include <cmath>

#include "TrussFixture.h"
#include "engine/instances/KvMass.h"
#include "engine/math/KvMath.h"

using namespace LattixTest;

TEST_F(TrussTest, NodeResponseIsTheScaledInverseMass) {
    Nodes({{0, 0, 0}, {1, 0, 0}}, 4.0f);
    KvTrussInstance& b = Spawn();
    b.AdjustMass(16.0f); // scale 2
    // Two nodes of 4 weigh 8, so a target of 16 gives scale 2 and a response of 1 / (4 * 2). The
    // next direction has length 5 and must give the same number: a node's response ignores the
    // length of d.
    EXPECT_EQ(b.ImpulseResponse(0, Vec3{0, 0, 1}), 0.125f);
    EXPECT_EQ(b.ImpulseResponse(0, Vec3{3, 4, 0}), 0.125f);
}

struct EdgeCase {
    float s;
    Vec3 d;
    float response;
};

class TrussEdgeResponse : public TrussTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(TrussEdgeResponse, PartExamples) {
    Nodes({{0, 0, 0}, {1, 0, 0}});
    KvTrussInstance& b = Spawn();
    const EdgeCase c = GetParam();
    EXPECT_NEAR(b.ImpulseResponse(0, 1, c.s, c.d), c.response, 1e-6f);
}

// Two unit masses one apart give 1 / m = 0.5 and a moment of 0.5 about their centre. A push across
// an end has an arm of 0.5, which adds 0.5^2 / 0.5 = 0.5 and makes 1; a push along the edge has no
// arm.
INSTANTIATE_TEST_SUITE_P(Table, TrussEdgeResponse,
                         ::testing::Values(EdgeCase{0.5f, {0, 1, 0}, 0.5f},  // centre: no turning
                                           EdgeCase{0.5f, {1, 0, 0}, 0.5f},
                                           EdgeCase{0.0f, {1, 0, 0}, 0.5f},  // along the edge
                                           EdgeCase{0.0f, {0, 1, 0}, 1.0f},  // across, at an end
                                           EdgeCase{1.0f, {0, 0, 1}, 1.0f}));

TEST_F(TrussTest, FaceResponseMatchesMassAndMoment) {
    // A right triangle of unit masses; a hit at a corner along the normal.
    Nodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    KvTrussInstance& b = Spawn();
    const Vec3 d{0, 0, 1};
    const float response = b.ImpulseResponse(0, 1, 2, 0.0f, 0.0f, d);
    // |d|^2 / m + |R x d|^2 / In, with R from the centre (1/3, 1/3) to the corner.
    const Vec3 R{-1.0f / 3.0f, -1.0f / 3.0f, 0};
    // q is (-1/3, 1/3, 0) and qq is 2/9. The moment about that axis is 1/3, so the expected
    // response is 1/3 + 2/3 = 1.
    const Vec3 q = KvMath::cross(R, d);
    float m, im;
    Vec3 c;
    Platform::Mat3 inertia, iinertia;
    KvMass::Mass3(Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, 1, 1, 1, m, im, c, inertia, iinertia);
    const float qq = KvMath::dot(q, q);
    const Vec3 n = q * (1.0f / std::sqrt(qq));
    const float in = KvTrussInstance::AxisInertia(inertia, n);
    EXPECT_NEAR(response, 1.0f / 3.0f + qq / in, 1e-6f);
    // At the centre of mass only the linear part remains.
    EXPECT_NEAR(b.ImpulseResponse(0, 1, 2, 1.0f / 3.0f, 1.0f / 3.0f, d), 1.0f / 3.0f, 1e-6f);
}

TEST_F(TrussTest, ContactImpulsesMatchTheirResponses) {
    Nodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 2.0f);
    KvTrussInstance& b = Spawn();
    struct Hit {
        int kind;
        float s, t;
        Vec3 d;
    };
    for (const Hit& h : {Hit{0, 0, 0, {0, 0, 1}}, Hit{1, 0.2f, 0, {0, 1, 1}}, Hit{2, 0.1f, 0.7f, {0.3f, 0, 1}}}) {
        for (int32_t i = 0; i < b.velocity.Length; ++i) b.velocity[i] = Vec4{0, 0, 0, 0};
        // With d at unit length, lambda is the size of the impulse. For the node of mass 2 the
        // response is 0.5, so the speed along d must rise by 0.7 * 0.5 = 0.35.
        const Vec3 d = h.d * (1.0f / std::sqrt(KvMath::dot(h.d, h.d)));
        const float lambda = 0.7f;
        float response = 0;
        Vec3 before{}, after{};
        if (h.kind == 0) {
            response = b.ImpulseResponse(0, d);
            before = b.PointVelocity(0);
            b.ApplyContactImpulse(0, d * lambda);
            after = b.PointVelocity(0);
        } else if (h.kind == 1) {
            response = b.ImpulseResponse(0, 1, h.s, d);
            before = b.PointVelocity(0, 1, h.s);
            b.ApplyContactImpulse(0, 1, h.s, d * lambda);
            after = b.PointVelocity(0, 1, h.s);
        } else {
            response = b.ImpulseResponse(0, 1, 2, h.s, h.t, d);
            before = b.PointVelocity(0, 1, 2, h.s, h.t);
            b.ApplyContactImpulse(0, 1, 2, h.s, h.t, d * lambda);
            after = b.PointVelocity(0, 1, 2, h.s, h.t);
        }
        EXPECT_NEAR(KvMath::dot(after - before, d), lambda * response, 1e-5f) << h.kind;
    }
}

TEST_F(TrussTest, EdgeImpulseAtTheCentreOfMassTurnsNothing) {
    Nodes({{0, 0, 0}, {1, 0, 0}});
    KvTrussInstance& b = Spawn();
    b.ApplyContactImpulse(0, 1, 0.5f, Vec3{0, 2, 0});
    EXPECT_EQ(b.velocity[0].y, 1.0f);
    EXPECT_EQ(b.velocity[1].y, 1.0f);
    Vec3 centre{0.5f, 0, 0};
    const Vec3 w = KvTrussInstance::AngularResponse2(centre, Vec3{0, 0, 0}, Vec3{1, 0, 0}, 1, 1, Vec3{0, 0, 0},
                                                     Vec3{1, 0, 0});
    EXPECT_EQ(w.x, 0.0f); // along the pair's own line
    EXPECT_EQ(w.y, 0.0f);
    EXPECT_EQ(w.z, 0.0f);
}

TEST_F(TrussTest, ApiNodeImpulseIgnoresTheMassScale) {
    Nodes({{0, 0, 0}, {1, 0, 0}}, 2.0f);
    KvTrussInstance& b = Spawn();
    b.AdjustMass(8.0f); // scale 2
    // The node gains 4 / 2 = 2; its scaled mass of 4 would give only 1.
    b.ApplyImpulse(Vec3{0, 0, 4}, 1u);
    EXPECT_EQ(b.velocity[1].z, 2.0f);
    EXPECT_EQ(b.velocity[0].z, 0.0f);
    // An impulse this small is dropped: it would add 0.00005, which a float near 2 can still show.
    b.ApplyImpulse(Vec3{0, 0, 1e-4f}, 1u);
    EXPECT_EQ(b.velocity[1].z, 2.0f);
}

TEST_F(TrussTest, ApiFaceImpulseAddsLinearAndAngularVelocity) {
    Nodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    Faces({0, 1, 2});
    KvTrussInstance& b = Spawn(At(10, 0, 0));
    // At the centre of mass: each node gains impulse / total mass.
    b.ApplyImpulse(Vec3{0, 0, 3}, Vec3{10 + 1.0f / 3.0f, 1.0f / 3.0f, 0}, 0u);
    for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(b.velocity[i].z, 1.0f, 1e-5f);
    // Off the centre the nodes turn as well: total momentum is still the impulse.
    for (int32_t i = 0; i < 3; ++i) b.velocity[i] = Vec4{0, 0, 0, 0};
    // In world space this hit falls on node 1. The turning parts cancel in the momentum sum
    // because the arms from the centre of mass, weighted by mass, add up to zero.
    b.ApplyImpulse(Vec3{0, 0, 3}, Vec3{11, 0, 0}, 0u);
    float pz = 0;
    for (int32_t i = 0; i < 3; ++i) pz += b.velocity[i].z;
    EXPECT_NEAR(pz, 3.0f, 1e-5f);
    EXPECT_GT(b.velocity[1].z, b.velocity[2].z);
}

TEST_F(TrussTest, ApiImpulseOnACollinearFaceStaysFinite) {
    Nodes({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    Faces({0, 1, 2});
    KvTrussInstance& b = Spawn();
    // The hit is off the centre at x = 1, but nodes on one line have no moment about it, so their
    // tensor has no finite inverse. Each node must gain just 3 / 3 = 1.
    b.ApplyImpulse(Vec3{0, 0, 3}, Vec3{2, 0, 0}, 0u);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(b.velocity[i].z));
        EXPECT_NEAR(b.velocity[i].z, 1.0f, 1e-6f); // the impulse without turning
    }
}

TEST(KvMass, PairMomentAndGroupTensor) {
    float m, im, i, ii;
    Vec3 c;
    KvMass::Mass2(Vec3{0, 0, 0}, Vec3{2, 0, 0}, 1.0f, 3.0f, m, im, c, i, ii);
    EXPECT_EQ(m, 4.0f);
    EXPECT_EQ(c.x, 1.5f);
    EXPECT_EQ(i, 3.0f); // 4 * 1 * 3 / 4
    EXPECT_EQ(ii, 1.0f / 3.0f);

    Platform::Mat3 tensor;
    KvMass::Mass2(Vec3{0, 0, 0}, Vec3{2, 0, 0}, 1.0f, 3.0f, m, im, c, tensor);
    EXPECT_EQ(tensor.c0.x, 0.0f); // no moment about the pair's own line
    EXPECT_EQ(tensor.c1.y, 3.0f);
    EXPECT_EQ(tensor.c2.z, 3.0f);

    float xx = 0, yy = 0, zz = 0, xy = 0, yz = 0, xz = 0;
    // For mass 2 at (1, 2, 0), xx is 2 * 2^2 = 8 and zz is 2 * (1 + 4) = 10. The mixed term
    // carries a minus sign: -(2 * 1 * 2) = -4.
    KvMass::Accumulate(Vec3{1, 2, 0}, Vec3{0, 0, 0}, 2.0f, xx, yy, zz, xy, yz, xz);
    EXPECT_EQ(xx, 8.0f);
    EXPECT_EQ(yy, 2.0f);
    EXPECT_EQ(zz, 10.0f);
    EXPECT_EQ(xy, -4.0f);
}
