/*
 * Gathers the live scene into a self-contained description of one frame. Global settings and the
 * sun are resolved first, because each camera's view then uses them to pick shadow casters. For
 * every camera, in depth order, a builder filters renderers, terrains and lights by layer or
 * frustum, sorts the results and hands back a view. Debug lines become one mesh shared by the
 * views and are then cleared.
 */
#include "platform/render/FrameBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/DebugDraw.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/MeshArrays.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"
#include "platform/render/Terrain.h"
#include "platform/render/Volume.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Platform {

namespace {

// The six planes of a view-projection matrix (Gribb and Hartmann), inside >= 0.
struct Frustum {
    std::array<Vec4, 6> planes;

    // A clip-space point is inside when -w <= x <= w, and likewise for y and z, so each plane is
    // the w row plus or minus another row. The planes aren't normalised, which is fine for a sign
    // test but not for measuring distances.
    explicit Frustum(const Mat4& _m) {
        Vec4 r0{_m.c0.x, _m.c1.x, _m.c2.x, _m.c3.x};
        Vec4 r1{_m.c0.y, _m.c1.y, _m.c2.y, _m.c3.y};
        Vec4 r2{_m.c0.z, _m.c1.z, _m.c2.z, _m.c3.z};
        Vec4 r3{_m.c0.w, _m.c1.w, _m.c2.w, _m.c3.w};
        planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    }

    // Compares the box centre with each plane, allowing for how far the box reaches along the
    // plane's normal. With plane (1, 0, 0, 5) and centre x = -7 the value is -2: an extent of 1 is
    // rejected, an extent of 3 is kept. A box near a corner can pass although it is outside, which
    // costs a draw but loses nothing visible.
    bool Sees(const Bounds& _box) const {
        for (const Vec4& p : planes) {
            float reach =
                std::fabs(p.x) * _box.extents.x + std::fabs(p.y) * _box.extents.y + std::fabs(p.z) * _box.extents.z;
            if (p.x * _box.center.x + p.y * _box.center.y + p.z * _box.center.z + p.w < -reach) return false;
        }
        return true;
    }
};

bool OnLayer(const Camera& _camera, const GameObject& _object) {
    // The layer must be within 0..31 for the shift to be defined. Layer 3 with mask 8 gives 1, so
    // the object is drawn.
    return (_camera.cullingMask >> static_cast<uint32_t>(_object.layer())) & 1u;
}

// Distance from _point to the nearest point of _box (0 inside).
float DistanceToBox(Vec3 _point, const Bounds& _box) {
    Vec3 lo = _box.min(), hi = _box.max();
    // Clamping each coordinate gives the nearest point: from x = 5 to a box spanning -1..1 the
    // distance is 4.
    Vec3 nearest{std::clamp(_point.x, lo.x, hi.x), std::clamp(_point.y, lo.y, hi.y), std::clamp(_point.z, lo.z, hi.z)};
    return Distance(_point, nearest);
}

// The light chosen in the settings wins only if it is directional and among the live lights.
// Otherwise the strongest directional light is used, the earlier one on a tie, and null means the
// frame has no sun.
const Light* FindSun() {
    const std::vector<Light*>& lights = Light::all();
    if (Light* chosen = RenderSettings::sun.get(); chosen && chosen->type == LightType::Directional) {
        if (std::find(lights.begin(), lights.end(), chosen) != lights.end()) return chosen;
    }
    const Light* sun = nullptr;
    for (const Light* light : lights) {
        if (light->type == LightType::Directional && (!sun || light->intensity > sun->intensity)) sun = light;
    }
    return sun;
}

std::shared_ptr<Mesh> DebugLineMesh() {
    const std::vector<DebugDraw::Line>& lines = DebugDraw::lines();
    if (lines.empty()) return nullptr;
    // One mesh is kept for the whole run and refilled whenever there are lines, so debug drawing
    // doesn't create a new mesh each frame.
    static const std::shared_ptr<Mesh> mesh = [] {
        auto made = std::make_shared<Mesh>("DebugLines");
        made->MarkDynamic();
        return made;
    }();
    MeshArrays arrays;
    arrays.topology = MeshTopology::Lines;
    for (const DebugDraw::Line& line : lines) {
        // The indices are taken before the two points are appended, so they name the points about
        // to be added: the third line gets 4 and 5.
        arrays.indices.push_back(static_cast<uint32_t>(arrays.positions.size()));
        arrays.indices.push_back(static_cast<uint32_t>(arrays.positions.size() + 1));
        arrays.positions.insert(arrays.positions.end(), {line.start, line.end});
        arrays.colors.insert(arrays.colors.end(), {line.color, line.color});
    }
    arrays.WriteTo(*mesh);
    return mesh;
}

std::shared_ptr<Material> DebugLineMaterial() {
    static const std::shared_ptr<Material> material =
        std::make_shared<Material>(Shader::Find("Bentfold/VertexColorTransparent"), "DebugLines");
    return material;
}

// Builds the view of one camera and is good for a single Build call, which moves the result out.
// It keeps references to the frame and camera, so both must outlive it, and the frame's sun and
// shadow distance must already be set.
class ViewBuilder {
public:
    ViewBuilder(const RenderFrame& _frame, const Camera& _camera) : m_frame(_frame), m_camera(_camera) {
        m_view.camera = &_camera;
        m_view.position = _camera.transform().position();
        m_view.view = _camera.worldToCameraMatrix();
        m_view.projection = _camera.projectionMatrix();
        m_view.nearClip = _camera.nearClipPlane;
        m_view.farClip = _camera.farClipPlane;
        m_view.fieldOfView = _camera.fieldOfView;
        m_view.aspect = _camera.aspect();
        m_view.clearFlags = _camera.clearFlags;
        m_view.backgroundColor = _camera.backgroundColor;
        // The product applies the view first and the projection second, so the planes come out in
        // world space and can be tested against world boxes directly.
        m_frustum = Frustum(m_view.projection * m_view.view);
    }

