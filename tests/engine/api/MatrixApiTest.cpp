/*
 * Checks that a matrix composed from translation, rotation and scale has the expected layout, with
 * the translation in column 3, and that decomposing it returns the three inputs.
 */
#include "ApiFixture.h"

using namespace LattixTest;

TEST(MatrixApi, ComposeAndDecompose) {
    const Vec3 t{1.5f, -2.0f, 3.25f};
    // A unit quaternion for 60 degrees about (1, 2, 2) / 3.
    const float s = 0.5f, c = 0.8660254f;
    const Quat q{s / 3.0f, 2.0f * s / 3.0f, 2.0f * s / 3.0f, c};
    const Vec3 scale{2.0f, 0.5f, 3.0f};
    Mat4 m{};
    ASSERT_EQ(KvComposeMatrix(t, q, scale, m), 0);
    EXPECT_EQ(m.c3.x, 1.5f);
    EXPECT_EQ(m.c3.w, 1.0f);
    EXPECT_EQ(m.c0.w, 0.0f);
    // Column 0 is scale.x times the rotated x axis.
    EXPECT_NEAR(m.c0.x, 2.0f * (1.0f - 2.0f * q.y * q.y - 2.0f * q.z * q.z), 1e-6f);

    Vec3 t2{}, s2{};
    Quat q2{};
    ASSERT_EQ(KvDecomposeMatrix(m, t2, q2, s2), 0);
    EXPECT_EQ(t2.x, t.x);
    EXPECT_EQ(t2.y, t.y);
    EXPECT_EQ(t2.z, t.z);
    EXPECT_NEAR(s2.x, scale.x, 1e-5f);
    EXPECT_NEAR(s2.y, scale.y, 1e-5f);
    EXPECT_NEAR(s2.z, scale.z, 1e-5f);
    // q and -q describe the same rotation, so decomposition may return either. Flipping the result
    // to a non-negative w makes it comparable with q, whose w is 0.866.
    const float sign = q2.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * q2.x, q.x, 1e-5f);
    EXPECT_NEAR(sign * q2.y, q.y, 1e-5f);
    EXPECT_NEAR(sign * q2.z, q.z, 1e-5f);
    EXPECT_NEAR(sign * q2.w, q.w, 1e-5f);

    // Identity rotation, unit scale.
    Mat4 id{};
    EXPECT_EQ(0, KvComposeMatrix(Vec3{0, 0, 0}, Quat{0, 0, 0, 1}, Vec3{1, 1, 1}, id));
    EXPECT_EQ(id.c0.x, 1.0f);
    EXPECT_EQ(id.c1.x, 0.0f);
    EXPECT_EQ(id.c2.z, 1.0f);
}
