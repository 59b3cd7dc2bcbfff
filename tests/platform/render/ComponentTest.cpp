/*
 * Checks the parts that prepare what is drawn, by calculation and without comparing pictures:
 * camera projection, mesh and material copies, shader lookup, textures, particles, camera-facing
 * strips and terrain meshes. Tests that create game objects make a HeadlessRunner first, change
 * public settings, then run frames or call Simulate or PrepareForView before reading back counts,
 * positions and bounds. Frame lengths of 0.1 s turn frame counts into seconds in the particle and
 * trail tests. Geometry is judged by vertex and index layout and by which way the triangles face.
 */
#include "RenderTestSupport.h"

#include <cmath>

#include "platform/base/Log.h"
#include "platform/base/Scalar.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/StripBuilder.h"
#include "platform/render/Terrain.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Time.h"

#include "../ExpectMaths.h"

using namespace RenderTest;
using PlatformTest::ExpectNear;

namespace {

// Whether every triangle of _mesh, whose face looks along Cross(b - a, c - a), looks towards _viewer.
bool AllFace(const Mesh& _mesh, Vec3 _viewer) {
    std::vector<Vec3> p = _mesh.GetVertices();
    std::vector<uint32_t> t = _mesh.GetIndices(0);
    // Three indices make a triangle, and their order decides which way the normal points.
    for (std::size_t i = 0; i < t.size(); i += 3) {
        Vec3 normal = Cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
        // The cross product's length is twice the area. Without this skip, a collapsed triangle
        // would have a dot product of about 0 and count as facing away.
        if (Length(normal) < 1e-6f) continue; // a ribbon that narrows to nothing
        // A triangle seen exactly edge-on fails too.
        if (Dot(normal, _viewer - p[t[i]]) <= 0.0f) return false;
    }
    return true;
}

} // namespace

TEST(CameraProjection, ScreenPointsRoundTripAndFollowTheScreen) {
    HeadlessRunner runner;
    // 800 by 400 gives the aspect of 2 and puts the screen's centre at (400, 200).
    Screen::SetSize(800, 400);
    Camera& camera = AddCamera({1, 2, -3}, {1, 2, 10});
    // Tilted on two axes so that a mix-up of world and camera axes would show in the checks below.
    camera.transform().localRotation = Quat::Euler(10.0f, 30.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera.aspect(), 2.0f);
    // The point straight ahead is the screen's centre, z its distance.
    Vec3 ahead = camera.transform().position() + camera.transform().forward() * 7.0f;
    ExpectNear(camera.WorldToScreenPoint(ahead), {400.0f, 200.0f, 7.0f}, 1e-3f);
    // Right and up on screen are the camera's right and up.
    Vec3 right = camera.WorldToScreenPoint(ahead + camera.transform().right());
    Vec3 up = camera.WorldToScreenPoint(ahead + camera.transform().up());
    EXPECT_GT(right.x, 400.0f);
    // A step along the camera's right must leave the height on screen unchanged, which fails if
    // the projection leans.
    EXPECT_NEAR(right.y, 200.0f, 1e-2f);
    EXPECT_GT(up.y, 200.0f);
    for (Vec3 screen : {Vec3{0, 0, 1}, Vec3{800, 400, 50}, Vec3{123, 321, 4.5f}}) {
        Vec3 world = camera.ScreenToWorldPoint(screen);
        // The allowed error grows with depth, from 0.002 at a distance of 1 to 0.1 at 50, because
        // rounding grows with the size of the coordinates.
        ExpectNear(camera.WorldToScreenPoint(world), screen, 2e-3f * std::max(1.0f, screen.z));
    }
    // The top edge of the screen is half the field of view above the axis.
    Vec3 top = camera.ScreenToWorldPoint({400, 400, 1});
    // Brought into the camera's own frame, the point's height over its depth is the tangent of the
    // angle above the axis. This shows that the field of view is measured vertically.
    Vec3 local = camera.transform().InverseTransformPoint(top);
    EXPECT_NEAR(std::atan2(local.y, local.z) * Rad2Deg, camera.fieldOfView * 0.5f, 1e-3f);
    // A value set by hand overrides the screen's 2:1 until ResetAspect hands the choice back.
    camera.setAspect(1.0f);
    EXPECT_FLOAT_EQ(camera.aspect(), 1.0f);
    camera.ResetAspect();
    EXPECT_FLOAT_EQ(camera.aspect(), 2.0f);
}

