#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../../runtime/components/ComponentScene.h"
#include "game/vehicles/SkidMarkStrip.h"
#include "platform/base/Scalar.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

namespace VehicleTest {

using Bentfold::Vehicles::SkidMarkStrip;
using Platform::Vec3;

class SkidMarkStripTest : public ComponentTest::ComponentScene {
protected:
    // Away from the origin, so the points must be taken into the strip's space.
    static constexpr Vec3 Origin{10.0f, 0.0f, 5.0f};
    static constexpr Vec3 Up{0.0f, 1.0f, 0.0f};

    // An empty strip destroys itself in the next frame: made just before its first point.
    void Make() {
        Platform::GameObject& object = Platform::GameObject::Create("SkidMark");
        object.transform().localPosition = Origin;
        object.AddComponent<Platform::MeshFilter>();
        m_strip = &object.AddComponent<SkidMarkStrip>();
        m_object = Platform::Ptr<Platform::GameObject>(&object);
    }

    // A slip speed that gives the point the opacity _stress (below 0.9).
    static Vec3 SlipFor(float _stress) {
        const float share = (_stress / 0.9f) * (_stress / 0.9f);
        return {1.1f * 3.0f + 50.0f * share, 0.0f, 0.0f};
    }

    // Three points 1 m apart along z, the wheel a quarter turn further at each;
    // the third laid with the tyre turned 45 degrees.
    void LayThree() {
        if (!m_strip) Make();
        const Vec3 diagonal = Platform::Normalized(Vec3{1.0f, 0.0f, 1.0f});
        m_strip->AddPoint(Origin, Up, {0.0f, 0.0f, 1.0f}, SlipFor(0.3f), 0.0f);
        m_strip->AddPoint(Origin + Vec3{0.0f, 0.0f, 1.0f}, Up, {0.0f, 0.0f, 1.0f}, SlipFor(0.45f), Platform::Pi / 2);
        m_strip->AddPoint(Origin + Vec3{0.0f, 0.0f, 2.0f}, Up, diagonal, {100.0f, 0.0f, 0.0f}, Platform::Pi);
    }

    const Platform::Mesh& Mesh() const { return *m_strip->mesh(); }