    ViewItem Build(const std::shared_ptr<Mesh>& _debugLines) {
        for (const Renderer* renderer : Renderer::all()) {
            if (!OnLayer(m_camera, renderer->gameObject())) continue;
            // Particle systems are in the renderer list too, but they become batches of quads
            // instead of mesh items, so they are split off here.
            if (const auto* particles = dynamic_cast<const ParticleSystem*>(renderer)) {
                AddParticles(*particles);
            } else {
                AddRenderer(*renderer);
            }
        }
        for (Terrain* terrain : Terrain::activeTerrains()) {
            if (OnLayer(m_camera, terrain->gameObject())) AddTerrain(*terrain);
        }
        // The lines skip Add, since they have no bounds to cull by and must not enter the shadow
        // list.
        if (_debugLines) {
            DrawItem item;
            item.mesh = _debugLines;
            item.material = DebugLineMaterial();
            item.castShadows = false;
            m_view.transparent.push_back(std::move(item));
        }
        AddLights();
        // Opaque items go near to far so that the depth test can reject hidden pixels early;
        // transparent ones go far to near because blending depends on what is already behind them.
        // The submeshes of one renderer share a distance, and the stable sort keeps them in slot
        // order.
        auto nearFirst = [](const auto& _a, const auto& _b) { return _a.distance < _b.distance; };
        auto farFirst = [](const auto& _a, const auto& _b) { return _a.distance > _b.distance; };
        std::stable_sort(m_view.opaque.begin(), m_view.opaque.end(), nearFirst);
        std::stable_sort(m_view.transparent.begin(), m_view.transparent.end(), farFirst);
        std::stable_sort(m_view.particles.begin(), m_view.particles.end(), farFirst);
        return std::move(m_view);
    }

private:
    // Measured to the nearest point of the box, not its centre, so a large object whose edge is
    // within range still casts.
    bool CastsShadow(const Bounds& _box) const {
        return m_frame.sun && m_frame.sun->shadows && m_frame.shadowDistance > 0.0f &&
               DistanceToBox(m_view.position, _box) < m_frame.shadowDistance;
    }

    // Files an item by its material's queue, so the material must not be null. Shadow casters are
    // recorded before the visibility test, because an object out of view can still throw a shadow
    // into it. That list takes a copy, as the item itself may be moved into a draw list
    // afterwards.
    void Add(DrawItem _item, const Bounds& _box, bool _visible) {
        _item.distance = Distance(m_view.position, _box.center);
        bool opaque = _item.material->renderQueue() < Shader::QueueTransparent;
        if (opaque && _item.castShadows && CastsShadow(_box)) m_view.shadowCasters.push_back(_item);
        if (!_visible) return;
        (opaque ? m_view.opaque : m_view.transparent).push_back(std::move(_item));
    }