TEST(CameraProjection, ProjectionMapsTheClipRangeToMinusOneOne) {
    HeadlessRunner runner;
    Camera& camera = AddCamera({0, 0, 0}, {0, 0, 1});
    camera.nearClipPlane = 0.5f;
    camera.farClipPlane = 200.0f;
    Mat4 p = camera.projectionMatrix();
    // Depth along +z is positive in front of the camera. The limits of -1 and 1 appear only after
    // the division by w.
    Vec4 nearPoint = p * Vec4{0, 0, 0.5f, 1};
    Vec4 farPoint = p * Vec4{0, 0, 200.0f, 1};
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-5f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-5f);
    // Settings that would divide by zero still give finite matrices.
    camera.farClipPlane = camera.nearClipPlane;
    // A field of view of 0 has a tangent of 0, and equal clip planes leave a depth range of 0.
    camera.fieldOfView = 0.0f;
    // The first two entries depend on the depth range, the third on the field of view, so each bad
    // setting is covered.
    for (float v : {camera.projectionMatrix().c2.z, camera.projectionMatrix().c3.z, camera.projectionMatrix().c0.x}) {
        EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(CameraProjection, MainIsTheLowestDepthThatIsEnabled) {
    HeadlessRunner runner;
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& a = AddCamera({0, 0, 0}, {0, 0, 1});
    Camera& b = AddCamera({0, 0, 0}, {0, 0, 1});
    // The lower depth wins over the camera that was created first.
    b.depth = -1.0f;
    EXPECT_EQ(Camera::main(), &b);
    // No frame runs between the changes, so main has to reflect each one at once. A camera counts
    // as out whether it is disabled itself or its object is inactive.
    b.setEnabled(false);
    EXPECT_EQ(Camera::main(), &a);
    a.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST(MeshHolders, OwnCopyIsMadeOnceAndLeavesTheSharedMeshAlone) {
    HeadlessRunner runner;
    auto shared = MeshPrimitives::Cube();
    GameObject& a = AddMesh("A", shared, nullptr, {0, 0, 0});
    GameObject& b = AddMesh("B", shared, nullptr, {0, 0, 0});
    MeshFilter& filter = *a.GetComponent<MeshFilter>();
    // The first call makes the copy and puts it in the filter, which is why sharedMesh returns the
    // copy afterwards and a second call makes no other.
    std::shared_ptr<Mesh> own = filter.mesh();
    EXPECT_NE(own, shared);
    EXPECT_EQ(filter.sharedMesh(), own);
    EXPECT_EQ(filter.mesh(), own);
    // Flattens the copy to the origin, with one entry for each vertex. If the data were still
    // shared, B's mesh would collapse with it.
    own->SetVertices(std::vector<Vec3>(own->vertexCount(), Vec3{0, 0, 0}));
    EXPECT_EQ(b.GetComponent<MeshFilter>()->sharedMesh()->GetVertices(), shared->GetVertices());
    // Guards the check above: two flattened meshes would also compare equal.
    EXPECT_NE(shared->GetVertices()[0], (Vec3{0, 0, 0}));
    // The renderer's box is the mesh's box in the world.
    b.transform().localPosition = {5, 0, 0};
    b.transform().localScale = {2, 2, 2};
    // The cube's half size of 0.5 doubles to 1 under the scale, and the centre follows the
    // position.
    Bounds box = b.GetComponent<MeshRenderer>()->bounds();
    ExpectNear(box.center, {5, 0, 0});
    ExpectNear(box.extents, {1, 1, 1});
    // Without a mesh: a box of no size where the object is.
    a.GetComponent<MeshFilter>()->setSharedMesh(nullptr);
    a.transform().localPosition = {0, 3, 0};
    // The box still follows the object after the mesh is gone, so callers get a valid point
    // instead of stale bounds.
    EXPECT_EQ(a.GetComponent<MeshRenderer>()->bounds(), (Bounds{{0, 3, 0}, {0, 0, 0}}));
}

TEST(Materials, DefaultsComeFromTheShaderAndCopiesAreSeparate) {
    auto finish = std::make_shared<Material>(Shader::Find("Bentfold/Lit"), "Metallic");
    EXPECT_EQ(finish->color(), Color::White());
    // Cull modes are kept as plain floats: 2 reads as Back here, and 0 reads as Off further down.
    EXPECT_EQ(finish->GetFloat("_Cull"), 2.0f);
    EXPECT_EQ(finish->cull(), CullMode::Back);
    EXPECT_TRUE(finish->HasProperty("_BaseColor"));
    EXPECT_TRUE(finish->HasProperty("_EmissionColor"));
    EXPECT_FALSE(finish->HasProperty("_Glow"));
    finish->SetFloat("_Metallic", 1.0f);
    finish->SetFloat("_Glow", 3.0f); // kept, though the shader draws nothing with it
    EXPECT_EQ(finish->GetFloat("_Glow"), 3.0f);

    // The copy has its own id and values but shares the shader object. Painting it must not
    // recolour the source.
    Material paint(*finish);
    EXPECT_NE(paint.id(), finish->id());
    EXPECT_EQ(paint.shader(), finish->shader());
    paint.setColor({0, 1, 0, 1});
    paint.SetFloat(Shader::PropertyToID("_Cull"), 0.0f);
    EXPECT_EQ(paint.cull(), CullMode::Off);
    EXPECT_EQ(finish->color(), Color::White());
    EXPECT_EQ(paint.GetFloat("_Metallic"), 1.0f);

    // Copying properties makes every value read as the source's, unset ones too.
    Material matte(Shader::Find("Bentfold/Lit"));
    // matte never set _Metallic, so the 1 that paint holds has to give way to the shader's default
    // of 0. Copying only the values that were set would leave it at 1.
    paint.CopyPropertiesFromMaterial(matte);
    EXPECT_EQ(paint.GetFloat("_Metallic"), 0.0f);
    EXPECT_EQ(paint.color(), Color::White());
    // The same name has to map to the same number each time, as materials can be addressed by
    // either, and the number leads back to the name.
    EXPECT_EQ(Shader::PropertyToID("_BaseColor"), Shader::PropertyToID("_BaseColor"));
    EXPECT_EQ(Shader::PropertyName(Shader::PropertyToID("_Cull")), "_Cull");
}

TEST(Materials, ShadersAreFoundByName) {
    struct Case {
        const char* name;
        ShadingModel shading;
        bool transparent;
        CullMode cull;
    };
    const Case cases[] = {
        {"Bentfold/Lit", ShadingModel::Lit, false, CullMode::Back},
        {"Bentfold/LitTwoSided", ShadingModel::Lit, false, CullMode::Off},
        {"Bentfold/Emissive", ShadingModel::Lit, false, CullMode::Back},
        {"Bentfold/Unlit", ShadingModel::Unlit, false, CullMode::Back},
        {"Bentfold/VertexColorTransparent", ShadingModel::Unlit, true, CullMode::Off},
        {"Bentfold/Ghost", ShadingModel::Ghost, true, CullMode::Back},
        {"Bentfold/Particle", ShadingModel::Particle, true, CullMode::Off},
    };
    for (const Case& c : cases) {
        std::shared_ptr<const Shader> shader = Shader::Find(c.name);
        ASSERT_NE(shader, nullptr) << c.name;
        EXPECT_EQ(shader->shading(), c.shading) << c.name;
        // There is no separate flag to compare: a shader counts as transparent when its queue
        // reaches QueueTransparent.
        EXPECT_EQ(shader->renderQueue() >= Shader::QueueTransparent, c.transparent) << c.name;
        // A fresh material with nothing set, so this reads the shader's own default.
        EXPECT_EQ(Material(shader).cull(), c.cull) << c.name;
        EXPECT_TRUE(shader->FindProperty(Shader::PropertyToID("_BaseColor"))) << c.name;
    }
    EXPECT_EQ(Material(Shader::Find("Bentfold/Emissive")).GetColor("_EmissionColor"), Color::White());
    // Created after the successful lookups so that the message found is the one for the unknown
    // name.
    LogCapture log;
    EXPECT_EQ(Shader::Find("Standard"), nullptr);
    EXPECT_TRUE(log.Contains("Standard"));
    // A material made without a shader falls back to the lit one, so shader() can be used without
    // a null check here.
    EXPECT_EQ(Material(nullptr).shader()->name(), "Bentfold/Lit");
}

TEST(Textures, PngRoundTripAndBadBytes) {
    Image picture(3, 2, {10, 20, 30, 255});
    // The one odd pixel sits in the last column and row, so flipped rows or swapped axes would
    // move it. Its alpha of 128 shows that partial transparency survives.
    picture.SetPixel(2, 1, {255, 0, 0, 128});
    std::vector<uint8_t> png = picture.EncodePng();
    std::shared_ptr<Texture2D> texture = Texture2D::LoadFromBytes(png, "decal");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->image().GetPixel(2, 1), (Image::Pixel{255, 0, 0, 128}));
    EXPECT_EQ(texture->image().GetPixel(0, 0), (Image::Pixel{10, 20, 30, 255}));
    // Apply has to raise the number even though no pixel changed in between.
    uint64_t version = texture->version();
    texture->Apply();
    EXPECT_GT(texture->version(), version);
    LogCapture log;
    std::vector<uint8_t> junk{1, 2, 3, 4};
    EXPECT_EQ(Texture2D::LoadFromBytes(junk, "junk"), nullptr);
    EXPECT_EQ(Texture2D::LoadFromFile("/nonexistent/preview.png"), nullptr);
    // One error at least for the junk bytes and one for the missing file. Both loads return null
    // instead of throwing.
    EXPECT_GE(log.Count(LogLevel::Error), 2);
    EXPECT_NE(Texture2D::Builtin("particle"), nullptr);
    // The corner of the particle picture is fully transparent, so its square outline does not show
    // there.
    EXPECT_EQ(Texture2D::Builtin("particle")->image().GetPixel(0, 0).a, 0);
    EXPECT_EQ(Texture2D::Builtin("nothing"), nullptr);
}

// One particle system with every base value at 1 and a cone closed to a line, so that a result
// shows the multiplier under test directly. The members depend on their order: the runner comes
// before the object, and the object before AddSystem, which uses it.
class Particles : public testing::Test {
protected:
    HeadlessRunner runner{0.1};
    GameObject& object = GameObject::Create("Smoke");
    ParticleSystem& system = AddSystem();

    ParticleSystem& AddSystem() {
        ParticleSystem& added = object.AddComponent<ParticleSystem>();
        added.rateOverTime = 1.0f;
        added.startLifetime = 1.0f;
        added.startSpeed = 1.0f;
        added.startSize = 1.0f;
        added.coneAngle = 0.0f;
        added.coneRadius = 0.0f;
        return added;
    }
};

TEST_F(Particles, RateIsBaseTimesMultiplierAndFollowsScaledTime) {
    EXPECT_TRUE(system.isPlaying()); // plays on awake
    system.emissionRateMultiplier = 10.0f;
    // Ten frames of 0.1 s at 1 x 10 particles a second give 10. One either way is allowed for
    // emission that falls on the edge of a frame.
    runner.RunFrames(10); // one second
    EXPECT_NEAR(system.particleCount(), 10, 1);
    system.emissionRateMultiplier = 0.0f;
    // 1.1 s outlasts the lifetime of 1 s, even for a particle emitted in the last frame before the
    // rate went to 0.
    runner.RunFrames(11); // all have lived their second
    EXPECT_EQ(system.particleCount(), 0);
    system.emissionRateMultiplier = 10.0f;
    // The rate is back at 10, so the count stays at 0 only because scaled time stands still.
    Time::setTimeScale(0.0f);
    runner.RunFrames(10);
    EXPECT_EQ(system.particleCount(), 0);
    // The scale belongs to Time and not to this system, so it is put back.
    Time::setTimeScale(1.0f);
}

TEST_F(Particles, SpeedAndSizeMultipliersScaleTheBase) {
    // Turning -90 degrees about x takes the forward axis, +z, to +y.
    object.transform().localRotation = Quat::AngleAxis(-90.0f, {1, 0, 0}); // emit upwards
    system.startSpeed = 2.0f;
    system.startSpeedMultiplier = 3.0f;
    system.startSizeMultiplier = 0.15f;
    system.endSize = 1.0f;
    // Stops the regular emission, so the particle from Emit is the only one.
    system.emissionRateMultiplier = 0.0f;
    system.Emit(1);
    ASSERT_EQ(system.particleCount(), 1);
    const Particle& p = system.particles()[0];
    // Base 2 times multiplier 3 gives 6 m/s, and half a second of it gives the 3 m checked below.
    ExpectNear(p.velocity, {0, 6, 0}, 1e-4f);
    EXPECT_FLOAT_EQ(system.CurrentSize(p), 0.15f);
    // Later checks fetch the particle again from the system instead of using p, which was taken
    // before this update.
    system.Simulate(0.5f);
    ExpectNear(system.WorldPosition(system.particles()[0]), {0, 3, 0}, 1e-4f);
    // Halfway through its life the particle is half faded.
    EXPECT_NEAR(system.CurrentColor(system.particles()[0]).a, 0.5f, 1e-5f);
    // The box holds the particle and its size.
    Bounds box = system.bounds();
    ExpectNear(box.center, {0, 3, 0}, 1e-4f);
    // Half of the size 1 x 0.15. With endSize at 1 the size has not changed by mid-life.
    EXPECT_NEAR(box.extents.x, 0.075f, 1e-5f);
}

TEST_F(Particles, ASingleRunEndsAfterItsDurationAndLastParticle) {
    system.looping = false;
    system.duration = 0.5f;
    system.rateOverTime = 20.0f;
    // The system has been playing since it awoke. Stopping and clearing it makes the half second
    // count from Play.
    system.Stop(true);
    system.Play();
    runner.RunFrames(5);
    int emitted = system.particleCount();
    EXPECT_NEAR(emitted, 10, 1);
    // After 0.5 s the 20 x 0.5 = 10 particles are out and emission has ended, yet the system
    // counts as playing while some of them live.
    EXPECT_TRUE(system.isPlaying());
    EXPECT_FALSE(system.isEmitting());
    runner.RunFrames(11);
    EXPECT_EQ(system.particleCount(), 0);
    EXPECT_FALSE(system.isPlaying());
    // A burst needs no playing.
    system.Emit(25);
    EXPECT_EQ(system.particleCount(), 25);
    system.maxParticles = 30;
    // 25 + 25 would be 50, so the burst is cut off at maxParticles.
    system.Emit(25);
    EXPECT_EQ(system.particleCount(), 30);
}

TEST_F(Particles, GravityPullsAndTheSeedRepeatsTheSpread) {
    system.gravityModifier = 1.0f;
    system.startSpeed = 0.0f;
    system.emissionRateMultiplier = 0.0f;
    system.Emit(1);
    system.Simulate(1.0f);
    // The whole second is one step that updates the velocity first and then moves with it: 9.81 x
    // 1 x 1. The exact fall would be half that, 4.905 m.
    EXPECT_NEAR(system.WorldPosition(system.particles()[0]).y, -9.81f, 1e-3f);
    // Clears the system and sets the seed before Play, so each call starts from the same state.
    auto spread = [](ParticleSystem& _s) {
        _s.Stop(true);
        _s.startSpeed = 1.0f;
        _s.coneAngle = 30.0f;
        _s.randomSeed = 7;
        _s.Play();
        _s.Emit(5);
        std::vector<Vec3> v;
        for (const Particle& p : _s.particles()) v.push_back(p.velocity);
        return v;
    };
    std::vector<Vec3> first = spread(system);
    EXPECT_EQ(spread(system), first);
    // Shows that the cone really scatters. Five equal velocities would make the comparison above
    // pass without proving anything.
    EXPECT_NE(first[0], first[1]);
}

TEST(Strips, FaceTheCameraWithColoursAndWidths) {
    Mesh mesh;
    // The widths shrink from 1 to 0, so the last two vertices coincide and one triangle of the
    // final segment has no area, which is the case AllFace skips.
    std::vector<StripPoint> points{
        {{0, 0, 0}, 1.0f, {1, 0, 0, 1}}, {{5, 0, 0}, 0.5f, {0, 1, 0, 1}}, {{10, 0, 0}, 0.0f, {0, 0, 1, 0}}};
    Vec3 eye{5, 10, -2};
    StripBuilder::Build(mesh, points, eye);
    ASSERT_EQ(mesh.vertexCount(), 6);
    // Two vertices a point and two triangles a segment: 3 x 2 = 6 vertices and 2 x 2 x 3 = 12
    // indices.
    EXPECT_EQ(mesh.GetIndices(0).size(), 12u);
    EXPECT_TRUE(AllFace(mesh, eye));
    std::vector<Vec3> p = mesh.GetVertices();
    // Vertices 2i and 2i + 1 are the two edges at point i, so their distance is the width there.
    EXPECT_NEAR(Distance(p[0], p[1]), 1.0f, 1e-5f);
    EXPECT_NEAR(Distance(p[2], p[3]), 0.5f, 1e-5f);
    EXPECT_EQ(mesh.GetColors()[4], (Color{0, 0, 1, 0}));
    // Vertex 5 is the second edge of the last point: the end of the strip in both directions.
    EXPECT_EQ(mesh.GetUVs(0)[5], (Vec2{1, 1}));
    // One point is no ribbon.
    StripBuilder::Build(mesh, std::span(points).first(1), eye);
    // The mesh is reused, so the six vertices of the first build have to be gone.
    EXPECT_EQ(mesh.vertexCount(), 0);
}

TEST(Strips, TrailLaysPointsAsItMovesAndForgetsOldOnes) {
    HeadlessRunner runner{0.1};
    GameObject& object = GameObject::Create("Wheel");
    TrailRenderer& trail = object.AddComponent<TrailRenderer>();
    trail.time = 0.5f;
    trail.minVertexDistance = 0.5f;
    // The object stops at 0, 0.3, 0.6 and 0.9, with one frame at each place.
    for (int i = 0; i < 4; ++i) {
        object.transform().localPosition = {static_cast<float>(i) * 0.3f, 0, 0};
        runner.RunFrame();
    }
    // Laid at 0 and 0.6: 0.3 and 0.9 were too close to the last point.
    ASSERT_EQ(trail.positionCount(), 2);
    EXPECT_FLOAT_EQ(trail.GetPosition(1).x, 0.6f);
    trail.PrepareForView({0, 5, -5});
    // Two laid points and the current position at 0.9 make three points of two vertices each.
    EXPECT_EQ(trail.renderMesh()->vertexCount(), 6); // the object's own position leads
    trail.emitting = false;
    // 0.6 s exceeds the trail's time of 0.5 s, so even the newest point expires.
    runner.RunFrames(6);
    EXPECT_EQ(trail.positionCount(), 0);
}

TEST(Strips, LineInTheObjectsFrameOrTheWorld) {
    HeadlessRunner runner;
    GameObject& object = GameObject::Create("Path");
    object.transform().localPosition = {0, 0, 10};
    LineRenderer& line = object.AddComponent<LineRenderer>();
    line.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    line.PrepareForView({0, 0, -10});
    // In world space the object's z of 10 plays no part. The tolerance leaves room for the line's
    // width, which widens the box.
    ExpectNear(line.bounds().center, {0.5f, 0.5f, 0.0f}, 0.06f);
    line.useWorldSpace = false;
    line.loop = true;
    // The mesh has to be prepared again before the new settings show in it.
    line.PrepareForView({0, 0, -10});
    // Closing the loop repeats the first point at the end: 4 points of two vertices.
    EXPECT_EQ(line.renderMesh()->vertexCount(), 8);
    EXPECT_NEAR(line.bounds().center.z, 10.0f, 1e-4f);
}

TEST(TerrainMeshes, GroundUsesTheCollisionSplitFacingUp) {
    TerrainData data;
    // 3 by 3 samples over 4 m make four cells of 2 m, with only the middle sample raised.
    data.setExtents({4.0f, 2.0f, 4.0f});
    data.SetHeights(3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0});
    std::shared_ptr<Mesh> ground = TerrainMesh::BuildGround(data, 0, 0, 2, 2);
    ASSERT_EQ(ground->vertexCount(), 9);
    std::vector<uint32_t> t = ground->GetIndices(0);
    ASSERT_EQ(t.size(), 24u);
    // Each cell's triangles share the diagonal from sample (x, z) to (x + 1, z + 1).
    for (std::size_t i = 0; i < t.size(); i += 6) {
        // Six indices a cell. Both triangles start at the same corner, and the opposite corner is
        // second in one and third in the other, which gives them the same winding.
        EXPECT_EQ(t[i], t[i + 3]);
        EXPECT_EQ(t[i + 1], t[i + 5]);
        EXPECT_EQ(t[i + 1], t[i] + 4); // one row (3) and one column on
    }
    // The viewer is far above the middle, so passing means that the sloping triangles face up as
    // well.
    EXPECT_TRUE(AllFace(*ground, {2, 100, 2}));
    // Vertices run row by row, so sample (1, 1) is 1 x 3 + 1 = 4.
    ExpectNear(ground->GetVertices()[4], data.Point(1, 1));
    EXPECT_EQ(TerrainMesh::BuildGrass(data, {}, 0, 0, 2, 2), nullptr); // no density, no grass
}

