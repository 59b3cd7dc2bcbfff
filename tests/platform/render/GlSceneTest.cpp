/*
 * Builds small scenes, renders them through OpenGL ES 3.0 and judges the resulting pictures by
 * colour. A test adds a camera, lights and objects, takes a picture with Shot, then projects a
 * world point through the same camera and compares the mean colour around its pixel with a limit
 * or with another spot. The limits are loose ranges and ratios rather than reference pictures.
 * Pipeline settings, bloom and mesh edits affect the shots taken after them, so the order of shots
 * and changes within a test is part of what it checks.
 */
#include "RenderTestSupport.h"

#include <cmath>
#include <cstring>

#include "platform/base/Log.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Terrain.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/Volume.h"

using namespace RenderTest;

namespace {

// Strong enough for Reddish to hold with room to spare: 0.85 against twice 0.08 and twice 0.06.
// Lighting may darken it a good deal before the test for red fails.
const Color Red{0.85f, 0.08f, 0.06f, 1.0f};

// The mean colour of a square of _half pixels each way around a world point.
Color Around(const Image& _image, const Camera& _camera, Vec3 _world, int _half = 3) {
    // Screen points are in pixels with y counted up from the bottom, while image rows count down
    // from the top, hence the flip: s.y = 0 becomes y = 1, the bottom edge. The division by the
    // image's own size assumes that the picture has the size of the camera's screen.
    Vec3 s = _camera.WorldToScreenPoint(_world);
    float x = s.x / static_cast<float>(_image.width()), y = 1.0f - s.y / static_cast<float>(_image.height());
    // Average takes its rectangle as fractions of the picture, so the pixel half-width is
    // converted too. The default of 3 gives a square 6 pixels wide; thin or graded targets need a
    // smaller one, or the background mixes into the mean.
    float dx = static_cast<float>(_half) / _image.width(), dy = static_cast<float>(_half) / _image.height();
    return Average(_image, x - dx, y - dy, x + dx, y + dy);
}

// The floor of 0.3 rejects near-black pixels, whose ratios mean little. The two ratios reject grey
// and white: a grey of 0.5 fails because 0.5 is not above 1.0.
bool Reddish(Color _c) { return _c.r > 0.3f && _c.r > _c.g * 2.0f && _c.r > _c.b * 2.0f; }

// Replaces the quality levels with a single new one, so nothing carries over from an earlier call:
// SetPipeline(0.5f) also puts the shadow distance back to 60. Call it before the Shot it is meant
// for.
void SetPipeline(float _renderScale, float _shadowDistance = 60.0f) {
    auto pipeline = std::make_shared<RenderPipelineAsset>();
    pipeline->renderScale = _renderScale;
    pipeline->shadowDistance = _shadowDistance;
    QualitySettings::SetLevels({{"Test", pipeline}}, 0);
}

// Returns the volume so that a test can go on changing the bloom through its profile between
// shots. The threshold of 1.1 lies above a plain white of 1.0 and well below the lamps' emission
// of 3 to 6, so the glow comes from the lamps.
Volume& AddBloom(float _intensity) {
    GameObject& object = GameObject::Create("GameBloom");
    Volume& volume = object.AddComponent<Volume>();
    volume.priority = 1000.0f;
    volume.profile = std::make_shared<VolumeProfile>();
    Bloom& bloom = volume.profile->AddBloom();
    bloom.intensity = _intensity;
    bloom.threshold = 1.1f;
    bloom.scatter = 0.65f;
    return volume;
}

// Rolling hills of 64 m by 64 m around the origin, with grass over the middle.
Terrain& AddTerrain() {
    auto data = std::make_shared<TerrainData>();
    const int size = 33;
    std::vector<float> heights, grass;
    for (int z = 0; z < size; ++z) {
        for (int x = 0; x < size; ++x) {
            // Dividing by size - 1 makes the last sample land exactly on 1. The 33 samples span 32
            // steps over 64 m, which is one sample every 2 m.
            float fx = static_cast<float>(x) / (size - 1), fz = static_cast<float>(z) / (size - 1);
            // The waves keep the height between 0.25 and 0.75 of the 3 m extent, and the factor (1
            // - fz) flattens them to 0.5 at the far edge. Samples are pushed row by row with x
            // running fastest, and the grass list follows the same order.
            heights.push_back(0.5f + 0.25f * std::sin(fx * 9.0f) * std::cos(fz * 7.0f) * (1.0f - fz));
            // Full grass on rows 0 to 14 across the whole width, since 14 / 32 = 0.4375 passes and
            // 15 / 32 = 0.469 does not. With the offset below, that is world z from -20 to about
            // 8, the part nearest the camera.
            grass.push_back(fz < 0.45f ? 1.0f : 0.0f);
        }
    }
    data->setExtents({64.0f, 3.0f, 64.0f});
    data->SetHeights(size, size, heights);
    data->SetDetailDensity(grass);
    GameObject& object = GameObject::Create("Map");
    // Centres the terrain in x but runs z from -20 to 44. Lowering it by 1.5, half the 3 m extent,
    // puts a height of 0.5 at world y = 0. Callers of SampleHeight undo this offset by adding 32
    // to x and 20 to z, and subtracting 1.5 from the result.
    object.transform().localPosition = {-32.0f, -1.5f, -20.0f};
    Terrain& terrain = object.AddComponent<Terrain>();
    terrain.terrainData = data;
    terrain.grass.density = 10.0f;
    return terrain;
}

// A quad whose right edge the test drags out through its vertex stream, as the skinning writes it.
SkinnedMeshRenderer& AddDeformable(Vec3 _position) {
    // The quad spans -0.5 to 0.5, so its right edge starts at x = 0.5 until Stretch moves it. The
    // tests write to the mesh they get from skin.mesh().
    GameObject& object = GameObject::Create("Skin");
    object.transform().localPosition = _position;
    SkinnedMeshRenderer& skin = object.AddComponent<SkinnedMeshRenderer>();
    skin.setSharedMesh(MeshPrimitives::Quad(1.0f));
    skin.setSharedMaterial(MakeMaterial("Bentfold/LitTwoSided", {0.2f, 0.8f, 0.3f, 1.0f}));
    return skin;
}

// Moves the vertices with x above 0 to _right and leaves the left edge alone. It relies on stream
// 0 starting each vertex with its position, x first, as a 4-byte float. _right must be positive:
// after a move to 0 or below, a later call would no longer find those vertices.
void Stretch(Mesh& _mesh, float _right) {
    // Works on a copy and writes the whole stream back in one call, so the bytes uploaded can
    // later be compared with the size of this stream.
    std::vector<uint8_t> stream(_mesh.GetVertexData(0).begin(), _mesh.GetVertexData(0).end());
    int stride = _mesh.GetVertexBufferStride(0);
    for (int v = 0; v < _mesh.vertexCount(); ++v) {
        float x;
        // The stream is raw bytes, so the float is copied in and out rather than read through a
        // cast pointer, which would break the aliasing rules.
        std::memcpy(&x, stream.data() + v * stride, 4);
        if (x > 0.0f) std::memcpy(stream.data() + v * stride, &_right, 4);
    }
    // The vertex count and indices stay the same, so the index check is skipped. The flags also
    // turn off the bounds update, which makes the setBounds call below necessary: without it the
    // mesh would keep the box of the undeformed quad.
    _mesh.SetVertexBufferData(stream, 0, _mesh.vertexCount(), 0,
                              MeshUpdateFlags::DontValidateIndices | MeshUpdateFlags::DontResetBoneBounds |
                                  MeshUpdateFlags::DontRecalculateBounds);
    _mesh.setBounds(Bounds::FromMinMax({-0.5f, -0.5f, 0.0f}, {_right, 0.5f, 0.0f}));
}

} // namespace

