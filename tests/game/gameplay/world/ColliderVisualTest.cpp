/*
 * Builds small scene objects from JSON text and checks what ColliderVisual gives them to draw,
 * then checks the lighting that MapAtmosphere sets and takes back. The parameterized test covers
 * each source of a shape, and the plain tests cover transparency and stored data that cannot be
 * drawn. Warnings are part of the result, so a log capture is opened before the object is built.
 */
#include <gtest/gtest.h>

#include <string>

#include "WorldFixture.h"
#include "game/gameplay/world/MapAtmosphere.h"
#include "platform/base/Log.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Terrain.h"

using namespace WorldTest;

namespace {

// One object of a scene file's form, built into the active scene.
Platform::GameObject& BuildObject(const std::string& _components) {
    // The components are pasted in as they stand, so a caller may pass several JSON objects
    // separated by commas.
    const std::string text = R"({"roots": [{"name": "Thing", "components": [)" + _components + "]}]}";
    const auto tree = Platform::ObjectTree::ParseScene(text, "thing.json");
    // Throws because a fatal assertion cannot be used in a function that returns a reference;
    // GoogleTest reports the exception as a failure of the running test.
    if (!tree) throw std::runtime_error("the test scene does not parse");
    tree->Build(Platform::Scenes::activeScene());
    // The object is looked up by name, so a test should build only one: a second "Thing" in the
    // scene would make the result ambiguous.
    return *Platform::Scenes::activeScene().FindRoot("Thing");
}

// The name becomes part of the test's name, so it must be unique among the cases and hold only
// letters and digits.
struct Case {
    const char* name;
    const char* components;
    int triangles; // of the faceted mesh, or -1 for a terrain
};

class ColliderVisualShows : public WorldFixture, public testing::WithParamInterface<Case> {};

} // namespace

// Each source of a look becomes a faceted mesh (three vertices a triangle, each
// with its face's normal) or a terrain renderer, in the stored colour.
TEST_P(ColliderVisualShows, WhatItsObjectHolds) {
    Platform::LogCapture capture;
    Platform::GameObject& object = BuildObject(GetParam().components);
    EXPECT_EQ(capture.Count(Platform::LogLevel::Warning), 0);
    if (GetParam().triangles < 0) {
        auto* terrain = object.GetComponent<Platform::Terrain>();
        ASSERT_NE(terrain, nullptr);
        ASSERT_NE(terrain->terrainData, nullptr);
        // The terrain case has a resolution of 2 and stores four grass values, 2 x 2, and the
        // density must come out with the same count.
        EXPECT_EQ(terrain->terrainData->detailDensity().size(), 4u);
        EXPECT_FLOAT_EQ(terrain->groundMaterial()->color().g, 0.5f);
        return;
    }
    auto* filter = object.GetComponent<Platform::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(object.GetComponent<Platform::MeshRenderer>(), nullptr);
    const auto mesh = filter->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    // Triangles share no vertices, so that each can carry its own flat normal: the box's 12
    // triangles need 36 vertices, not 8.
    EXPECT_EQ(mesh->vertexCount(), 3 * GetParam().triangles);
    const auto normals = mesh->GetNormals();
    const auto positions = mesh->GetVertices();
    for (int t = 0; t < GetParam().triangles; ++t) {
        const Platform::Vec3 a = positions[3 * t], b = positions[3 * t + 1], c = positions[3 * t + 2];
        // The winding decides which way a face looks. For the decal's indices 0, 2, 1, b - a is
        // (0, 0, 1) and c - a is (1, 0, 0), so the cross product is (0, 1, 0) and the face looks
        // up. A normal pointing the other way would give a dot product of -1.
        const Platform::Vec3 face = Normalized(Cross(b - a, c - a));
        EXPECT_NEAR(Dot(face, normals[3 * t]), 1.0f, 1e-4f);
    }
}