TEST(TerrainMeshes, GrassGrowsWhereTheDensityAsksAndTheSameEachTime) {
    TerrainData data;
    data.setExtents({10.0f, 1.0f, 10.0f});
    data.SetHeights(3, 3, std::vector<float>(9, 0.5f));
    // The samples are listed along x first. The cell at larger x and smaller z has corners 1, 0, 1
    // and 0, hence 0.5, and 25 x 4 x 0.5 = 50 blades.
    data.SetDetailDensity({1, 1, 0, 1, 1, 0, 0, 0, 0});
    GrassLook look;
    look.density = 4.0f;
    std::shared_ptr<Mesh> grass = TerrainMesh::BuildGrass(data, look, 0, 0, 2, 2);
    ASSERT_NE(grass, nullptr);
    // Cells of 25 m² whose corners average densities 1, 0.5, 0.5 and 0.25 at 4 blades a m².
    int blades[2][2] = {};
    std::vector<Vec3> p = grass->GetVertices();
    for (std::size_t i = 0; i < p.size(); i += 6) { // a blade is two triangles, one per face
        // The ground is flat at 0.5 of a height of 1 m, so no blade may start below 0.5.
        EXPECT_GE(p[i].y, 0.5f);
        // A blade is counted in the cell that holds its first vertex. Rows are split by z and
        // columns by x, each at 5 m.
        ++blades[p[i].z < 5.0f ? 0 : 1][p[i].x < 5.0f ? 0 : 1];
    }
    EXPECT_NEAR(blades[0][0], 100, 1);
    EXPECT_NEAR(blades[0][1], 50, 1);
    EXPECT_NEAR(blades[1][0], 50, 1);
    EXPECT_NEAR(blades[1][1], 25, 1);
    // Building again with the same input has to place each blade exactly where it was, so the
    // scatter may not depend on earlier calls.
    EXPECT_EQ(TerrainMesh::BuildGrass(data, look, 0, 0, 2, 2)->GetVertices(), grass->GetVertices());
}