TEST_F(GlScene, StartsOpenGlEs30) {
    // A reverse search that starts at position 0 can match only there, so this is a test for a
    // prefix. Whatever the driver adds after the version number is ignored.
    EXPECT_EQ(renderer->version().rfind("OpenGL ES 3.0", 0), 0u) << renderer->version();
    EXPECT_EQ(renderer->outputWidth(), Width);
    EXPECT_EQ(renderer->outputHeight(), Height);
}

TEST_F(GlScene, LitRedCubeIsRedUnderTheSky) {
    Camera& camera = AddCamera({0.0f, 2.0f, -5.0f}, {0.0f, 0.5f, 0.0f});
    AddSun(Normalized(Vec3{0.4f, -1.0f, 0.6f}));
    AddMesh("Ground", MeshPrimitives::Plane(20.0f), MakeMaterial("Bentfold/Lit", {0.5f, 0.5f, 0.5f, 1.0f}),
            {0.0f, 0.0f, 0.0f});
    // A unit cube centred at y = 0.5 stands on the ground. Its front face is then at z = -0.5 and
    // its top at y = 1, the two points sampled below.
    AddMesh("Box", MeshPrimitives::Cube(), MakeMaterial("Bentfold/Lit", Red), {0.0f, 0.5f, 0.0f});
    Image image = Shot("lit_red_cube");
    EXPECT_TRUE(Reddish(Around(image, camera, {0.0f, 0.5f, -0.5f}))) << "the lit front face";
    // The top corners show the sky: blue over red, brighter than the ground.
    for (float x : {0.0f, 0.95f}) {
        Color corner = Average(image, x, 0.0f, x + 0.05f, 0.05f);
        EXPECT_GT(corner.b, corner.r + 0.15f);
        EXPECT_NEAR(corner.b, RenderSettings::skyZenithColor.b, 0.12f);
    }
    // A face turned from the sun is darker than one facing it.
    Color top = Around(image, camera, {0.0f, 1.0f, 0.0f});
    Color front = Around(image, camera, {0.0f, 0.5f, -0.5f});
    EXPECT_GT(top.r, front.r);
}

