/*
 * Runs small scenes against a renderer that records instead of drawing, and checks what the frame
 * loop hands to a back end: draws, uploads, lights, shadow casters, bloom and settings. Tests set
 * up objects or settings, call runner->RunFrame() and read the records from the fixture's
 * renderer, since a change shows there only after a frame has run. Draw and frame records describe
 * the latest frame, while the upload counters of a mesh add up over frames. Quality and graphics
 * settings are global, not part of the scene.
 */
#include "RenderTestSupport.h"

#include <cstring>

#include "platform/base/Log.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Volume.h"

using namespace RenderTest;

// The record must hold the material's values, not a link to the live material: paint turns blue
// after the first frame, yet the recorded draw still reads red.
TEST_F(NullScene, KeepsEachDrawWithItsMaterialAsItWas) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    auto paint = MakeMaterial("Bentfold/Lit", {1, 0, 0, 1});
    paint->SetFloat("_Metallic", 0.8f);
    AddMesh("Car", MeshPrimitives::Cube(), paint, {0, 0, 0});
    runner->RunFrame();
    paint->setColor({0, 0, 1, 1});
    ASSERT_EQ(renderer.DrawsOf("Car").size(), 1u);
    const NullRenderer::DrawRecord& draw = *renderer.DrawsOf("Car")[0];
    EXPECT_EQ(draw.material.GetColor("_BaseColor"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(draw.material.GetFloat("_Metallic"), 0.8f);
    EXPECT_FALSE(draw.transparent);
    // 640 is the width the fixture gives its renderer.
    EXPECT_EQ(Screen::width(), 640);
    // The next frame shows the change.
    runner->RunFrame();
    EXPECT_EQ(renderer.DrawsOf("Car")[0]->material.color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(renderer.framesRendered(), 2);
}

TEST_F(NullScene, UploadsOnlyWhatChangedOfAMesh) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    auto mesh = std::make_shared<Mesh>("skin");
    const VertexAttributeDescriptor layout[] = {
        {VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
        {VertexAttribute::TexCoord0, VertexAttributeFormat::Float32, 2, 1},
    };
    // Positions lie in stream 0 and texture coordinates in stream 1, so that the upload of each
    // can be counted apart from the other.
    mesh->SetVertexBufferParams(3, layout);
    mesh->SetTriangles(std::vector<uint32_t>{0, 1, 2});
    // No positions have been written yet, so the bounds are given by hand.
    mesh->setBounds({{0, 0, 0}, {1, 1, 1}});
    GameObject& body = AddMesh("Body", mesh, MakeMaterial("Bentfold/Lit", Color::White()), {0, 0, 0});
    runner->RunFrame();
    const NullRenderer::UploadedMesh* uploaded = renderer.uploaded(*mesh);
    ASSERT_NE(uploaded, nullptr);
    EXPECT_EQ(uploaded->layoutUploads, 1);
    EXPECT_EQ(uploaded->streamUploads[0], 1);
    EXPECT_EQ(uploaded->streamUploads[1], 1);
    EXPECT_EQ(uploaded->indexUploads, 1);

    // A frame without changes uploads nothing.
    runner->RunFrame();
    EXPECT_EQ(uploaded->streamUploads[0], 1);

    // Writing stream 0, as the skinning does, sends that stream alone, whole.
    std::vector<float> positions{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Nine floats of 4 bytes make 36 bytes: three vertices with three floats each, which is all of
    // stream 0.
    std::vector<uint8_t> bytes(positions.size() * 4);
    std::memcpy(bytes.data(), positions.data(), bytes.size());
    mesh->SetVertexBufferData(bytes, 0, 3, 0,
                              MeshUpdateFlags::DontValidateIndices | MeshUpdateFlags::DontResetBoneBounds |
                                  MeshUpdateFlags::DontRecalculateBounds);
    runner->RunFrame();
    EXPECT_EQ(uploaded->layoutUploads, 1);
    EXPECT_EQ(uploaded->streamUploads[0], 2);
    EXPECT_EQ(uploaded->streamUploads[1], 1);
    EXPECT_EQ(uploaded->indexUploads, 1);
    EXPECT_EQ(uploaded->streams[0], bytes);

    // New indices go alone too; a new layout sends everything.
    mesh->SetTriangles(std::vector<uint32_t>{2, 1, 0});
    runner->RunFrame();
    EXPECT_EQ(uploaded->indexUploads, 2);
    EXPECT_EQ(uploaded->streamUploads[0], 2);
    EXPECT_EQ(uploaded->indices, (std::vector<uint32_t>{2, 1, 0}));
    // Four positions replace three, so the vertex count changes. Stream 1 must then be sent again
    // as well, although nobody wrote to it.
    mesh->SetVertices(std::vector<Vec3>(4, Vec3{0, 0, 0}));
    runner->RunFrame();
    EXPECT_EQ(uploaded->layoutUploads, 2);
    EXPECT_EQ(uploaded->streamUploads[1], 2);

    // A mesh no one holds any more is forgotten.
    Object::DestroyImmediate(&body);
    // The body and its filter are gone, so this drops the test's own hold on the mesh. The
    // uploaded pointer leads into the renderer's records and must not be read from here on.
    mesh.reset();
    runner->RunFrame();
    runner->RunFrame();
}

TEST_F(NullScene, KeepsParticleMultipliers) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    GameObject& smoke = GameObject::Create("Smoke");
    ParticleSystem& particles = smoke.AddComponent<ParticleSystem>();
    particles.emissionRateMultiplier = 10.0f;
    particles.startSpeedMultiplier = 2.5f;
    particles.startSizeMultiplier = 0.4f;
    runner->RunFrame();
    ASSERT_EQ(renderer.particles().size(), 1u);
    const NullRenderer::ParticleRecord& record = renderer.particles()[0];
    EXPECT_EQ(record.objectName, "Smoke");
    EXPECT_EQ(record.emissionRateMultiplier, 10.0f);
    EXPECT_EQ(record.startSpeedMultiplier, 2.5f);
    EXPECT_EQ(record.startSizeMultiplier, 0.4f);
    // The recorded count must match what the component itself reports after the frame.
    EXPECT_EQ(record.particleCount, particles.particleCount());
}

TEST_F(NullScene, CullsWhatTheCameraDoesNotSeeOrItsLayersHide) {
    Camera& camera = AddCamera({0, 0, 0}, {0, 0, 1});
    auto material = MakeMaterial("Bentfold/Lit", Color::White());
    AddMesh("Ahead", MeshPrimitives::Cube(), material, {0, 0, 10});
    AddMesh("Behind", MeshPrimitives::Cube(), material, {0, 0, -10});
    // Lies straight ahead like the first cube, so only its distance can hide it: it is past the
    // camera's far limit.
    AddMesh("Beyond", MeshPrimitives::Cube(), material, {0, 0, 2000});
    // At depth 10 a 60 degree view reaches about 5.8 units up and down, so this cube is well in
    // sight and only its layer can hide it.
    GameObject& hidden = AddMesh("Hidden", MeshPrimitives::Cube(), material, {1, 0, 10});
    hidden.setLayer(5);
    // Clears bit 5 alone, so the camera still draws the other layers.
    camera.cullingMask = ~(1u << 5);
    runner->RunFrame();
    EXPECT_EQ(renderer.DrawsOf("Ahead").size(), 1u);
    EXPECT_TRUE(renderer.DrawsOf("Behind").empty());
    EXPECT_TRUE(renderer.DrawsOf("Beyond").empty());
    EXPECT_TRUE(renderer.DrawsOf("Hidden").empty());
}

TEST_F(NullScene, DrawsEachSubMeshWithItsSlotAndSortsTransparentBackToFront) {
    AddCamera({0, 0, 0}, {0, 0, 1});
    auto mesh = MeshPrimitives::Cube();
    std::vector<uint32_t> all = mesh->GetIndices(0);
    mesh->setSubMeshCount(3);
    // The first 18 indices, six triangles, go to sub-mesh 0 and the rest to sub-mesh 1.
    mesh->SetTriangles(std::vector<uint32_t>(all.begin(), all.begin() + 18), 0);
    mesh->SetTriangles(std::vector<uint32_t>(all.begin() + 18, all.end()), 1);
    // Sub-mesh 2 stays empty; slot 1 has no material; a fourth slot has no sub-mesh.
    GameObject& box = AddMesh("Box", mesh, MakeMaterial("Bentfold/Lit", Color::White()), {0, 0, 5});
    auto& slots = box.GetComponent<MeshRenderer>()->sharedMaterials;
    slots.push_back(nullptr);
    slots.push_back(MakeMaterial("Bentfold/Lit", Color::White()));
    slots.push_back(MakeMaterial("Bentfold/Lit", Color::White()));
    auto glass = MakeMaterial("Bentfold/Ghost", {1, 1, 1, 0.3f});
    // The near quad is added first, so the expected order, Far before Near, cannot come from the
    // order of creation.
    AddMesh("Near", MeshPrimitives::Quad(), glass, {0, 0, 3});
    AddMesh("Far", MeshPrimitives::Quad(), glass, {0, 0, 8});
    runner->RunFrame();
    ASSERT_EQ(renderer.DrawsOf("Box").size(), 1u);
    EXPECT_EQ(renderer.DrawsOf("Box")[0]->subMesh, 0);
    const auto& draws = renderer.draws();
    // One draw for the box and one for each quad. The opaque box comes first, then the transparent
    // quads from depth 8 to depth 3.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[1].objectName, "Far");
    EXPECT_EQ(draws[2].objectName, "Near");
    EXPECT_TRUE(draws[2].transparent);
}

TEST_F(NullScene, PicksTheSunAndTheNearestLamps) {
    AddCamera({0, 0, 0}, {0, 0, 1});
    AddSun({0, -1, 0}, 0.5f);
    Light& bright = AddSun(Normalized(Vec3{1, -1, 0}), 2.0f);
    Light* lastLamp = nullptr;
    for (int i = 0; i < 10; ++i) {
        GameObject& lamp = GameObject::Create("Lamp");
        // Ten lamps stand at depths 5, 8, 11 up to 32, and each has its index as intensity. The
        // view keeps eight, nearest first, so lights[0] must read 0 and lights[7] must read 7; the
        // brightest two, 8 and 9, are left out because they are farthest.
        lamp.transform().localPosition = {0, 0, 5.0f + 3.0f * static_cast<float>(i)};
        Light& light = lamp.AddComponent<Light>();
        light.range = 2.0f;
        light.intensity = static_cast<float>(i);
        lastLamp = &light;
    }
    runner->RunFrame();
    const RenderFrame& frame = renderer.lastFrame();
    ASSERT_TRUE(frame.sun.has_value());
    // The recorded colour already includes the intensity, so 2.0 tells that the brighter of the
    // two suns was picked.
    EXPECT_NEAR(frame.sun->color.r, 2.0f, 1e-6f);
    ASSERT_EQ(frame.views.size(), 1u);
    ASSERT_EQ(frame.views[0].lights.size(), 8u);
    EXPECT_NEAR(frame.views[0].lights[0].color.r, 0.0f, 1e-6f);
    EXPECT_NEAR(frame.views[0].lights[7].color.r, 7.0f, 1e-6f);
    // A chosen sun wins over brightness, while it is enabled.
    Light& dim = *Light::all().front();
    RenderSettings::sun = &dim;
    runner->RunFrame();
    EXPECT_NEAR(renderer.lastFrame().sun->color.r, 0.5f, 1e-6f);
    // A chosen sun that is disabled counts as not chosen, and the brightest one, 2.0, is taken
    // again.
    dim.setEnabled(false);
    runner->RunFrame();
    EXPECT_NEAR(renderer.lastFrame().sun->color.r, 2.0f, 1e-6f);
    // A lamp chosen as the sun is no sun.
    dim.setEnabled(true);
    RenderSettings::sun = lastLamp;
    runner->RunFrame();
    EXPECT_NEAR(renderer.lastFrame().sun->color.r, 2.0f, 1e-6f);
    (void)bright;
}

TEST_F(NullScene, ShadowCastersOnlyWithShadowsAndWithinTheirDistance) {
    AddCamera({0, 1, 0}, {0, 1, 1});
    Light& sun = AddSun({0, -1, 0});
    auto material = MakeMaterial("Bentfold/Lit", Color::White());
    AddMesh("Near", MeshPrimitives::Cube(), material, {0, 0, 10});
    AddMesh("Far", MeshPrimitives::Cube(), material, {0, 0, 300});
    GameObject& mark = AddMesh("Mark", MeshPrimitives::Cube(), material, {0, 0, 5});
    // This cube is well within the shadow distance, so only its mode keeps it out; the one at
    // depth 300 is left out by the distance of 50.
    mark.GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::Off;
    auto pipeline = std::make_shared<RenderPipelineAsset>();
    pipeline->shadowDistance = 50.0f;
    QualitySettings::SetLevels({{"Only", pipeline}}, 0);
    runner->RunFrame();
    const auto& casters = renderer.lastFrame().views[0].shadowCasters;
    ASSERT_EQ(casters.size(), 1u);
    EXPECT_EQ(casters[0].renderer->gameObject().name, "Near");
    // The quality level shares this asset, so a changed value takes effect on the next frame
    // without setting the levels again.
    pipeline->shadowDistance = 0.0f; // shadows off
    runner->RunFrame();
    EXPECT_TRUE(renderer.lastFrame().views[0].shadowCasters.empty());
    pipeline->shadowDistance = 50.0f;
    sun.shadows = LightShadows::None;
    runner->RunFrame();
    EXPECT_TRUE(renderer.lastFrame().views[0].shadowCasters.empty());
}

TEST_F(NullScene, PipelineSettingsComeFromTheQualityLevelElseTheDefault) {
    auto low = std::make_shared<RenderPipelineAsset>();
    low->renderScale = 0.5f;
    low->supportsHDR = false;
    auto fallback = std::make_shared<RenderPipelineAsset>();
    fallback->renderScale = 0.8f;
    GraphicsSettings::defaultRenderPipeline = fallback;
    // Start level 5 is past the end and is held at the last level, 1. That level has no pipeline,
    // so the default one applies and the scale is 0.8.
    QualitySettings::SetLevels({{"Low", low}, {"Plain", nullptr}}, 5);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    runner->RunFrame();
    EXPECT_FLOAT_EQ(renderer.lastFrame().renderScale, 0.8f);
    QualitySettings::SetQualityLevel(0);
    QualitySettings::SetQualityLevel(7); // ignored
    runner->RunFrame();
    EXPECT_FLOAT_EQ(renderer.lastFrame().renderScale, 0.5f);
    EXPECT_FALSE(renderer.lastFrame().hdr);
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Plain"}));
    low->renderScale = 0.0f; // held at the lower limit
    runner->RunFrame();
    EXPECT_FLOAT_EQ(renderer.lastFrame().renderScale, 0.1f);
    // The default is global and would otherwise stay set for tests that run later in the same
    // process.
    GraphicsSettings::defaultRenderPipeline = nullptr;
}

TEST_F(NullScene, BloomOfTheHighestPriorityVolume) {
    runner->RunFrame();
    EXPECT_FALSE(renderer.lastFrame().bloom.has_value());
    GameObject& object = GameObject::Create("GameBloom");
    Volume& low = object.AddComponent<Volume>();
    low.profile = std::make_shared<VolumeProfile>();
    low.profile->AddBloom().intensity = 0.3f;
    Volume& high = object.AddComponent<Volume>();
    // The other volume keeps its default priority, so this one wins however the two are ordered on
    // the object.
    high.priority = 1000.0f;
    high.profile = std::make_shared<VolumeProfile>();
    Bloom& bloom = high.profile->AddBloom();
    bloom.intensity = 0.9f;
    bloom.threshold = 1.1f;
    bloom.scatter = 0.65f;
    runner->RunFrame();
    ASSERT_TRUE(renderer.lastFrame().bloom.has_value());
    EXPECT_FLOAT_EQ(renderer.lastFrame().bloom->intensity, 0.9f);
    EXPECT_FLOAT_EQ(renderer.lastFrame().bloom->threshold, 1.1f);
    // Intensity 0 is bloom off, though the override stays active.
    bloom.intensity = 0.0f;
    runner->RunFrame();
    EXPECT_FALSE(renderer.lastFrame().bloom.has_value());
    // Unlike intensity 0, which still wins and turns bloom off, an inactive override steps aside
    // for the volume below it.
    bloom.active = false; // the low one applies again
    runner->RunFrame();
    EXPECT_FLOAT_EQ(renderer.lastFrame().bloom->intensity, 0.3f);
}

TEST_F(NullScene, DebugLinesLastOneFrame) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    DebugDraw::DrawLine({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1});
    DebugDraw::DrawLine({0, 0, 0}, {0, 1, 0}, {0, 1, 0, 1});
    runner->RunFrame();
    ASSERT_EQ(renderer.draws().size(), 1u);
    const NullRenderer::DrawRecord& lines = renderer.draws()[0];
    EXPECT_EQ(lines.mesh->GetTopology(0), MeshTopology::Lines);
    // Both lines share one mesh, with two indices each. Vertex 2 is the start of the second line
    // and so has its green colour.
    EXPECT_EQ(lines.mesh->GetIndices(0).size(), 4u);
    EXPECT_EQ(lines.mesh->GetColors()[2], (Color{0, 1, 0, 1}));
    runner->RunFrame();
    EXPECT_TRUE(renderer.draws().empty());
}

TEST_F(NullScene, SkinnedRendererDrawsItsOwnDynamicCopy) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    auto shared = MeshPrimitives::Cube();
    GameObject& body = GameObject::Create("Body");
    SkinnedMeshRenderer& skin = body.AddComponent<SkinnedMeshRenderer>();
    skin.setSharedMesh(shared);
    skin.setSharedMaterial(MakeMaterial("Bentfold/Lit", Color::White()));
    // Asking for mesh() makes the renderer's own copy, which can be changed without touching the
    // shared cube.
    std::shared_ptr<Mesh> own = skin.mesh();
    EXPECT_NE(own, shared);
    EXPECT_TRUE(own->isDynamic());
    EXPECT_FALSE(shared->isDynamic());
    EXPECT_EQ(skin.mesh(), own); // made once
    std::vector<Vec3> moved = own->GetVertices();
    for (Vec3& p : moved) p.x += 2.0f;
    own->SetVertices(moved);
    runner->RunFrame();
    ASSERT_EQ(renderer.DrawsOf("Body").size(), 1u);
    EXPECT_EQ(renderer.DrawsOf("Body")[0]->mesh, own);
    // The cube is centred on the origin, so moving its vertices by 2 along x must move the centre
    // of the bounds to 2.
    EXPECT_NEAR(skin.bounds().center.x, 2.0f, 1e-5f);
    // Giving the shared mesh back drops the copy.
    skin.setSharedMesh(shared);
    runner->RunFrame();
    EXPECT_EQ(renderer.DrawsOf("Body")[0]->mesh, shared);
    // The test still holds the old copy, so a new mesh cannot land at the same address and the
    // comparison of pointers is sound.
    EXPECT_NE(skin.mesh(), own);
}

TEST_F(NullScene, NothingIsDrawnWithoutACameraAndNothingHappensWithoutABackEnd) {
    AddMesh("Box", MeshPrimitives::Cube(), MakeMaterial("Bentfold/Lit", Color::White()), {0, 0, 0});
    runner->RunFrame();
    EXPECT_EQ(renderer.framesRendered(), 1);
    // A frame without a camera still counts as rendered; it just has no views.
    EXPECT_TRUE(renderer.lastFrame().views.empty());
    LogCapture log;
    EXPECT_FALSE(renderer.CaptureScreenshot("/tmp/never.png"));
    EXPECT_TRUE(log.Contains("no frame"));
    // TearDown() detaches once more, so a second Detach() has to work. Frames that run after this
    // one must leave the renderer's count at 1.
    Rendering::Detach();
    runner->RunFrame();
    EXPECT_EQ(renderer.framesRendered(), 1);
}
