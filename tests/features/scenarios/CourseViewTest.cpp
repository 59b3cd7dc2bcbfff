/*
 * Checks the markers that CourseView puts on a course: gates, the beam on the next gate and the
 * ring round a zone. The tests build a view from a catalog, add markers and read the resulting
 * scene objects back: names, transforms, active flags and materials. SetNext drives the highlight,
 * the beam and the hiding of passed gates, and ShowAll brings the gates back. Materials are told
 * apart by name, which is the catalog field they came from and not their colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "features/scenarios/course/CourseView.h"
#include "features/scenarios/data/ScenarioCatalog.h"
#include "platform/base/Log.h"
#include "platform/files/Folder.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Transform.h"

using Bentfold::Scenarios::CourseView;
using Bentfold::Scenarios::ScenarioCatalog;
using Platform::Vec3;

namespace {

// Only the field names reach the checks made through Colour; the hex values matter where a test
// reads color() itself.
ScenarioCatalog Catalog() {
    ScenarioCatalog catalog;
    catalog.gateMaterial = "#2060FF";
    catalog.gateNextMaterial = "#FFB000";
    catalog.finishMaterial = "#FFFFFF";
    catalog.beamMaterial = "#FFB00080";
    catalog.zoneMaterial = "#30FF60";
    return catalog;
}

// The world positions of the gate's parts: two posts, then the bar.
std::vector<Platform::GameObject*> Parts(const Platform::GameObject& _gate) { return _gate.children(); }

Platform::MeshRenderer& Renderer(const Platform::GameObject& _part) {
    return *_part.GetComponent<Platform::MeshRenderer>();
}

// "none" stands for a renderer without a material, which is what a part gets when its catalog
// colour can't be read.
std::string Colour(const Platform::GameObject& _part) {
    const auto material = Renderer(_part).sharedMaterial();
    return material ? material->name : "none";
}

} // namespace

TEST(CourseView, AGateIsTwoPostsAndABarFacingAlongThePath) {
    const ScenarioCatalog catalog = Catalog();
    CourseView view(catalog);
    ASSERT_NE(view.root(), nullptr);
    EXPECT_EQ(view.root()->name, "ScenarioCourse");
    struct Case {
        // The width stops shrinking for small radii: 3 and 5 both expect posts 8 m apart, while 10
        // expects 16 m.
        float radius;
        Vec3 direction;
        // Post centres apart, metres; the gate's forward.
        float apart;
        Vec3 forward;
    };
    const std::vector<Case> cases = {
        {3.0f, {1.0f, 0.0f, 0.0f}, 8.0f, {1.0f, 0.0f, 0.0f}},
        {10.0f, {0.0f, 0.0f, 2.0f}, 16.0f, {0.0f, 0.0f, 1.0f}},
        // A vertical path segment: straight ahead.
        {5.0f, {0.0f, 3.0f, 0.0f}, 8.0f, {0.0f, 0.0f, 1.0f}},
        // The height of the direction is dropped.
        {10.0f, {0.0f, 5.0f, -1.0f}, 16.0f, {0.0f, 0.0f, -1.0f}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Vec3 at{10.0f * static_cast<float>(i), 1.0f, 5.0f};
        view.AddGate(at, c.direction, c.radius, false);
        const Platform::GameObject& gate = *view.gate(static_cast<int>(i));
        EXPECT_EQ(gate.name, "Gate" + std::to_string(i));
        EXPECT_EQ(gate.parent(), view.root());
        // The direction passed in need not have unit length: {0, 0, 2} must still give the forward
        // {0, 0, 1}.
        const Vec3 forward = gate.transform().forward();
        EXPECT_NEAR(Platform::Distance(forward, c.forward), 0.0f, 1e-5f) << i;
        const std::vector<Platform::GameObject*> parts = Parts(gate);
        ASSERT_EQ(parts.size(), 3u);
        const Vec3 left = parts[0]->transform().position(), right = parts[1]->transform().position();
        EXPECT_NEAR(Platform::Distance(left, right), c.apart, 1e-4f) << i;
        // The posts stand across the path, 3.5 m up; the bar 7.2 m up between them.
        EXPECT_NEAR(std::abs(Platform::Dot(right - left, c.forward)), 0.0f, 1e-4f);
        // A post 7 m tall centred 3.5 m up has its foot at the gate's own height: with at.y = 1 it
        // spans 1 to 8.
        EXPECT_NEAR(left.y, at.y + 3.5f, 1e-4f);
        // At 1.4 m tall around 7.2 m, the bar spans 6.5 to 7.9 m above the gate and so overlaps
        // the post tops at 7 m.
        const Vec3 bar = parts[2]->transform().position();
        EXPECT_NEAR(Platform::Distance(bar, at + Vec3{0.0f, 7.2f, 0.0f}), 0.0f, 1e-4f);
        // Sizes: posts 0.7 m thick and 7 m tall, the bar 2w + 0.8 wide, 1.4 tall, 0.25 deep.
        EXPECT_NEAR(parts[0]->transform().localScale.y, 7.0f, 1e-6f);
        EXPECT_NEAR(parts[0]->transform().localScale.x, 0.7f, 1e-6f);
        const Vec3 barScale = parts[2]->transform().localScale;
        // The extra 0.8 m carries the bar 0.4 m past each post's centre, just over the post's half
        // thickness of 0.35 m.
        EXPECT_NEAR(barScale.x, c.apart + 0.8f, 1e-5f);
        EXPECT_NEAR(barScale.y, 1.4f, 1e-6f);
        EXPECT_NEAR(barScale.z, 0.25f, 1e-6f);
        // Extents are half sizes. A scale of 7 gives 7 m only if the mesh itself is 1 m high,
        // which the scale check alone would not show.
        const Platform::Bounds post = Renderer(*parts[0]).bounds();
        EXPECT_NEAR(post.extents.y, 3.5f, 1e-4f) << "a post's mesh is 7 m tall";
        for (const Platform::GameObject* part : parts) {
            // A marker is only drawn: with a collider, cars would hit the posts instead of passing
            // the gate.
            EXPECT_EQ(part->GetComponent<Platform::Collider>(), nullptr);
            EXPECT_EQ(Renderer(*part).shadowCastingMode, Platform::ShadowCastingMode::Off);
            EXPECT_FALSE(Renderer(*part).receiveShadows);
            EXPECT_EQ(Colour(*part), "gateMaterial");
        }
    }
    EXPECT_EQ(view.gateCount(), 4);
    view.Destroy();
    Platform::HeadlessRunner runner;
    runner.RunFrames(1);
    EXPECT_EQ(view.root(), nullptr) << "the root goes with every marker";
    EXPECT_EQ(view.gateCount(), 0);
}

TEST(CourseView, TheNextGateIsHighlightedPassedGatesHideAndTheBeamStandsOnTheNext) {
    const ScenarioCatalog catalog = Catalog();
    CourseView view(catalog);
    // Gates stand at z = 0, 20, 40, 60 and 80; the last argument makes the fifth one the finish.
    for (int i = 0; i < 5; ++i) view.AddGate({0.0f, 0.0f, 20.0f * static_cast<float>(i)}, {0, 0, 1}, 10.0f, i == 4);
    EXPECT_EQ(view.gate(4)->name, "Finish");
    EXPECT_EQ(view.beam(), nullptr) << "made on first need";
    // One character per gate, in index order: "00111" means gates 0 and 1 are hidden.
    const auto shown = [&] {
        std::string flags;
        for (int i = 0; i < view.gateCount(); ++i) flags += view.gate(i)->activeSelf() ? '1' : '0';
        return flags;
    };
    // Reads a post and not the bar, because a finish bar keeps its own material even while its
    // gate is highlighted.
    const auto highlighted = [&] {
        std::string which;
        for (int i = 0; i < view.gateCount(); ++i)
            which += Colour(*Parts(*view.gate(i))[0]) == "gateNextMaterial" ? 'x' : '.';
        return which;
    };

    view.SetNext(2);
    EXPECT_EQ(shown(), "00111");
    EXPECT_EQ(highlighted(), "..x..");
    EXPECT_EQ(Colour(*Parts(*view.gate(2))[2]), "gateNextMaterial") << "the bar follows the highlight";
    ASSERT_NE(view.beam(), nullptr);
    EXPECT_EQ(view.beam()->name, "Beam");
    EXPECT_TRUE(view.beam()->activeSelf());
    // Gate 2 is at z = 2 * 20 = 40. A beam 120 m tall centred at y = 60 has its foot on the ground
    // at y = 0.
    EXPECT_NEAR(Platform::Distance(view.beam()->transform().position(), {0.0f, 60.0f, 40.0f}), 0.0f, 1e-4f);
    EXPECT_NEAR(view.beam()->transform().localScale.y, 120.0f, 1e-4f);
    EXPECT_NEAR(view.beam()->transform().localScale.x, 1.6f, 1e-6f);
    EXPECT_EQ(Colour(*view.beam()), "beamMaterial");
    EXPECT_EQ(Renderer(*view.beam()).shadowCastingMode, Platform::ShadowCastingMode::Off);

    // The finish bar keeps its own material, highlighted or not.
    view.SetNext(4);
    EXPECT_EQ(shown(), "00001");
    EXPECT_EQ(Colour(*Parts(*view.gate(4))[2]), "finishMaterial");
    EXPECT_EQ(Colour(*Parts(*view.gate(4))[0]), "gateNextMaterial");
    // Kept to compare with later: SetNext must move this object, not make another.
    Platform::GameObject* beam = view.beam();
    EXPECT_NEAR(beam->transform().position().z, 80.0f, 1e-4f) << "one beam, moved";

    // A new lap: every gate back, the first highlighted.
    view.ShowAll();
    // ShowAll alone restores the passed gates, before SetNext picks the next one.
    EXPECT_EQ(shown(), "11111");
    view.SetNext(0);
    EXPECT_EQ(shown(), "11111");
    EXPECT_EQ(highlighted(), "x....");
    EXPECT_EQ(view.beam(), beam);

    // The end of the course: every gate, none highlighted, no beam.
    view.SetNext(-1);
    EXPECT_EQ(shown(), "11111");
    EXPECT_EQ(highlighted(), ".....");
    EXPECT_FALSE(view.beam()->activeSelf());
    // 5 is one past the last index, so running off the end of the course turns the beam off just
    // as -1 does. The next valid index turns it on again.
    view.SetNext(5);
    EXPECT_FALSE(view.beam()->activeSelf());
    view.SetNext(1);
    EXPECT_TRUE(view.beam()->activeSelf());
}

// The ring has 48 segments and so 49 columns of a bottom and a top vertex: 49 * 2 = 98. Each
// segment takes four triangles, two per side: 48 * 12 = 576 indices.
TEST(CourseView, TheZoneRingIsATwoSidedWallOf98VerticesAnd576Indices) {
    const std::shared_ptr<Platform::Mesh> ring = CourseView::ZoneRing(10.0f, 2.2f);
    EXPECT_EQ(ring->name, "ZoneRing");
    const std::vector<Vec3> vertices = ring->GetVertices();
    const std::vector<Platform::Vec2> uvs = ring->GetUVs(0);
    const std::vector<uint32_t> indices = ring->GetIndices(0);
    ASSERT_EQ(vertices.size(), 98u);
    ASSERT_EQ(uvs.size(), 98u);
    ASSERT_EQ(indices.size(), 576u);
    for (int k = 0; k < 49; ++k) {
        // Column k holds vertices 2k and 2k + 1. For k = 12 the angle is a quarter turn, so
        // vertices 24 and 25 stand at x = 0, z = 10.
        const float t = static_cast<float>(k) / 48.0f * 2.0f * 3.14159265f;
        const Vec3 bottom = vertices[static_cast<size_t>(2 * k)], top = vertices[static_cast<size_t>(2 * k + 1)];
        EXPECT_NEAR(bottom.x, std::cos(t) * 10.0f, 1e-4f) << k;
        EXPECT_NEAR(bottom.z, std::sin(t) * 10.0f, 1e-4f) << k;
        EXPECT_EQ(bottom.y, -0.5f);
        EXPECT_EQ(top.y, 2.2f);
        EXPECT_EQ(top.x, bottom.x);
        // u runs from 0 to 8 round the ring, one unit every six columns: k = 6 gives 8 * 6 / 48 =
        // 1.
        EXPECT_NEAR(uvs[static_cast<size_t>(2 * k)].x, 8.0f * static_cast<float>(k) / 48.0f, 1e-6f);
        EXPECT_EQ(uvs[static_cast<size_t>(2 * k)].y, 0.0f);
        EXPECT_EQ(uvs[static_cast<size_t>(2 * k + 1)].y, 1.0f);
    }
    // The seam needs its own column, as u is 8 there and 0 at the start. Sharing column 0 would
    // run the whole texture backwards across the last segment.
    EXPECT_NEAR(vertices[96].x, vertices[0].x, 1e-4f) << "the last column repeats the first";
    EXPECT_NEAR(vertices[96].z, vertices[0].z, 1e-4f);
    // Each quad: the two front triangles, then the same two turned round.
    const std::vector<uint32_t> first(indices.begin(), indices.begin() + 12);
    // 0 and 1 are the bottom and top of one column, 2 and 3 of the next. Swapping the last two
    // indices of a triangle reverses its winding, so the wall shows from inside and outside with
    // back faces culled.
    EXPECT_EQ(first, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1}));
    const std::vector<uint32_t> last(indices.end() - 12, indices.end());
    // Segment 47 ends on vertices 96 and 97 and does not wrap round to 0 and 1.
    EXPECT_EQ(last, (std::vector<uint32_t>{94, 95, 96, 96, 95, 97, 94, 96, 95, 96, 97, 95}));
    const Platform::Bounds bounds = ring->bounds();
    EXPECT_NEAR(bounds.extents.x, 10.0f, 1e-4f);
    // From -0.5 to 2.2 the middle is 1.7 / 2 = 0.85 and the half height 2.7 / 2 = 1.35.
    EXPECT_NEAR(bounds.center.y, 0.85f, 1e-4f);
    EXPECT_NEAR(bounds.extents.y, 1.35f, 1e-4f);

    const ScenarioCatalog catalog = Catalog();
    CourseView view(catalog);
    view.AddZone({5.0f, 1.0f, -3.0f}, 10.0f, 2.2f);
    ASSERT_EQ(view.root()->children().size(), 1u);
    const Platform::GameObject& zone = *view.root()->children()[0];
    EXPECT_EQ(zone.name, "Zone");
    EXPECT_NEAR(Platform::Distance(zone.transform().position(), {5.0f, 1.0f, -3.0f}), 0.0f, 1e-5f);
    EXPECT_EQ(zone.GetComponent<Platform::MeshFilter>()->sharedMesh()->vertexCount(), 98);
    EXPECT_EQ(Colour(zone), "zoneMaterial");
    EXPECT_EQ(Renderer(zone).shadowCastingMode, Platform::ShadowCastingMode::Off);
}

TEST(CourseView, CourseMaterialsAreColoursAndAnUnreadableOneIsNamed) {
    Platform::LogCapture capture;
    ScenarioCatalog catalog = Catalog();
    catalog.gateMaterial = "plaid";
    catalog.finishMaterial.clear();
    // The constructor already reads the materials: the warning is expected before a gate is added.
    CourseView view(catalog);
    EXPECT_TRUE(capture.Contains("[Scenarios] Course material gateMaterial is not a colour: plaid"));
    // Just one warning: "plaid" is reported, while the cleared finish material counts as not set.
    EXPECT_EQ(capture.Count(Platform::LogLevel::Warning), 1);
    view.AddGate({0, 0, 0}, {0, 0, 1}, 10.0f, true);
    const std::vector<Platform::GameObject*> parts = Parts(*view.gate(0));
    // The gate is still built when its colour can't be read; its posts just have no material.
    EXPECT_EQ(Colour(*parts[0]), "none");
    // Without a finish material the finish bar follows the highlight.
    view.SetNext(0);
    EXPECT_EQ(Colour(*parts[2]), "gateNextMaterial");
    const auto next = Renderer(*parts[0]).sharedMaterial();
    ASSERT_TRUE(next);
    EXPECT_NEAR(next->color().r, 1.0f, 1e-6f);
    // The second pair of digits in "#FFB000" is B0, or 176, and each channel is simply divided by
    // 255.
    EXPECT_NEAR(next->color().g, 176.0f / 255.0f, 1e-6f);
}

TEST(CourseView, TheCommittedCatalogGivesEveryMarkerItsMaterial) {
    Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_SOURCE);
    Platform::LogCapture capture;
    const std::shared_ptr<ScenarioCatalog> catalog = ScenarioCatalog::Load();
    ASSERT_TRUE(catalog);
    CourseView view(*catalog);
    // The capture began before Load, so this covers both reading the catalog and making the
    // materials.
    EXPECT_TRUE(capture.lines().empty());
    view.AddGate({0, 0, 0}, {0, 0, 1}, 10.0f, false);
    view.AddGate({0, 0, 50}, {0, 0, 1}, 10.0f, true);
    view.AddZone({0, 0, 0}, 12.0f, 2.2f);
    view.SetNext(0);
    const std::vector<Platform::GameObject*> gate = Parts(*view.gate(0)), finish = Parts(*view.gate(1));
    EXPECT_EQ(Colour(*gate[0]), "gateNextMaterial");
    EXPECT_EQ(Colour(*finish[0]), "gateMaterial");
    EXPECT_EQ(Colour(*finish[2]), "finishMaterial");
    EXPECT_EQ(Colour(*view.beam()), "beamMaterial");
    // Children follow the order of adding: two gates, then the zone at index 2. The beam is made
    // later, by SetNext.
    EXPECT_EQ(Colour(*view.root()->children()[2]), "zoneMaterial");
    Platform::Folder::Content().SetPath("");
}