// The expected counts follow from the data: a box has 6 faces of 2 triangles, and an index list
// gives one triangle for every three entries. The decal and truss cases have no collider, so their
// shape comes from the visual's own fields.
INSTANTIATE_TEST_SUITE_P(
    Sources, ColliderVisualShows,
    testing::Values(
        Case{"Box",
             R"({"type": "BoxCollider", "size": [2, 1, 3]}, {"type": "ColliderVisual", "m_color": [1, 0.5, 0, 1]})",
             12},
        Case{"Mesh",
             R"({"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1],[0,1,0]], "indices": [0,2,1, 0,1,3]},
                {"type": "ColliderVisual"})",
             2},
        Case{"Decal", R"({"type": "ColliderVisual", "m_vertices": [[0,0,0],[1,0,0],[0,0,1]], "m_indices": [0,2,1]})",
             1},
        Case{"Truss", R"({"type": "ColliderVisual", "m_truss": "Props/HayBale/Truss"})", 64},
        Case{"Terrain",
             R"({"type": "TerrainCollider", "resolution": 2, "heights": [0, 0.1, 0.2, 0.3], "size": [10, 5, 10]},
                {"type": "ColliderVisual", "m_color": [0.2, 0.5, 0.2, 1], "m_grass": [1, 0, 0, 1]})",
             -1}),
    [](const testing::TestParamInfo<Case>& _info) { return std::string(_info.param.name); });

class ColliderVisual : public WorldFixture {};

// Water: see-through and casting no shadow.
TEST_F(ColliderVisual, AClearColourDrawsSeeThroughWithoutShadows) {
    // The trigger box still supplies a shape to draw, and the colour's fourth value, 0.6, is the
    // alpha that makes it see-through.
    Platform::GameObject& object = BuildObject(
        R"({"type": "BoxCollider", "isTrigger": true}, {"type": "ColliderVisual", "m_color": [0.1, 0.4, 0.6, 0.6]})");
    auto* renderer = object.GetComponent<Platform::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->shadowCastingMode, Platform::ShadowCastingMode::Off);
    EXPECT_EQ(renderer->sharedMaterial()->shader()->name(), "Bentfold/VertexColorTransparent");
}

// Bad stored meshes show nothing, with a warning naming the object, instead of reading past the vertices.
TEST_F(ColliderVisual, ATriangleOfMissingVerticesShowsNothing) {
    Platform::LogCapture capture;
    // Three vertices allow indices 0 to 2, so 7 is out of range. The whole mesh is given up, which
    // is why no MeshFilter may be left on the object.
    Platform::GameObject& object =
        BuildObject(R"({"type": "ColliderVisual", "m_vertices": [[0,0,0],[1,0,0],[0,0,1]], "m_indices": [0,2,7]})");
    EXPECT_EQ(object.GetComponent<Platform::MeshFilter>(), nullptr);
    EXPECT_TRUE(capture.Contains("[ColliderVisual] Thing: a triangle names a missing vertex"));
}

TEST_F(ColliderVisual, NothingToShowIsAWarning) {
    Platform::LogCapture capture;
    // No collider, stored mesh or truss is given, so there is no source for a shape.
    BuildObject(R"({"type": "ColliderVisual"})");
    EXPECT_TRUE(capture.Contains("[ColliderVisual] Thing has nothing to show"));
}

// The map's sun and sky while it is loaded; the program's own once it goes.
TEST(MapAtmosphere, LightsTheMapAndPutsTheProgramsLightBackWhenItGoes) {
    // The render settings are static and outlive a test, so they are reset first to keep an
    // earlier test's sky out of the remembered colour.
    Platform::RenderSettings::Reset();
    const Platform::Color before = Platform::RenderSettings::skyZenithColor;
    Platform::GameObject& object = Platform::GameObject::Create("Atmosphere");
    auto& atmosphere = object.AddComponent<Bentfold::Gameplay::MapAtmosphere>();
    (void)atmosphere;
    // No frame is run in this test, so the sun must be in place as soon as the component has been
    // added.
    ASSERT_NE(Platform::RenderSettings::sun.get(), nullptr);
    EXPECT_EQ(Platform::RenderSettings::sun->type, Platform::LightType::Directional);
    EXPECT_FLOAT_EQ(Platform::RenderSettings::skyZenithColor.b, 0.85f);
    // Destroyed at once rather than at a later frame, so the checks below already see the settings
    // put back.
    Platform::Object::DestroyImmediate(&object);
    EXPECT_EQ(Platform::RenderSettings::sun.get(), nullptr);
    EXPECT_FLOAT_EQ(Platform::RenderSettings::skyZenithColor.b, before.b);
}
