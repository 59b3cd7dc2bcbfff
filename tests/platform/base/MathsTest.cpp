/*
 * Pins down the conventions and edge cases of the vector, quaternion, matrix and scalar maths.
 * Hand-picked values that floats hold exactly are compared with EXPECT_EQ, while rounded results
 * go through ExpectNear and rotations through ExpectSameRotation. The checks build on one another:
 * AngleAxis is tested against written-out vectors, Euler and Slerp against AngleAxis, and the
 * matrices against the quaternion product. Degenerate input such as a zero length, axis or scale
 * must still give a finite, defined result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/base/Mat3.h"
#include "platform/base/Mat4.h"
#include "platform/base/Quat.h"
#include "platform/base/Scalar.h"
#include "platform/base/Vec2.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

#include "../ExpectMaths.h"

using namespace Platform;
using PlatformTest::ExpectNear;
using PlatformTest::ExpectSameRotation;

namespace {

// Walks each matrix as 16 consecutive floats from c0.x, column after column, so a failure reported
// at float 13 is c3.y.
void ExpectNear(const Mat4& _actual, const Mat4& _expected, float _tolerance = 1e-5f) {
    const float* a = &_actual.c0.x;
    const float* e = &_expected.c0.x;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], e[i], _tolerance) << "float " << i;
}

// Being an aggregate allows brace initialisation without constructors, trivial copying allows
// memcpy, and standard layout keeps the members in declared order. Adding a constructor or a
// virtual method to one of these types stops the build here.
template <class T>
constexpr bool PlainValue = std::is_aggregate_v<T>&& std::is_trivially_copyable_v<T>&& std::is_standard_layout_v<T>;

static_assert(PlainValue<Vec2> && PlainValue<Vec3> && PlainValue<Vec4> && PlainValue<Quat> && PlainValue<Mat3> &&
              PlainValue<Mat4>);
// Vec3 is left out on purpose of this check: the 16-byte alignment is required of the four-float
// types and Mat4.
static_assert(alignof(Vec4) == 16 && alignof(Quat) == 16 && alignof(Mat4) == 16);

} // namespace

TEST(VectorMaths, ArithmeticIsComponentWise) {
    Vec3 a{1.0f, 2.0f, 3.0f};
    Vec3 b{4.0f, -5.0f, 6.0f};
    EXPECT_EQ(a + b, (Vec3{5.0f, -3.0f, 9.0f}));
    EXPECT_EQ(a - b, (Vec3{-3.0f, 7.0f, -3.0f}));
    EXPECT_EQ(-a, (Vec3{-1.0f, -2.0f, -3.0f}));
    EXPECT_EQ(a * 2.0f, 2.0f * a);
    EXPECT_EQ(b / 2.0f, (Vec3{2.0f, -2.5f, 3.0f}));
    EXPECT_EQ(Scale(a, b), (Vec3{4.0f, -10.0f, 18.0f}));
    EXPECT_EQ(Divide(b, a), (Vec3{4.0f, -2.5f, 2.0f}));
    // Adding b, taking a away, then multiplying and dividing by 3 must end at b. The small whole
    // numbers stay exact at each step (x goes 1, 5, 4, 12, 4), so plain equality holds.
    Vec3 c = a;
    c += b;
    c -= a;
    c *= 3.0f;
    c /= 3.0f;
    EXPECT_EQ(c, b);
    EXPECT_EQ((Vec2{1.0f, 2.0f} + Vec2{3.0f, 4.0f}), (Vec2{4.0f, 6.0f}));
    EXPECT_EQ((Vec4{1.0f, 2.0f, 3.0f, 4.0f} * 0.5f), (Vec4{0.5f, 1.0f, 1.5f, 2.0f}));
}

TEST(VectorMaths, ProductsLengthsAndBlends) {
    // Right-handed cross product: x cross y = z.
    EXPECT_EQ(Cross(Vec3{1.0f, 0.0f, 0.0f}, Vec3{0.0f, 1.0f, 0.0f}), (Vec3{0.0f, 0.0f, 1.0f}));
    // Worked out: x = 3*7 - 4*6 = -3, y = 4*5 - 2*7 = 6, z = 2*6 - 3*5 = -3. Swapped operands
    // would flip the signs.
    EXPECT_EQ(Cross(Vec3{2.0f, 3.0f, 4.0f}, Vec3{5.0f, 6.0f, 7.0f}), (Vec3{-3.0f, 6.0f, -3.0f}));
    EXPECT_EQ(Dot(Vec3{1.0f, 2.0f, 3.0f}, Vec3{4.0f, 5.0f, 6.0f}), 32.0f);
    EXPECT_EQ(Length(Vec3{3.0f, 4.0f, 0.0f}), 5.0f);
    EXPECT_EQ(LengthSquared(Vec2{3.0f, 4.0f}), 25.0f);
    EXPECT_EQ(Distance(Vec3{1.0f, 1.0f, 1.0f}, Vec3{1.0f, 4.0f, 5.0f}), 5.0f);
    EXPECT_EQ(Length(Vec4{1.0f, 1.0f, 1.0f, 1.0f}), 2.0f);
    ExpectNear(Normalized(Vec3{0.0f, 3.0f, 4.0f}), {0.0f, 0.6f, 0.8f});
    // Too short to have a direction: zero, never NaN.
    EXPECT_EQ(Normalized(Vec3{1e-6f, 0.0f, 0.0f}), (Vec3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Normalized(Vec2{0.0f, 0.0f}), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(Lerp(Vec3{0.0f, 0.0f, 0.0f}, Vec3{2.0f, 4.0f, 8.0f}, 0.25f), (Vec3{0.5f, 1.0f, 2.0f}));
    EXPECT_EQ(Lerp(Vec2{0.0f, 0.0f}, Vec2{1.0f, 1.0f}, 2.0f), (Vec2{2.0f, 2.0f})); // not clamped
}

// One row of the rotation table: rotation applied to input must give expected, and name becomes
// part of the test's name.
struct RotationCase {
    const char* name;
    Quat rotation;
    Vec3 input;
    Vec3 expected;
};

class QuatRotates : public testing::TestWithParam<RotationCase> {};

TEST_P(QuatRotates, TheVector) { ExpectNear(GetParam().rotation * GetParam().input, GetParam().expected); }

// x right, y up, z forward; a positive yaw turns forward to the right, a
// positive pitch turns it down, a positive roll turns right to up.
INSTANTIATE_TEST_SUITE_P(
    Conventions, QuatRotates,
    testing::Values(RotationCase{"yaw", Quat::AngleAxis(90.0f, {0.0f, 1.0f, 0.0f}), {0, 0, 1}, {1, 0, 0}},
                    RotationCase{"pitch", Quat::AngleAxis(90.0f, {1.0f, 0.0f, 0.0f}), {0, 0, 1}, {0, -1, 0}},
                    RotationCase{"roll", Quat::AngleAxis(90.0f, {0.0f, 0.0f, 1.0f}), {1, 0, 0}, {0, 1, 0}},
                    RotationCase{
                        "unnormalised axis", Quat::AngleAxis(180.0f, {0.0f, 5.0f, 0.0f}), {1, 2, 3}, {-1, 2, -3}},
                    RotationCase{"euler yaw", Quat::Euler(0.0f, -90.0f, 0.0f), {0, 0, 1}, {-1, 0, 0}},
                    RotationCase{"zero axis", Quat::AngleAxis(45.0f, {0.0f, 0.0f, 0.0f}), {1, 2, 3}, {1, 2, 3}},
                    RotationCase{"identity", Quat::Identity(), {1, 2, 3}, {1, 2, 3}}),
    [](const testing::TestParamInfo<RotationCase>& _info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "zero
        // axis" becomes zero_axis. Two names that differ only in punctuation would collide. The
        // cast is needed because isalnum is undefined for negative char values.
        std::string name = _info.param.name;
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(QuatMaths, ProductsComposeRightToLeftAndInverseUndoes) {
    Quat yaw = Quat::AngleAxis(90.0f, {0.0f, 1.0f, 0.0f});
    Quat pitch = Quat::AngleAxis(90.0f, {1.0f, 0.0f, 0.0f});
    Vec3 v{0.0f, 0.0f, 1.0f};
    // Pitch first (forward goes down), then yaw (down stays down).
    ExpectNear((yaw * pitch) * v, yaw * (pitch * v));
    ExpectNear((yaw * pitch) * v, {0.0f, -1.0f, 0.0f});
    Quat q = Quat::Euler(10.0f, 20.0f, 30.0f);
    ExpectNear(Inverse(q) * (q * Vec3{1.0f, 2.0f, 3.0f}), {1.0f, 2.0f, 3.0f});
    ExpectSameRotation(Conjugate(q) * q, Quat::Identity());
    // At twice unit length the conjugate alone is no inverse: multiplied by the quaternion it
    // gives 4, the squared length, instead of 1. Inverse therefore has to divide by the squared
    // length.
    Quat scaled{q.x * 2.0f, q.y * 2.0f, q.z * 2.0f, q.w * 2.0f};
    ExpectSameRotation(Inverse(scaled) * scaled, Quat::Identity());
    ExpectSameRotation(Normalized(scaled), q);
    // A zero quaternion has no direction to keep, so it normalises to the identity, unlike a zero
    // vector, which stays zero.
    EXPECT_EQ(Normalized(Quat{0.0f, 0.0f, 0.0f, 0.0f}), Quat::Identity());
}

TEST(QuatMaths, EulerTurnsZThenXThenY) {
    // The rightmost factor acts first, so this turns 60 degrees about z, then 30 about x, then 45
    // about y.
    Quat expected = Quat::AngleAxis(45.0f, {0.0f, 1.0f, 0.0f}) * Quat::AngleAxis(30.0f, {1.0f, 0.0f, 0.0f}) *
                    Quat::AngleAxis(60.0f, {0.0f, 0.0f, 1.0f});
    ExpectSameRotation(Quat::Euler(30.0f, 45.0f, 60.0f), expected);
    ExpectSameRotation(Quat::Euler(Vec3{30.0f, 45.0f, 60.0f}), expected);
}

TEST(QuatMaths, EulerAnglesInvertEulerWithinZeroTo360) {
    // Angles come back wrapped into one turn, so -30 returns as 330 and 370 as 10. With a pitch of
    // 90, yaw and roll turn about the same axis and just their difference survives: yaw 30 with
    // roll 20 gives yaw 10 and roll 0.
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-30, 200, 10}, {330, 200, 10}},
        {{45, -90, 170}, {45, 270, 170}},
        {{0, 370, 0}, {0, 10, 0}},
        // Straight down: roll folds into yaw.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
    };
    for (const Case& c : cases) {
        Vec3 angles = EulerAngles(Quat::Euler(c.in));
        SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y << ", " << c.in.z);
        ExpectNear(angles, c.out, 2e-3f);
        // Rebuilding the rotation from the returned angles checks them independently of which
        // equivalent triple was chosen.
        ExpectSameRotation(Quat::Euler(angles), Quat::Euler(c.in), 1e-5f);
    }
}

TEST(QuatMaths, LookRotationPointsForwardAndKeepsUp) {
    Vec3 forward = Normalized(Vec3{1.0f, 0.5f, -2.0f});
    Quat q = Quat::LookRotation(forward);
    ExpectNear(q * Vec3{0.0f, 0.0f, 1.0f}, forward);
    // Up stays in the plane of forward and world up, on the upper side.
    Vec3 up = q * Vec3{0.0f, 1.0f, 0.0f};
    // The cross product is the normal of the plane through forward and world up, so a zero dot
    // product means the result has no roll.
    EXPECT_NEAR(Dot(up, Cross(forward, Vec3{0.0f, 1.0f, 0.0f})), 0.0f, 1e-5f);
    EXPECT_GT(up.y, 0.0f);
    ExpectSameRotation(Quat::LookRotation({1.0f, 0.0f, 0.0f}), Quat::AngleAxis(90.0f, {0.0f, 1.0f, 0.0f}));
    // Forward along up still looks that way; a zero forward gives identity.
    ExpectNear(Quat::LookRotation({0.0f, 2.0f, 0.0f}) * Vec3{0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(Quat::LookRotation({0.0f, 0.0f, 0.0f}), Quat::Identity());
    // Looking straight back is a half turn, where the quaternion's w is 0 and a conversion that
    // divides by w would fail.
    ExpectNear(Quat::LookRotation({0.0f, 0.0f, -1.0f}) * Vec3{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f});
}

TEST(QuatMaths, SlerpAngleAndAngleAxis) {
    Quat a = Quat::Identity();
    Quat b = Quat::AngleAxis(90.0f, {0.0f, 1.0f, 0.0f});
    ExpectSameRotation(Slerp(a, b, 0.5f), Quat::AngleAxis(45.0f, {0.0f, 1.0f, 0.0f}));
    ExpectSameRotation(Slerp(a, b, 2.0f), b); // clamped
    ExpectSameRotation(Slerp(a, b, -1.0f), a);
    // The other sign of b is the same rotation: still the short way round.
    Quat negated{-b.x, -b.y, -b.z, -b.w};
    ExpectSameRotation(Slerp(a, negated, 0.5f), Quat::AngleAxis(45.0f, {0.0f, 1.0f, 0.0f}));
    // Equal ends have no angle between them, where dividing by its sine would give NaN.
    ExpectSameRotation(Slerp(b, b, 0.3f), b);

    EXPECT_NEAR(Angle(a, b), 90.0f, 1e-3f);
    EXPECT_EQ(Angle(b, negated), 0.0f);
    // The headings 10 and 350 are 20 degrees apart the short way, not 340.
    EXPECT_NEAR(Angle(Quat::Euler(0, 10, 0), Quat::Euler(0, 350, 0)), 20.0f, 1e-3f);

    float degrees;
    Vec3 axis;
    ToAngleAxis(Quat::AngleAxis(120.0f, {0.0f, 0.0f, 2.0f}), degrees, axis);
    EXPECT_NEAR(degrees, 120.0f, 1e-3f);
    ExpectNear(axis, {0.0f, 0.0f, 1.0f});
    // The identity turns about no particular axis, so the x axis stands in and callers still get a
    // unit vector.
    ToAngleAxis(Quat::Identity(), degrees, axis);
    EXPECT_EQ(degrees, 0.0f);
    EXPECT_EQ(axis, (Vec3{1.0f, 0.0f, 0.0f}));
}

TEST(MatrixMaths, TrsAndItsInverse) {
    Vec3 t{1.0f, -2.0f, 3.0f};
    Quat r = Quat::Euler(20.0f, 50.0f, -10.0f);
    // An uneven scale shows up a wrong order of scale and rotation, which a uniform one would
    // hide.
    Vec3 s{2.0f, 0.5f, 3.0f};
    Mat4 m = Mat4::TRS(t, r, s);
    Mat4 inverse = Mat4::InverseTRS(t, r, s);
    ExpectNear(m * inverse, Mat4::Identity());
    ExpectNear(inverse * m, Mat4::Identity());

    Vec3 p{0.5f, 1.0f, -1.5f};
    ExpectNear(TransformPoint(m, p), t + r * Scale(s, p));
    // A direction ignores the translation but still takes the scale, so its length can change.
    ExpectNear(TransformDirection(m, p), r * Scale(s, p));
    ExpectNear(TransformPoint(inverse, TransformPoint(m, p)), p);
    EXPECT_EQ(m * Mat4::Identity(), m);
    EXPECT_EQ(m.c3, (Vec4{1.0f, -2.0f, 3.0f, 1.0f}));

    // A zero scale has no inverse; the result stays finite.
    Mat4 flat = Mat4::InverseTRS(t, r, {1.0f, 0.0f, 1.0f});
    // A plain division by the zero y scale would leave infinities or NaN among these 16 floats.
    for (const float* f = &flat.c0.x; f < &flat.c0.x + 16; ++f) EXPECT_TRUE(std::isfinite(*f));
}

TEST(MatrixMaths, Mat3RotatesLikeItsQuaternion) {
    Quat q = Quat::Euler(33.0f, -71.0f, 12.0f);
    Mat3 m = Mat3::FromQuat(q);
    Vec3 v{1.0f, 2.0f, 3.0f};
    ExpectNear(m * v, q * v);
    // For a pure rotation the transpose is the inverse, so this product shows that the columns are
    // unit length and perpendicular.
    Mat3 identity = Transpose(m) * m;
    ExpectNear(identity.c0, {1.0f, 0.0f, 0.0f});
    ExpectNear(identity.c1, {0.0f, 1.0f, 0.0f});
    ExpectNear(identity.c2, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(Mat3::Identity() * v, v);
}

TEST(ScalarMaths, DeltaAngleWrapsIntoTheHalfOpenTurn) {
    // Results lie above -180 and up to 180 inclusive, so a half turn either way reads as +180, 190
    // becomes -170, and from -720 to 45 the raw 765 loses two turns to give 45.
    struct Case {
        float from, to, delta;
    } cases[] = {{10, 30, 20},  {350, 10, 20},  {10, 350, -20}, {0, 180, 180}, {0, -180, 180},
                 {0, 540, 180}, {0, 190, -170}, {-720, 45, 45}, {90, 90, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(DeltaAngle(c.from, c.to), c.delta) << c.from << " -> " << c.to;
}

TEST(ScalarMaths, MoveTowardsApproximatelyAndSmoothing) {
    EXPECT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // The step is cut short at the target: 3 would overshoot 2, so the result is 2.
    EXPECT_EQ(MoveTowards(0.0f, 2.0f, 3.0f), 2.0f);
    EXPECT_EQ(MoveTowards(5.0f, -5.0f, 4.0f), 1.0f);
    EXPECT_EQ(MoveTowards(1.0f, 1.0f, 0.0f), 1.0f);

    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Approximately(1.0f, 1.00001f));
    // The tolerance grows with the values: a gap of about 0.0005 passes at 1000, while 0.00001
    // fails at 1. Near zero a tiny absolute margin takes over, wide enough for seven of the
    // smallest subnormals but not for 1e-40.
    EXPECT_TRUE(Approximately(1000.0f, 1000.0005f));
    EXPECT_TRUE(Approximately(0.0f, 0.0f));
    EXPECT_TRUE(Approximately(0.0f, std::numeric_limits<float>::denorm_min() * 7.0f));
    EXPECT_FALSE(Approximately(0.0f, 1e-40f));

    EXPECT_EQ(SmoothingFactor(5.0f, 0.0f), 0.0f);
    // The factor is 1 - exp(-rate * time), here 1 - exp(-1), about 0.632.
    EXPECT_NEAR(SmoothingFactor(2.0f, 0.5f), 1.0f - std::exp(-1.0f), 1e-7f);
    // Two half frames cover as much as one whole frame.
    float half = SmoothingFactor(3.0f, 0.01f);
    // Each half step leaves 1 - half of the distance, and the leftovers multiply: exp(-0.03) twice
    // is exp(-0.06), the same as one step of 0.02.
    EXPECT_NEAR(1.0f - (1.0f - half) * (1.0f - half), SmoothingFactor(3.0f, 0.02f), 1e-6f);
    EXPECT_NEAR(90.0f * Deg2Rad, Pi / 2.0f, 1e-7f);
    EXPECT_NEAR(Pi * Rad2Deg, 180.0f, 1e-4f);
}