TEST_F(GlScene, ShadowIsDarkerThanLitGroundAndGoesWithShadowsOff) {
    Camera& camera = AddCamera({0.0f, 4.0f, -6.0f}, {0.0f, 0.0f, 0.0f});
    Vec3 sunDirection = Normalized(Vec3{0.6f, -1.0f, 0.3f});
    AddSun(sunDirection);
    auto matte = MakeMaterial("Bentfold/Lit", {0.5f, 0.5f, 0.5f, 1.0f});
    // Without smoothness the ground shows little highlight, so a difference in brightness between
    // the two spots comes from the shadow and not from the viewing angle.
    matte->SetFloat("_Smoothness", 0.0f);
    AddMesh("Ground", MeshPrimitives::Plane(30.0f), matte, {0.0f, 0.0f, 0.0f});
    AddMesh("Box", MeshPrimitives::Cube(), MakeMaterial("Bentfold/Lit", Red), {0.0f, 1.0f, 0.0f});
    // Where a point high inside the box throws its shadow on the ground (clear of the box on
    // screen), and a spot as far the other way.
    Vec3 centre{0.0f, 1.5f, 0.0f};
    // Follows the sun's ray from the centre of the box's top down to y = 0. The length of the
    // direction cancels out: 1.5 * (0.6, 0.3) puts the shadow at (0.9, 0, 0.45). The sun must
    // point downwards, or the division gives a point on the wrong side.
    Vec3 shaded = centre + sunDirection * (centre.y / -sunDirection.y);
    // Mirrored in x, with the camera at x = 0, so both spots are equally far from the camera and
    // are seen at the same angle.
    Vec3 lit{-shaded.x, 0.0f, shaded.z};
    SetPipeline(1.0f, 60.0f);
    Image with = Shot("shadow_on");
    float shadow = Luminance(Around(with, camera, shaded));
    float light = Luminance(Around(with, camera, lit));
    EXPECT_LT(shadow, light * 0.7f) << "shadow " << shadow << " lit " << light;
    // A shadow distance of 0 turns shadows off while the scene stays as it was. The same two spots
    // must now match, which shows that the earlier difference was the shadow and not uneven ground
    // light.
    SetPipeline(1.0f, 0.0f);
    Image without = Shot("shadow_off");
    EXPECT_NEAR(Luminance(Around(without, camera, shaded)), Luminance(Around(without, camera, lit)), 0.05f);
}

TEST_F(GlScene, BloomSpreadsLightBeyondABrightQuad) {
    Camera& camera = AddCamera({0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 0.0f});
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = {0.02f, 0.02f, 0.03f, 1.0f};
    auto lamp = MakeMaterial("Bentfold/Emissive", {1.0f, 0.9f, 0.6f, 1.0f});
    lamp->SetColor("_EmissionColor", {6.0f, 5.0f, 3.0f, 1.0f});
    AddMesh("Lamp", MeshPrimitives::Quad(0.6f), lamp, {0.0f, 0.0f, 0.0f});
    // Taken before the volume exists, so it serves as the reference for both the bloomed picture
    // and the one with intensity 0.
    Image plain = Shot("bloom_off");
    Volume& bloom = AddBloom(0.9f);
    Image bloomed = Shot("bloom_on");
    // Just outside the quad's edge, and well away from it.
    Vec3 beside{0.45f, 0.0f, 0.0f}, far{1.6f, 1.0f, 0.0f};
    float before = Luminance(Around(plain, camera, beside));
    float after = Luminance(Around(bloomed, camera, beside));
    EXPECT_LT(before, 0.06f);
    EXPECT_GT(after, before + 0.1f) << "bloom off " << before << " on " << after;
    EXPECT_LT(Luminance(Around(bloomed, camera, far)), after);
    // The quad itself stays white hot.
    EXPECT_GT(Luminance(Around(bloomed, camera, {0.0f, 0.0f, 0.0f})), 0.95f);
    // Intensity 0 is the picture without bloom.
    bloom.profile->bloom->intensity = 0.0f;
    Image off = Shot("bloom_zero");
    EXPECT_NEAR(Luminance(Around(off, camera, beside)), before, 0.02f);
}