    void AddRenderer(const Renderer& _renderer) {
        std::shared_ptr<Mesh> mesh = _renderer.renderMesh();
        if (!mesh || mesh->vertexCount() == 0) return;
        Mat4 matrix = _renderer.renderMatrix();
        Bounds box = TransformBounds(matrix, mesh->bounds());
        bool visible = m_frustum.Sees(box);
        // Materials pair with submeshes by index and the shorter list decides: 3 submeshes with 2
        // materials give at most 2 items.
        int slots = std::min(mesh->subMeshCount(), static_cast<int>(_renderer.sharedMaterials.size()));
        for (int i = 0; i < slots; ++i) {
            const std::shared_ptr<Material>& material = _renderer.sharedMaterials[i];
            if (!material || mesh->GetSubMesh(i).indexCount == 0) continue;
            DrawItem item;
            item.renderer = &_renderer;
            item.mesh = mesh;
            item.subMesh = i;
            item.material = material;
            item.localToWorld = matrix;
            item.castShadows = _renderer.shadowCastingMode == ShadowCastingMode::On;
            item.receiveShadows = _renderer.receiveShadows;
            Add(std::move(item), box, visible);
        }
    }

    void AddParticles(const ParticleSystem& _system) {
        ParticleBatch batch;
        batch.system = &_system;
        batch.material = _system.sharedMaterial();
        batch.emissionRateMultiplier = _system.emissionRateMultiplier;
        batch.startSpeedMultiplier = _system.startSpeedMultiplier;
        batch.startSizeMultiplier = _system.startSizeMultiplier;
        Bounds box = _system.bounds();
        batch.distance = Distance(m_view.position, box.center);
        // Only a system with live particles is culled; an empty one still yields a batch, with its
        // system pointer and multipliers but no quads.
        if (_system.particleCount() > 0 && !m_frustum.Sees(box)) return;
        for (const Particle& particle : _system.particles()) {
            batch.quads.push_back({_system.WorldPosition(particle), _system.CurrentSize(particle), particle.rotation,
                                   _system.CurrentColor(particle)});
        }
        Vec3 eye = m_view.position;
        // Quads blend over each other, so they go far to near within the batch. Squared distances
        // give the same order without a square root.
        std::stable_sort(batch.quads.begin(), batch.quads.end(), [&](const ParticleQuad& _a, const ParticleQuad& _b) {
            return LengthSquared(_a.position - eye) > LengthSquared(_b.position - eye);
        });
        m_view.particles.push_back(std::move(batch));
    }

    void AddTerrain(Terrain& _terrain) {
        Vec3 origin = _terrain.transform().position();
        // Only the terrain's position counts here; its rotation and scale are ignored. That is why
        // adding the origin is enough to bring the chunk bounds into world space below.
        Mat4 matrix = Mat4::TRS(origin, Quat::Identity(), {1.0f, 1.0f, 1.0f});
        std::shared_ptr<Material> ground = _terrain.groundMaterial();
        for (const TerrainMesh::Chunk& chunk : _terrain.chunks()) {
            Bounds box{chunk.bounds.center + origin, chunk.bounds.extents};
            bool visible = m_frustum.Sees(box);
            DrawItem item;
            item.mesh = chunk.ground;
            item.material = ground;
            item.localToWorld = matrix;
            item.castShadows = _terrain.shadowCastingMode == ShadowCastingMode::On;
            // Passed as a copy, because the same item is changed and reused for the grass.
            Add(item, box, visible);
            // Grass casts no shadow, so unlike the ground it has no reason to be added when the
            // chunk is out of view.
            if (chunk.grass && visible && DistanceToBox(m_view.position, box) < _terrain.detailObjectDistance) {
                item.mesh = chunk.grass;
                item.material = Terrain::grassMaterial();
                item.castShadows = false;
                Add(std::move(item), box, true);
            }
        }
    }