TEST(TerrainMeshes, TerrainRebuildsWhenItsDataChanges) {
    HeadlessRunner runner;
    GameObject& object = GameObject::Create("Map");
    Terrain& terrain = object.AddComponent<Terrain>();
    EXPECT_EQ(Terrain::activeTerrains().size(), 1u);
    // A terrain without data is registered as active but has nothing to draw.
    EXPECT_TRUE(terrain.chunks().empty());
    auto data = std::make_shared<TerrainData>();
    data->SetHeights(40, 3, std::vector<float>(120, 0.0f));
    terrain.terrainData = data;
    ASSERT_EQ(terrain.chunks().size(), 2u); // 39 cells along x: one chunk of 32 and one of 7
    std::shared_ptr<Mesh> first = terrain.chunks()[0].ground;
    // Asking again without a change must return the same mesh and not build a new one.
    EXPECT_EQ(terrain.chunks()[0].ground, first);
    // The data object is the same and the terrain is not told, so it has to notice the change
    // itself. Holding first keeps the old mesh alive, so a new one cannot turn up at the same
    // address.
    data->SetHeights(40, 3, std::vector<float>(120, 1.0f));
    EXPECT_NE(terrain.chunks()[0].ground, first);
    object.SetActive(false);
    EXPECT_TRUE(Terrain::activeTerrains().empty());
}