TEST_F(GlScene, HalfRenderScaleStillFillsTheWindow) {
    Camera& camera = AddCamera({0.0f, 2.0f, -5.0f}, {0.0f, 0.5f, 0.0f});
    AddSun(Normalized(Vec3{0.4f, -1.0f, 0.6f}));
    AddMesh("Ground", MeshPrimitives::Plane(40.0f), MakeMaterial("Bentfold/Lit", {0.5f, 0.5f, 0.5f, 1.0f}),
            {0.0f, 0.0f, 0.0f});
    AddMesh("Box", MeshPrimitives::Cube(), MakeMaterial("Bentfold/Lit", Red), {0.0f, 0.5f, 0.0f});
    SetPipeline(1.0f);
    Image full = Shot("scale_full");
    SetPipeline(0.5f);
    Image half = Shot("scale_half");
    // Every corner and the box agree with the full-size picture: nothing is cut off or left black.
    for (float x : {0.0f, 0.9f}) {
        for (float y : {0.0f, 0.9f}) {
            Color a = Average(full, x, y, x + 0.1f, y + 0.1f), b = Average(half, x, y, x + 0.1f, y + 0.1f);
            EXPECT_NEAR(Luminance(a), Luminance(b), 0.06f) << x << ", " << y;
            // Needed besides the comparison, because two corners that were both black would agree.
            EXPECT_GT(Luminance(b), 0.1f);
        }
    }
    // The point is projected in window pixels, so this fails if the half-size picture was not
    // stretched back over the whole window.
    EXPECT_TRUE(Reddish(Around(half, camera, {0.0f, 0.5f, -0.5f})));
    // Fewer pixels drawn: the box's edge is softer, so fewer pixels differ sharply from their neighbour.
    auto edges = [](const Image& _image) {
        int count = 0;
        for (int y = 0; y < _image.height(); ++y) {
            for (int x = 1; x < _image.width(); ++x) {
                // Pixel channels run from 0 to 255, so 60 is a step of nearly a quarter of the
                // range. Upscaling spreads an edge over several pixels, and the smaller steps fall
                // below the limit. The inner loop starts at x = 1 because each pixel is compared
                // with its left neighbour.
                if (std::abs(_image.GetPixel(x, y).r - _image.GetPixel(x - 1, y).r) > 60) ++count;
            }
        }
        return count;
    };
    EXPECT_LT(edges(half), edges(full));
}

TEST_F(GlScene, PaintFinishesAndTwoSidedSlotsDiffer) {
    Camera& camera = AddCamera({0.0f, 1.0f, -6.0f}, {0.0f, 1.0f, 0.0f});
    AddSun(Normalized(Vec3{0.3f, -0.6f, 1.0f}));
    auto matte = MakeMaterial("Bentfold/Lit", Red);
    matte->SetFloat("_Smoothness", 0.0f);
    auto chrome = MakeMaterial("Bentfold/Lit", Red);
    chrome->SetFloat("_Metallic", 1.0f);
    chrome->SetFloat("_Smoothness", 0.95f);
    AddMesh("Matte", MeshPrimitives::Sphere(0.8f), matte, {-1.2f, 1.0f, 0.0f});
    AddMesh("Chrome", MeshPrimitives::Sphere(0.8f), chrome, {1.2f, 1.0f, 0.0f});
    // Two quads seen from behind: only the two-sided one shows.
    auto oneSided = MakeMaterial("Bentfold/Lit", {0.1f, 0.9f, 0.1f, 1.0f});
    // Copies the material before changing the culling, so the one-sided quad keeps its own setting
    // and the two differ in nothing else.
    auto twoSided = std::make_shared<Material>(*oneSided);
    twoSided->SetFloat("_Cull", 0.0f);
    // A quad faces the camera at negative z when unrotated; half a turn about y shows its back.
    Quat away = Quat::AngleAxis(180.0f, {0, 1, 0});
    AddMesh("OneSided", MeshPrimitives::Quad(0.6f), oneSided, {-1.2f, 2.4f, 0.0f}, {1, 1, 1}, away);
    AddMesh("TwoSided", MeshPrimitives::Quad(0.6f), twoSided, {1.2f, 2.4f, 0.0f}, {1, 1, 1}, away);
    Image image = Shot("paint_finishes");
    // The same red reads differently: chrome mirrors the sky and darkens where it mirrors the ground.
    Color matteMid = Around(image, camera, {-1.2f, 1.0f, -0.8f}, 6);
    Color chromeMid = Around(image, camera, {1.2f, 1.0f, -0.8f}, 6);
    EXPECT_TRUE(Reddish(matteMid));
    // Adds the differences in brightness and in blue, each without its sign. Chrome may come out
    // lighter or darker than matte depending on what it mirrors, and signed differences could
    // cancel.
    EXPECT_GT(std::fabs(Luminance(matteMid) - Luminance(chromeMid)) + std::fabs(matteMid.b - chromeMid.b), 0.08f);
    Color skyNear = Average(image, 0.0f, 0.0f, 0.05f, 0.05f);
    Color hidden = Around(image, camera, {-1.2f, 2.4f, 0.0f});
    Color shown = Around(image, camera, {1.2f, 2.4f, 0.0f});
    EXPECT_GT(hidden.b, hidden.g) << "the back of a culled quad shows the sky";
    EXPECT_GT(shown.g, shown.b + 0.1f) << "the two-sided quad shows its back";
    (void)skyNear;
}