    // Picks the local lights that can matter to this view and keeps the nearest. The sun travels
    // in the frame instead, so directional lights are left out.
    void AddLights() {
        struct Candidate {
            const Light* light;
            float distance;
        };
        std::vector<Candidate> candidates;
        for (const Light* light : Light::all()) {
            if (light->type == LightType::Directional || light->range <= 0.0f) continue;
            Vec3 position = light->transform().position();
            // A cube around the full range stands in for the light's reach, for spot lights as
            // well, whatever their direction.
            Bounds reach{position, {light->range, light->range, light->range}};
            if (!m_frustum.Sees(reach)) continue;
            // Ranked by distance to the edge of the light's reach: 12 metres away with range 5
            // counts as 7, and a light whose range covers the camera counts as 0.
            candidates.push_back({light, std::max(Distance(m_view.position, position) - light->range, 0.0f)});
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& _a, const Candidate& _b) { return _a.distance < _b.distance; });
        // Cutting after the sort drops the farthest lights, not the last enabled.
        if (candidates.size() > RenderFrame::MaxLocalLights) candidates.resize(RenderFrame::MaxLocalLights);
        for (const Candidate& candidate : candidates) {
            const Light& light = *candidate.light;
            m_view.lights.push_back({light.type, light.transform().position(), light.transform().forward(),
                                     light.color * light.intensity, light.range, light.spotAngle});
        }
    }

    const RenderFrame& m_frame;
    const Camera& m_camera;
    ViewItem m_view;
    // Frustum has no default constructor, so the identity fills in until the constructor body has
    // the real matrices.
    Frustum m_frustum{Mat4::Identity()};
};

} // namespace

RenderFrame FrameBuilder::Build() {
    RenderFrame frame;
    frame.width = Screen::width();
    frame.height = Screen::height();

    static const RenderPipelineAsset fallback;
    // The local shared pointer keeps the asset alive while the reference below reads from it;
    // without an asset, a default one supplies the values.
    std::shared_ptr<RenderPipelineAsset> pipeline = GraphicsSettings::currentRenderPipeline();
    const RenderPipelineAsset& settings = pipeline ? *pipeline : fallback;
    // Not-a-number would pass through the clamp, so it becomes 1 first; a scale of 3 is held to 2.
    frame.renderScale = std::isnan(settings.renderScale) ? 1.0f : std::clamp(settings.renderScale, 0.1f, 2.0f);
    frame.hdr = settings.supportsHDR;
    frame.shadowDistance = std::max(settings.shadowDistance, 0.0f);
    frame.shadowResolution = std::clamp(settings.shadowResolution, 256, 4096);
    if (const Bloom* bloom = Volume::ActiveBloom(); bloom && bloom->intensity > 0.0f) frame.bloom = *bloom;

    frame.skyZenith = RenderSettings::skyZenithColor;
    frame.skyHorizon = RenderSettings::skyHorizonColor;
    frame.skyGround = RenderSettings::skyGroundColor;
    frame.ambientSky = RenderSettings::ambientSkyColor;
    frame.ambientEquator = RenderSettings::ambientEquatorColor;
    frame.ambientGround = RenderSettings::ambientGroundColor;
    frame.sunSize = RenderSettings::sunSize;
    if (const Light* sun = FindSun()) {
        // Colour and intensity are multiplied here, so users of the frame need no separate
        // intensity.
        frame.sun = SunLight{sun->transform().forward(), sun->color * sun->intensity,
                             sun->shadows != LightShadows::None, std::clamp(sun->shadowStrength, 0.0f, 1.0f)};
    }

    // Sorts a copy, since the live list must stay in order of enabling; the stable sort keeps that
    // order among equal depths.
    std::vector<const Camera*> cameras(Camera::allCameras().begin(), Camera::allCameras().end());
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* _a, const Camera* _b) { return _a->depth < _b->depth; });
    if (!cameras.empty()) {
        // Renderers are prepared once per frame, for the eye of the camera that draws first, and
        // before any view collects their meshes. Later cameras get the same preparation.
        Vec3 eye = cameras.front()->transform().position();
        for (Renderer* renderer : Renderer::all()) renderer->PrepareForView(eye);
    }
    std::shared_ptr<Mesh> debugLines = DebugLineMesh();
    for (const Camera* camera : cameras) frame.views.push_back(ViewBuilder(frame, *camera).Build(debugLines));
    // Cleared only after the lines have been copied into the mesh, and even when there is no
    // camera, so they can't pile up from frame to frame.
    DebugDraw::Clear();
    return frame;
}

} // namespace Platform
