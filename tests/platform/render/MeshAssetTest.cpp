/*
 * Checks the way of a mesh from OBJ text to the components of a scene object. ReadObj is tested
 * alone first, on a good text and on damaged ones; then templates are parsed and instantiated, and
 * the components are read back. The mesh template needs real files, so that test writes the OBJ
 * into a temporary content folder and points Folder::Content() at it before parsing. Component
 * types are registered before the templates that name them are used.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/assets/Resources.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/render/Light.h"
#include "platform/render/MeshAsset.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderComponentTypes.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/ObjectTree.h"

using namespace Platform;

namespace {

// A quad (two triangles once split) in group "Paint" and a triangle in group "Glass", with
// normals and texture coordinates, and an empty group in between.
constexpr const char* TwoGroups = R"(# test
o Part
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vn 0 0 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
g Paint
usemtl Paint
f 1/1/1 2/2/1 3/3/1 4/4/1
g Empty
g Glass
usemtl Glass
f 1/1/1 3/3/1 4/4/1
)";

} // namespace

// Corners are not shared, even between the two triangles of the split quad: Paint gives 6 vertices
// and Glass 3, so 9 in all, and the empty group adds no sub-mesh. Vertex 8 is thus the last corner
// of the Glass triangle, 4/4/1, at (0, 1, 0). The x positions run from 0 to 1, which makes the
// extent, half the size, 0.5.
TEST(MeshAsset, AnObjFileGivesOneVertexPerCornerAndASubMeshPerGroupWithFaces) {
    std::string error;
    std::optional<Mesh> mesh = MeshAsset::ReadObj(TwoGroups, error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->GetIndices(0).size(), 6u);
    EXPECT_EQ(mesh->GetIndices(1).size(), 3u);
    ASSERT_EQ(mesh->vertexCount(), 9);
    EXPECT_EQ(mesh->GetVertices()[8], (Vec3{0, 1, 0}));
    EXPECT_EQ(mesh->GetNormals()[4], (Vec3{0, 0, 1}));
    EXPECT_EQ(mesh->GetUVs(0)[1], (Vec2{1, 0}));
    EXPECT_FLOAT_EQ(mesh->bounds().extents.x, 0.5f);
}

// Each damaged text must give no mesh and a filled error. OBJ indices count from 1, so position 7
// of 2 and normal 4 of none are out of range; 1e40 is above the largest float, about 3.4e38; the
// last text is one byte over MaxBytes.
TEST(MeshAsset, ADamagedFileGivesNoMesh) {
    struct Case {
        const char* what;
        std::string text;
    };
    for (const Case& c :
         {Case{"position out of range", "v 0 0 0\nv 1 0 0\nf 1 2 7\n"},
          Case{"normal out of range", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//4 2//4 3//4\n"},
          Case{"not finite", "v 0 0 0\nv 1e40 0 0\nv 0 1 0\nf 1 2 3\n"}, Case{"no faces", "v 0 0 0\nv 1 0 0\n"},
          Case{"too long", std::string(MeshAsset::MaxBytes + 1, ' ')}}) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(MeshAsset::ReadObj(c.text, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(MeshAsset, TemplatesNameTheMeshAndTheMaterialsOfTheirRenderers) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::string content =
        (std::filesystem::temp_directory_path() / ("bentfold-mesh-asset-" + std::to_string(::getpid()))).string();
    Files::CreateFolder(content + "/resources/Models");
    ASSERT_TRUE(Files::WriteText(content + "/resources/Models/Part.obj", TwoGroups));
    Folder::Content().SetPath(content);
    HeadlessRunner runner;
    RenderComponentTypes::Register();
    LogCapture capture;
    const char* text = R"({"name": "Part", "components": [
        {"type": "MeshFilter", "m_mesh": "Models/Part"},
        {"type": "MeshRenderer", "m_materials": [
          {"name": "Paint", "color": [1, 0, 0, 1], "properties": {"_Smoothness": 0.8}},
          {"name": "Glass", "shader": "Bentfold/Lit", "color": [0.1, 0.1, 0.1, 1]}]}],
      "children": [{"name": "Broken", "components": [{"type": "MeshFilter", "m_mesh": "Models/None"}]}]})";
    auto tree = ObjectTree::ParseTemplate(text, "templates/Part.json");
    ASSERT_TRUE(tree);
    GameObject& part = tree->Instantiate({0, 0, 0}, Quat::Identity());
    const MeshFilter* filter = part.GetComponent<MeshFilter>();
    ASSERT_NE(filter->sharedMesh(), nullptr);
    // Compares pointers, not contents: the filter and a direct load must share one mesh object.
    EXPECT_EQ(filter->sharedMesh(), Resources::Load<MeshAsset>("Models/Part")->mesh());
    EXPECT_EQ(filter->sharedMesh()->subMeshCount(), 2);
    const MeshRenderer* renderer = part.GetComponent<MeshRenderer>();
    ASSERT_EQ(renderer->sharedMaterials.size(), 2u);
    EXPECT_EQ(renderer->sharedMaterials[0]->name, "Paint");
    // The template's "color" key is read back here as the shader property _BaseColor.
    EXPECT_EQ(renderer->sharedMaterials[0]->GetColor("_BaseColor"), (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(renderer->sharedMaterials[0]->GetFloat("_Smoothness"), 0.8f);
    EXPECT_EQ(renderer->renderMesh(), filter->sharedMesh());
    // A mesh name that leads nowhere does not stop the template: the child still gets its filter,
    // with a null mesh, and the log names the missing mesh.
    EXPECT_EQ(part.children()[0]->GetComponent<MeshFilter>()->sharedMesh(), nullptr);
    EXPECT_TRUE(capture.Contains("names no mesh \"Models/None\""));
    Folder::Content().SetPath("");
    // With an error code remove_all reports a failed clean-up there instead of throwing, so it
    // cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(content, ignored);
}

// Lamps and effects come from templates too: a spot light, and a smoke emitter
// with its particle material whose particle count is held to the cap.
TEST(MeshAsset, TemplatesSetUpLightsAndParticleSystems) {
    HeadlessRunner runner;
    RenderComponentTypes::Register();
    const char* text = R"({"name": "Lamp", "components": [
        {"type": "Light", "lightType": 2, "color": [1, 0.9, 0.8, 1], "intensity": 2, "range": 25, "spotAngle": 50}],
      "children": [{"name": "Smoke", "components": [
        {"type": "ParticleSystem", "m_materials": [{"name": "Smoke", "shader": "Bentfold/Particle", "color": [0.5, 0.5, 0.5, 0.4]}],
         "playOnAwake": false, "startLifetime": 1.5, "maxParticles": 5000000, "simulationSpace": 1,
         "emissionRateMultiplier": 0, "coneAngle": 30, "endSize": 4}]}]})";
    auto tree = ObjectTree::ParseTemplate(text, "resources/Lamp.json");
    ASSERT_TRUE(tree);
    GameObject& lamp = tree->Instantiate({0, 0, 0}, Quat::Identity());
    const Light* light = lamp.GetComponent<Light>();
    ASSERT_NE(light, nullptr);
    // Enums are stored as numbers in the template: lightType 2 is Spot here, and simulationSpace 1
    // below is World.
    EXPECT_EQ(light->type, LightType::Spot);
    EXPECT_EQ(light->color, (Color{1.0f, 0.9f, 0.8f, 1.0f}));
    EXPECT_FLOAT_EQ(light->intensity, 2.0f);
    EXPECT_FLOAT_EQ(light->range, 25.0f);
    EXPECT_FLOAT_EQ(light->spotAngle, 50.0f);
    const ParticleSystem* smoke = lamp.children()[0]->GetComponent<ParticleSystem>();
    ASSERT_NE(smoke, nullptr);
    EXPECT_FALSE(smoke->playOnAwake);
    EXPECT_FALSE(smoke->isPlaying());
    EXPECT_FLOAT_EQ(smoke->startLifetime, 1.5f);
    // The template asks for 5000000 particles; the value is cut to the cap, not refused.
    EXPECT_EQ(smoke->maxParticles, ParticleSystem::MaxParticlesCap);
    EXPECT_EQ(smoke->simulationSpace, ParticleSimulationSpace::World);
    EXPECT_FLOAT_EQ(smoke->emissionRateMultiplier, 0.0f);
    EXPECT_FLOAT_EQ(smoke->coneAngle, 30.0f);
    EXPECT_FLOAT_EQ(smoke->endSize, 4.0f);
    EXPECT_TRUE(smoke->looping) << "unset fields keep their defaults";
    ASSERT_EQ(smoke->sharedMaterials.size(), 1u);
    EXPECT_EQ(smoke->sharedMaterial()->shader()->name(), "Bentfold/Particle");
}