TEST_F(GlScene, LampsLightTheGroundNearThem) {
    Camera& camera = AddCamera({0.0f, 6.0f, -8.0f}, {0.0f, 0.0f, 2.0f});
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = Color::Black();
    // With a black background, no sun and an ambient of 0.03, the brightness measured on the
    // ground comes almost wholly from the two lamps.
    RenderSettings::ambientSkyColor = RenderSettings::ambientEquatorColor =
        RenderSettings::ambientGroundColor = {0.03f, 0.03f, 0.03f, 1.0f};
    AddMesh("Ground", MeshPrimitives::Plane(30.0f), MakeMaterial("Bentfold/Lit", {0.8f, 0.8f, 0.8f, 1.0f}),
            {0.0f, 0.0f, 0.0f});
    GameObject& bulb = GameObject::Create("Bulb");
    bulb.transform().localPosition = {-3.0f, 1.0f, 0.0f};
    Light& point = bulb.AddComponent<Light>();
    point.color = {1.0f, 0.8f, 0.5f, 1.0f};
    point.intensity = 3.0f;
    point.range = 4.0f;
    GameObject& head = GameObject::Create("Headlight");
    head.transform().localPosition = {3.0f, 2.0f, 0.0f};
    // The spot looks straight down, so the up vector has to be something other than the y axis: a
    // vector parallel to the view direction would leave the roll undefined.
    head.transform().localRotation = Quat::LookRotation({0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    Light& spot = head.AddComponent<Light>();
    spot.type = LightType::Spot;
    spot.intensity = 3.0f;
    spot.range = 6.0f;
    spot.spotAngle = 50.0f;
    Image image = Shot("lamps");
    float underBulb = Luminance(Around(image, camera, {-3.0f, 0.0f, 0.0f}));
    float underSpot = Luminance(Around(image, camera, {3.0f, 0.0f, 0.0f}));
    // From a height of 2 this point is about 51 degrees off the axis, outside a cone of 50. It is
    // about 3.2 m from the lamp, inside the range of 6, so it is the cone and not the range that
    // keeps it dark.
    float outsideCone = Luminance(Around(image, camera, {3.0f, 0.0f, 2.5f}));
    // About 8.6 m from the bulb and 8.8 m from the spot, beyond both ranges, so it measures the
    // ambient light alone.
    float dark = Luminance(Around(image, camera, {0.0f, 0.0f, 8.0f}));
    EXPECT_GT(underBulb, dark + 0.3f);
    EXPECT_GT(underSpot, dark + 0.3f);
    EXPECT_LT(outsideCone, underSpot * 0.3f) << "the spot's cone has an edge";
}

TEST_F(GlScene, GhostAndVertexAlphaLetTheBackgroundThrough) {
    Camera& camera = AddCamera({0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 0.0f});
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = {0.0f, 0.0f, 1.0f, 1.0f};
    AddMesh("Ghost", MeshPrimitives::Cube(0.8f), MakeMaterial("Bentfold/Ghost", {1.0f, 0.2f, 0.2f, 0.4f}),
            {-0.8f, 0.0f, 0.0f});
    // A strip whose left end is clear and right end opaque, as skid marks fade.
    auto strip = std::make_shared<Mesh>("SkidMark");
    strip->SetVertices(std::vector<Vec3>{{0.2f, -0.3f, 0}, {0.2f, 0.3f, 0}, {1.6f, 0.3f, 0}, {1.6f, -0.3f, 0}});
    // Alpha rises evenly from 0 at x = 0.2 to 1 at x = 1.6. The samples at 0.25 and 1.55 therefore
    // have alphas of about 0.04 and 0.96, and white over blue shows these directly in the red
    // channel.
    strip->SetColors(std::vector<Color>{{1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}});
    strip->SetTriangles(std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
    AddMesh("Strip", strip, MakeMaterial("Bentfold/VertexColorTransparent", Color::White()), {0, 0, 0});
    Image image = Shot("transparent");
    Color ghost = Around(image, camera, {-0.8f, 0.0f, -0.4f});
    // No red is in the background, so any red here comes from the ghost. Blue needs both limits:
    // above 0.3 the background shows through, below 0.9 something is covering it.
    EXPECT_GT(ghost.r, 0.12f) << "tinted";
    EXPECT_GT(ghost.b, 0.3f) << "and see-through";
    EXPECT_LT(ghost.b, 0.9f);
    Color clearEnd = Around(image, camera, {0.25f, 0.0f, 0.0f}, 1);
    Color solidEnd = Around(image, camera, {1.55f, 0.0f, 0.0f}, 1);
    EXPECT_LT(clearEnd.r, 0.15f);
    EXPECT_GT(solidEnd.r, 0.85f);
}

TEST_F(GlScene, TextureFromPngKeepsItsTopUp) {
    Camera& camera = AddCamera({0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 0.0f});
    Image picture(8, 8, {255, 0, 0, 255});
    // Row 0 is the top of an image, so the upper four rows stay red and the lower four turn blue.
    // A flip anywhere between encoding, decoding, upload and drawing would swap the colours.
    for (int y = 4; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) picture.SetPixel(x, y, {0, 0, 255, 255});
    }
    std::shared_ptr<Texture2D> texture = Texture2D::LoadFromBytes(picture.EncodePng(), "flag");
    ASSERT_NE(texture, nullptr);
    // Point filtering keeps red and blue from blending at the border between the halves.
    texture->filterMode = FilterMode::Point;
    auto material = MakeMaterial("Bentfold/Unlit", Color::White());
    material->setMainTexture(texture);
    AddMesh("Flag", MeshPrimitives::Quad(1.0f), material, {0, 0, 0});
    Image image = Shot("texture");
    Color top = Around(image, camera, {0.0f, 0.3f, 0.0f});
    Color bottom = Around(image, camera, {0.0f, -0.3f, 0.0f});
    EXPECT_GT(top.r, 0.9f);
    EXPECT_LT(top.b, 0.1f);
    EXPECT_GT(bottom.b, 0.9f);
}

TEST_F(GlScene, DeformedMeshIsDrawnAsItsStreamIsWritten) {
    Camera& camera = AddCamera({0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f});
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = Color::Black();
    SkinnedMeshRenderer& skin = AddDeformable({0.0f, 0.0f, 0.0f});
    std::shared_ptr<Mesh> mesh = skin.mesh();
    // Lies beyond the original edge at 0.5 and inside the stretched one at 1.4, so it is
    // background in the first picture and mesh in the second.
    Vec3 reached{1.1f, 0.0f, 0.0f};
    Image before = Shot("deform_before");
    EXPECT_LT(Luminance(Around(before, camera, reached)), 0.05f);
    // Read after the first shot, which has already uploaded the whole mesh. The later difference
    // must equal stream 0 exactly, so sending the indices again, or the stream twice, fails the
    // test.
    uint64_t uploaded = renderer->meshBytesUploaded();
    Stretch(*mesh, 1.4f);
    Image after = Shot("deform_after");
    EXPECT_GT(Around(after, camera, reached).g, 0.3f);
    // Only the written stream went up again.
    EXPECT_EQ(renderer->meshBytesUploaded() - uploaded, mesh->GetVertexData(0).size());
    // Culling follows the box the writer set.
    EXPECT_NEAR(skin.bounds().max().x, 1.4f, 1e-5f);
}

TEST_F(GlScene, ParticleBurstShowsAsSoftQuads) {
    Camera& camera = AddCamera({0.0f, 1.0f, -5.0f}, {0.0f, 1.0f, 0.0f});
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = Color::Black();
    GameObject& object = GameObject::Create("Splash");
    // Turns the local z axis upwards, so the cone sprays up. With playOnAwake off, the burst comes
    // from the explicit Emit, and the 20 frames give it time to spread.
    object.transform().localRotation = Quat::AngleAxis(-90.0f, {1, 0, 0});
    ParticleSystem& splash = object.AddComponent<ParticleSystem>();
    splash.playOnAwake = false;
    splash.startSpeed = 2.0f;
    splash.startSize = 0.5f;
    splash.coneAngle = 35.0f;
    splash.gravityModifier = 0.3f;
    splash.startColor = {0.9f, 0.95f, 1.0f, 1.0f};
    splash.setSharedMaterial(std::make_shared<Material>(Shader::Find("Bentfold/Particle")));
    splash.Emit(60);
    runner->RunFrames(20);
    Image image = Shot("particles");
    int bright = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) bright += image.GetPixel(x, y).b > 60 ? 1 : 0;
    }
    // The lower limit shows that the particles are drawn at a visible size, and the upper one
    // catches quads that fill the screen. The check after them indexes the first particle, so at
    // least one must still be alive.
    EXPECT_GT(bright, 800);
    EXPECT_LT(bright, image.width() * image.height() / 2);
    EXPECT_GT(Luminance(Around(image, camera, splash.WorldPosition(splash.particles()[0]), 1)), 0.1f);
}