    SkidMarkStrip* m_strip = nullptr;
    Platform::Ptr<Platform::GameObject> m_object;
};

TEST_F(SkidMarkStripTest, ThePointsCarryLocalPoseScrollStressAndTheEndOfTheStep) {
    Steps(3);
    LayThree();
    const auto& points = m_strip->points();
    ASSERT_EQ(points.size(), 3u);
    const float stepEnd = Platform::Time::fixedTime() + Platform::Time::fixedDeltaTime();
    for (const SkidMarkStrip::Point& point : points) EXPECT_EQ(point.time, stepEnd);
    EXPECT_EQ(points[1].position, (Vec3{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(points[0].scroll, 0.0f);
    EXPECT_EQ(points[0].stress, 0.0f); // the first point is always clear
    EXPECT_NEAR(points[1].scroll, 1.0f, 1e-6f);
    EXPECT_NEAR(points[2].scroll, 2.0f, 1e-6f);
    EXPECT_NEAR(points[1].stress, 0.45f, 1e-5f);
    EXPECT_FLOAT_EQ(points[2].stress, 0.9f); // capped
    EXPECT_EQ(m_strip->lastPoint().angle, Platform::Pi);

    // The turn is wrapped: from just below a full turn to just above it is a small step forward.
    m_strip->AddPoint(Origin + Vec3{0.0f, 0.0f, 3.0f}, Up, {0.0f, 0.0f, 1.0f}, SlipFor(0.1f),
                      2.0f * Platform::Pi - 0.1f);
    m_strip->AddPoint(Origin + Vec3{0.0f, 0.0f, 4.0f}, Up, {0.0f, 0.0f, 1.0f}, SlipFor(0.1f), 0.1f);
    EXPECT_NEAR(points[4].scroll - points[3].scroll, 0.2f * 2.0f / Platform::Pi, 1e-4f);
    // Slower than 1.1 times the threshold leaves no colour.
    m_strip->AddPoint(Origin, Up, {0.0f, 0.0f, 1.0f}, {3.2f, 0.0f, 0.0f}, 0.1f);
    EXPECT_EQ(m_strip->lastPoint().stress, 0.0f);
}

TEST_F(SkidMarkStripTest, ThreePointsGiveTheExactRibbonAndTwoShowNothing) {
    Steps(3);
    const Vec3 forward{0.0f, 0.0f, 1.0f};
    Make();
    m_strip->AddPoint(Origin, Up, forward, SlipFor(0.3f), 0.0f);
    m_strip->AddPoint(Origin + Vec3{0.0f, 0.0f, 1.0f}, Up, forward, SlipFor(0.45f), Platform::Pi / 2);
    Steps(2);
    m_strip->Rebuild();
    EXPECT_EQ(Mesh().vertexCount(), 0);
    EXPECT_TRUE(Mesh().GetIndices(0).empty());

    const Vec3 diagonal = Platform::Normalized(Vec3{1.0f, 0.0f, 1.0f});
    m_strip->AddPoint(Origin + Vec3{0.0f, 0.0f, 2.0f}, Up, diagonal, {100.0f, 0.0f, 0.0f}, Platform::Pi);
    // Two more steps: every point lies in the past and has faded in.
    Steps(2);
    m_strip->Rebuild();
    const std::vector<Vec3> vertices = Mesh().GetVertices();
    const std::vector<Vec3> expected = {{0.1f, 0.0f, 0.0f},  {-0.1f, 0.0f, 0.0f}, {0.1f, 0.0f, 1.0f},
                                        {-0.1f, 0.0f, 1.0f}, {0.1f, 0.0f, 2.0f},  {-0.1f, 0.0f, 2.0f}};
    ASSERT_EQ(vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(vertices[i].x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(vertices[i].y, expected[i].y, 1e-6f) << i;
        EXPECT_NEAR(vertices[i].z, expected[i].z, 1e-6f) << i;
    }
    for (const Vec3& normal : Mesh().GetNormals()) EXPECT_EQ(normal, Up);

    // Rolling straight: the texture spans the width; turned 45 degrees it turns with the slip.
    const float h = std::sqrt(0.5f) / 2.0f;
    const std::vector<Platform::Vec2> uvs = Mesh().GetUVs(0);
    const std::vector<Platform::Vec2> expectedUvs = {{0.0f, 0.0f}, {1.0f, 0.0f},         {0.0f, 1.0f},
                                                     {1.0f, 1.0f}, {0.5f - h, 2.0f + h}, {0.5f + h, 2.0f - h}};
    ASSERT_EQ(uvs.size(), expectedUvs.size());
    for (std::size_t i = 0; i < uvs.size(); ++i) {
        EXPECT_NEAR(uvs[i].x, expectedUvs[i].x, 1e-5f) << i;
        EXPECT_NEAR(uvs[i].y, expectedUvs[i].y, 1e-5f) << i;
    }

    const std::vector<Platform::Color> colors = Mesh().GetColors();
    const float alphas[6] = {0.0f, 0.0f, 0.45f, 0.45f, 0.9f, 0.9f};
    ASSERT_EQ(colors.size(), 6u);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        EXPECT_EQ(colors[i].r, 1.0f);
        EXPECT_EQ(colors[i].g, 1.0f);
        EXPECT_EQ(colors[i].b, 1.0f);
        EXPECT_NEAR(colors[i].a, alphas[i], 1e-5f) << i;
    }
    EXPECT_EQ(Mesh().GetIndices(0), (std::vector<uint32_t>{0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}));
    EXPECT_EQ(Mesh().name, "SkidMark");
    EXPECT_TRUE(Mesh().isDynamic());
    EXPECT_EQ(m_object->GetComponent<Platform::MeshFilter>()->sharedMesh(), m_strip->mesh());
    EXPECT_NEAR(Mesh().bounds().max().z, 2.0f, 1e-6f);
}

TEST_F(SkidMarkStripTest, TheNewestPointIsDrawnPartWayThroughTheStepAndFadesIn) {
    runner.frameTime = 0.01; // two frames a step
    Steps(6);
    LayThree();
    Steps(2); // one step on: the three points lie in the past
    const Vec3 forward{0.0f, 0.0f, 1.0f};
    m_strip->AddPoint(Origin + Vec3{0.0f, 0.0f, 3.0f}, Up, forward, SlipFor(0.6f), 1.5f * Platform::Pi);
    Steps(1); // half of that step
    const float fraction = (Platform::Time::time() - Platform::Time::fixedTime()) / Platform::Time::fixedDeltaTime();
    ASSERT_NEAR(fraction, 0.5f, 1e-3f);
    // The frame pass rebuilt it: a point in the future keeps the strip dirty.
    const std::vector<Vec3> vertices = Mesh().GetVertices();
    ASSERT_EQ(vertices.size(), 8u);
    EXPECT_NEAR(vertices[6].z, 2.0f + fraction, 1e-5f);
    EXPECT_NEAR(vertices[7].z, 2.0f + fraction, 1e-5f);
    EXPECT_NEAR(vertices[6].x, 0.1f, 1e-6f);
    const std::vector<Platform::Vec2> uvs = Mesh().GetUVs(0);
    EXPECT_NEAR(uvs[6].y, 2.0f + fraction, 1e-4f);
    // Not yet begun: fully clear.
    EXPECT_EQ(Mesh().GetColors()[6].a, 0.0f);
    EXPECT_NEAR(Mesh().GetColors()[4].a, 0.9f, 1e-5f);
    Steps(2);
    m_strip->Rebuild();
    EXPECT_NEAR(Mesh().GetVertices()[6].z, 3.0f, 1e-5f);
    EXPECT_NEAR(Mesh().GetColors()[6].a, 0.6f, 1e-5f);
}

TEST_F(SkidMarkStripTest, PointsFadeForTheirLastSecondThenGoAndTheEmptyStripDestroysItself) {
    Steps(3);
    const Vec3 forward{0.0f, 0.0f, 1.0f};
    Make();
    m_strip->AddPoint(Origin, Up, forward, SlipFor(0.3f), 0.0f);
    m_strip->AddPoint(Origin + Vec3{0.0f, 0.0f, -1.0f}, Up, forward, SlipFor(0.3f), 0.0f);
    Steps(50); // one second later
    LayThree();
    const float first = m_strip->points().front().time;
    const float later = m_strip->lastPoint().time;
    runner.frameTime = 0.25;
    while (Platform::Time::time() < first + 19.5f) Steps(1);
    // The strip rebuilds by itself while its oldest point fades.
    float now = Platform::Time::time();
    std::vector<Platform::Color> colors = Mesh().GetColors();
    ASSERT_EQ(colors.size(), 10u);
    EXPECT_NEAR(colors[2].a, 0.3f * (first + 20.0f - now), 1e-4f);
    EXPECT_LT(colors[2].a, 0.3f * 0.6f);
    EXPECT_NEAR(colors[4].a, 0.3f, 1e-4f);

    while (Platform::Time::time() <= first + 20.0f) Steps(1);
    ASSERT_EQ(m_strip->points().size(), 3u);
    EXPECT_EQ(m_strip->points().front().time, later);
    while (Platform::Time::time() < later + 19.5f) Steps(1);
    now = Platform::Time::time();
    colors = Mesh().GetColors();
    ASSERT_EQ(colors.size(), 6u);
    EXPECT_NEAR(colors[2].a, 0.45f * (later + 20.0f - now), 1e-4f);
    EXPECT_LT(colors[2].a, 0.45f * 0.6f);

    while (Platform::Time::time() <= later + 20.0f) Steps(1);
    EXPECT_FALSE(m_object); // destroyed with its last point
}

} // namespace VehicleTest