TEST_F(GlScene, LineStripAndTrailFaceTheCamera) {
    Camera& camera = AddCamera({0.0f, 3.0f, -5.0f}, {0.0f, 0.0f, 0.0f});
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = Color::Black();
    auto ink = MakeMaterial("Bentfold/VertexColorTransparent", Color::White());
    GameObject& path = GameObject::Create("Path");
    LineRenderer& line = path.AddComponent<LineRenderer>();
    line.positions = {{-2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 0.0f}};
    line.startWidth = line.endWidth = 0.15f;
    line.startColor = line.endColor = {1.0f, 0.1f, 0.1f, 1.0f};
    line.setSharedMaterial(ink);
    GameObject& wheel = GameObject::Create("Wheel");
    TrailRenderer& trail = wheel.AddComponent<TrailRenderer>();
    trail.startWidth = trail.endWidth = 0.3f;
    trail.startColor = trail.endColor = {0.1f, 1.0f, 0.1f, 1.0f};
    trail.setSharedMaterial(ink);
    // The trail needs a frame run after each move to pick up the new position. Eleven steps of 0.4
    // take the wheel from x = -2 to 2, at z = -1.5 so that the trail lies clear of the line behind
    // it.
    for (int i = 0; i <= 10; ++i) {
        wheel.transform().localPosition = {-2.0f + 0.4f * static_cast<float>(i), 0.0f, -1.5f};
        runner->RunFrame();
    }
    // A line mesh, as the truss view draws its links: one pixel wide, in vertex colours.
    auto links = std::make_shared<Mesh>("TrussView");
    links->MarkDynamic();
    links->setIndexFormat(IndexFormat::UInt32);
    links->SetVertices(std::vector<Vec3>{{2.6f, 0.3f, 0.0f}, {2.6f, 2.0f, 0.0f}});
    links->SetColors(std::vector<Color>(2, Color{0.2f, 0.4f, 1.0f, 1.0f}));
    links->SetIndices(std::vector<uint32_t>{0, 1}, MeshTopology::Lines);
    AddMesh("Links", links, MakeMaterial("Bentfold/VertexColorTransparent", Color::White()), {0, 0, 0});
    Image image = Shot("lines");
    // Along the projected line, a blue pixel within one pixel of every step.
    int found = 0;
    const int steps = 20;
    for (int i = 0; i <= steps; ++i) {
        // Samples y from 0.4 to 1.9, just inside the line's ends at 0.3 and 2.0, so rounding at
        // the ends cannot cause a miss.
        Vec3 s = camera.WorldToScreenPoint({2.6f, 0.4f + 1.5f * static_cast<float>(i) / steps, 0.0f});
        bool blue = false;
        for (int y = -1; y <= 1; ++y) {
            for (int x = -1; x <= 1; ++x) {
                // Turns the upward screen y into a downward row; the extra 1 is there because rows
                // end at Height - 1. Searching one pixel around allows for how the line is rounded
                // to pixels, and found counts a step once however many neighbours are blue.
                Image::Pixel p = image.GetPixel(static_cast<int>(s.x) + x, Height - 1 - static_cast<int>(s.y) + y);
                blue = blue || (p.b > 150 && p.r < 100);
            }
        }
        found += blue ? 1 : 0;
    }
    EXPECT_EQ(found, steps + 1) << "the line mesh";
    for (Vec3 p : {Vec3{-1.5f, 0.0f, 0.25f}, Vec3{0.0f, 0.0f, 1.0f}, Vec3{1.0f, 0.0f, 0.5f}}) {
        EXPECT_TRUE(Reddish(Around(image, camera, p, 1))) << p.x;
    }
    for (float x : {-1.6f, 0.0f, 1.6f}) EXPECT_GT(Around(image, camera, {x, 0.0f, -1.5f}, 1).g, 0.5f) << x;
}

TEST_F(GlScene, ScreenPointsOfTheCameraLandOnWhatIsDrawnThere) {
    Camera& camera = AddCamera({1.0f, 2.0f, -4.0f}, {0.0f, 0.0f, 0.0f}, 50.0f);
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = Color::Black();
    auto marker = MakeMaterial("Bentfold/Unlit", Red);
    // The spots differ in depth and lie off the centre both ways, so a projection that is
    // mirrored, flipped or wrongly scaled with depth would miss at least one marker.
    const Vec3 spots[] = {{-1.5f, 0.5f, 0.0f}, {1.2f, -0.8f, 1.0f}, {0.3f, 1.1f, -1.0f}};
    for (Vec3 p : spots) AddMesh("Marker", MeshPrimitives::Cube(0.3f), marker, p);
    Image image = Shot("projection");
    for (Vec3 p : spots) EXPECT_TRUE(Reddish(Around(image, camera, p, 1))) << p.x << ", " << p.y;
    // And back: the screen point at the marker's depth is the marker.
    Vec3 screen = camera.WorldToScreenPoint(spots[1]);
    // The way back depends on the z of the screen point, which carries the depth; x and y alone
    // describe a whole ray.
    Vec3 back = camera.ScreenToWorldPoint(screen);
    EXPECT_NEAR(Distance(back, spots[1]), 0.0f, 1e-3f);
}

TEST_F(GlScene, ScreenshotIsAPngOfTheWindow) {
    AddCamera({0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f});
    AddMesh("Box", MeshPrimitives::Cube(), MakeMaterial("Bentfold/Unlit", Red), {0, 0, 0});
    runner->RunFrame();
    std::string path = std::string(BENTFOLD_SCREENSHOT_DIR) + "/screenshot.png";
    Files::CreateFolder(BENTFOLD_SCREENSHOT_DIR);
    // Removes a picture left by an earlier run, so that loading the file proves this capture wrote
    // it.
    Files::Delete(path);
    ASSERT_TRUE(renderer->CaptureScreenshot(path));
    std::optional<Image> image = Image::Load(path);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), Width);
    EXPECT_EQ(image->height(), Height);
    EXPECT_TRUE(Reddish(Average(*image, 0.45f, 0.45f, 0.55f, 0.55f)));
    LogCapture log;
    EXPECT_FALSE(renderer->CaptureScreenshot("/nonexistent/folder/shot.png"));
}

// The whole small scene: a lit, shadowed, painted box on a terrain with grass, a
// deformed mesh, a particle burst and a line strip, with render scale and bloom
// on and off; the four pictures are left in the build tree.
TEST_F(GlScene, TestSceneWithRenderScaleAndBloomOnAndOff) {
    Camera& camera = AddCamera({0.0f, 3.0f, -7.0f}, {0.0f, 0.8f, 2.0f});
    AddSun(Normalized(Vec3{-0.5f, -0.8f, 0.6f}), 1.1f);
    Terrain& terrain = AddTerrain();
    // Local (32, 22) on the terrain is world (0, 2). Subtracting 1.5 gives the world height of the
    // ground there, and adding 0.5, half the box's height, sets the box on it.
    Vec3 boxAt{0.0f, terrain.terrainData->SampleHeight(32.0f, 22.0f) - 1.5f + 0.5f, 2.0f};
    auto paint = MakeMaterial("Bentfold/Lit", Red);
    paint->SetFloat("_Metallic", 0.6f);
    paint->SetFloat("_Smoothness", 0.8f);
    AddMesh("Car", MeshPrimitives::Cube(), paint, boxAt, {1.6f, 1.0f, 3.0f});
    auto lamp = MakeMaterial("Bentfold/Emissive", Color::White());
    lamp->SetColor("_EmissionColor", {5.0f, 4.5f, 3.0f, 1.0f});
    // The box is 3 long, so its front face is 1.5 before its centre. At 1.55 the lamp's centre
    // lies just outside the paint.
    AddMesh("Headlamp", MeshPrimitives::Sphere(0.15f), lamp, boxAt + Vec3{0.5f, 0.1f, -1.55f});
    SkinnedMeshRenderer& skin = AddDeformable(boxAt + Vec3{-2.2f, 0.8f, 0.0f});
    // Moves the quad's right edge to 1.0 from its own centre, which is 2.2 to the left of the box.
    // The edge ends 1.2 from the box's centre, clear of its side at 0.8.
    Stretch(*skin.mesh(), 1.0f);
    GameObject& smoke = GameObject::Create("Smoke");
    smoke.transform().localPosition = boxAt + Vec3{2.0f, 0.0f, 1.0f};
    smoke.transform().localRotation = Quat::AngleAxis(-90.0f, {1, 0, 0});
    ParticleSystem& burst = smoke.AddComponent<ParticleSystem>();
    burst.playOnAwake = false;
    burst.startColor = {0.8f, 0.8f, 0.8f, 0.8f};
    burst.startSize = 0.6f;
    burst.coneAngle = 30.0f;
    burst.setSharedMaterial(std::make_shared<Material>(Shader::Find("Bentfold/Particle")));
    burst.Emit(40);
    GameObject& path = GameObject::Create("Course");
    LineRenderer& line = path.AddComponent<LineRenderer>();
    for (int i = 0; i <= 8; ++i) {
        float x = -3.0f + 0.75f * static_cast<float>(i);
        line.positions.push_back({x, terrain.terrainData->SampleHeight(x + 32.0f, 19.0f) - 1.4f, -1.0f});
    }
    line.startWidth = line.endWidth = 0.12f;
    line.startColor = line.endColor = {1.0f, 0.85f, 0.1f, 1.0f};
    line.setSharedMaterial(MakeMaterial("Bentfold/VertexColorTransparent", Color::White()));
    runner->RunFrames(10);

    SetPipeline(1.0f);
    // Both pictures without bloom come first, because the volume added below stays in the scene
    // for the shots after it.
    Image plain = Shot("test_scene");
    SetPipeline(0.5f);
    Image scaled = Shot("test_scene_scale_half");
    SetPipeline(1.0f);
    AddBloom(0.9f);
    Image bloomed = Shot("test_scene_bloom");
    SetPipeline(0.5f);
    Image both = Shot("test_scene_bloom_scale_half");

    for (const Image* image : {&plain, &scaled, &bloomed, &both}) {
        EXPECT_TRUE(Reddish(Around(*image, camera, boxAt + Vec3{0.0f, 0.0f, -1.5f}, 4))) << "the painted box";
        Color sky = Average(*image, 0.0f, 0.0f, 1.0f, 0.05f);
        EXPECT_GT(sky.b, sky.r) << "the sky";
        Color ground = Average(*image, 0.0f, 0.9f, 0.3f, 1.0f);
        EXPECT_GT(ground.g, ground.b) << "grass in front";
    }
    // Starts from the lamp's centre and goes 0.3 to the right, past the lamp's edge onto the box's
    // front, where bloom adds light that the plain picture lacks.
    Vec3 nearLamp = boxAt + Vec3{0.5f, 0.1f, -1.55f} + Vec3{0.3f, 0.0f, 0.0f};
    EXPECT_GT(Luminance(Around(bloomed, camera, nearLamp, 1)), Luminance(Around(plain, camera, nearLamp, 1)) + 0.03f);
    // Grass off: the ground in front loses its blades.
    terrain.detailObjectDistance = 0.0f;
    SetPipeline(1.0f);
    Image bare = Shot("test_scene_no_grass");
    Color grassy = Average(plain, 0.0f, 0.85f, 1.0f, 1.0f), plainGround = Average(bare, 0.0f, 0.85f, 1.0f, 1.0f);
    // Adds unsigned differences in green and red, since blades may make the ground lighter or
    // darker than it is without them.
    EXPECT_GT(std::fabs(grassy.g - plainGround.g) + std::fabs(grassy.r - plainGround.r), 0.03f);
}
