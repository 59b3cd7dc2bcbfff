/*
 * Builds a map twice over from the same calls: as a list of JSON root objects for the scene file,
 * and as a list of coloured shapes for the preview. The constructor puts the settings and the
 * atmosphere first; after that, roots stand in the order of the calls. A method fills in an
 * object's components, moves it into the roots and, if it has something to show, hands over the
 * same geometry placed in the world. Preview only reads the shapes gathered so far, so it belongs
 * after the layout calls.
 */
#include "tools/mapgen/generator/MapBuilder.h"

#include <algorithm>

#include "platform/base/Quat.h"

using Platform::Color;
using Platform::Vec3;
using SceneJson::Json;

namespace {

// KvStaticBody and KvRigidBody: take the shape of the object's engine collider.
constexpr int InheritStatic = 7;

// A straight mix, _a at 0 and _b at 1. Alpha is fixed at 1, so blended ground is drawn in the
// opaque pass of Preview.
Color Blend(Color _a, Color _b, float _t) {
    return {_a.r + (_b.r - _a.r) * _t, _a.g + (_b.g - _a.g) * _t, _a.b + (_b.b - _a.b) * _t, 1.0f};
}

// Gives the colour only; Terrain, Decal and Swing add their own fields to the result before
// attaching it.
Json Visual(Color _color) { return {{"type", "ColliderVisual"}, {"m_color", SceneJson::Colour(_color)}}; }

// The body has no shape of its own, so its object needs a collider; the callers here add that
// first.
Json StaticBody() { return {{"type", "KvStaticBody"}, {"m_collision", InheritStatic}}; }

Json MeshCollider(const Shape& _shape, bool _convex) {
    Json collider = {{"type", "MeshCollider"}};
    if (_convex) collider["convex"] = true;
    collider["vertices"] = SceneJson::Points(_shape.vertices);
    collider["indices"] = _shape.indices;
    return collider;
}

} // namespace

MapBuilder::MapBuilder(const Atmosphere& _atmosphere) : m_atmosphere(_atmosphere) {
    // The world's step as the test ground has it: eight substeps of three iterations, what the
    // cars' wheels need to keep their speed on the ground.
    Json settings = SceneJson::Object("Settings");
    // The substep power is an exponent: 2^3 = 8 substeps, each 0.01 / 8 = 0.00125 long.
    SceneJson::AddComponent(settings, {{"type", "KvSceneSettings"},
                                       {"m_simulationStep", 0.01},
                                       {"m_substepPower", 3},
                                       {"m_solverIterations", 3},
                                       {"m_asyncSimulation", true}});
    m_roots.push_back(std::move(settings));

    Json sky = SceneJson::Object("Atmosphere");
    SceneJson::AddComponent(sky, {{"type", "MapAtmosphere"},
                                  {"m_sunDirection", SceneJson::Vector(_atmosphere.sunDirection)},
                                  {"m_sunColor", SceneJson::Colour(_atmosphere.sunColor)},
                                  {"m_sunIntensity", SceneJson::Number(_atmosphere.sunIntensity)},
                                  {"m_skyZenith", SceneJson::Colour(_atmosphere.skyZenith)},
                                  {"m_skyHorizon", SceneJson::Colour(_atmosphere.skyHorizon)},
                                  {"m_ambientSky", SceneJson::Colour(_atmosphere.ambientSky)},
                                  {"m_ambientEquator", SceneJson::Colour(_atmosphere.ambientEquator)},
                                  {"m_ambientGround", SceneJson::Colour(_atmosphere.ambientGround)}});
    m_roots.push_back(std::move(sky));
}

void MapBuilder::Terrain(const HeightField& _field, Color _ground, const std::vector<float>& _grass,
                         Color _grassColor) {
    const float half = 0.5f * _field.size();
    // The collider grows from its low corner, not its centre, hence the shift. A 320 m field with
    // bottom -10 stands at (-160, -10, -160), and with top 30 a stored height of 0.25 comes out at
    // y = -10 + 0.25 * 40 = 0.
    Json terrain = SceneJson::Object("Terrain", {-half, _field.bottom(), -half});
    Json heights = Json::array();
    for (float h : _field.Normalised()) heights.push_back(SceneJson::Number(h));
    SceneJson::AddComponent(
        terrain, {{"type", "TerrainCollider"},
                  {"resolution", _field.resolution()},
                  {"heights", std::move(heights)},
                  {"size", SceneJson::Vector({_field.size(), _field.top() - _field.bottom(), _field.size()})}});
    SceneJson::AddComponent(terrain, StaticBody());
    Json visual = Visual(_ground);
    visual["m_smoothness"] = 0.05;
    // An empty list means no grass at all. Otherwise it must hold one density for each height
    // sample, in the same row order, because the picture below indexes it by i + j * n.
    if (!_grass.empty()) {
        Json grass = Json::array();
        for (float g : _grass) grass.push_back(SceneJson::Number(g, 0.01f));
        visual["m_grass"] = std::move(grass);
        visual["m_grassColor"] = SceneJson::Colour(_grassColor);
    }
    SceneJson::AddComponent(terrain, std::move(visual));
    m_roots.push_back(std::move(terrain));

    // In the picture the grass tints the ground it grows on.
    const int n = _field.resolution();
    Shape ground;
    // A picture shape has a single colour, so each cell becomes a shape of its own: 129 samples a
    // side make 128 * 128 = 16384 of them.
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const auto density = [&](int _i, int _j) {
                return _grass.empty() ? 0.0f : _grass[static_cast<std::size_t>(_i + _j * n)];
            };
            const float g = (density(i, j) + density(i + 1, j) + density(i, j + 1) + density(i + 1, j + 1)) * 0.25f;
            Shape cell;
            const int a = cell.Vertex(_field.Point(i, j)), b = cell.Vertex(_field.Point(i + 1, j));
            const int c = cell.Vertex(_field.Point(i + 1, j + 1)), d = cell.Vertex(_field.Point(i, j + 1));
            // Cut from a to c, the same diagonal that HeightField::Sample uses, so the picture
            // shows the surface that objects are set down on.
            cell.Triangle(a, b, c, {0.0f, 1.0f, 0.0f});
            cell.Triangle(a, c, d, {0.0f, 1.0f, 0.0f});
            // The tint stops at 0.9, so some ground colour shows through full grass; a mean
            // density of 0.5 mixes in 0.45.
            Show(std::move(cell), Blend(_ground, _grassColor, std::min(g * 0.9f, 0.9f)));
        }
}

void MapBuilder::StaticBox(const std::string& _name, Vec3 _center, Vec3 _size, float _yaw, Color _color) {
    Json box = SceneJson::Object(_name, _center, {0.0f, _yaw, 0.0f});
    SceneJson::AddComponent(box, {{"type", "BoxCollider"}, {"size", SceneJson::Vector(_size)}});
    SceneJson::AddComponent(box, StaticBody());
    SceneJson::AddComponent(box, Visual(_color));
    m_roots.push_back(std::move(box));
    Show(Shape::Box(_size).Placed(_center, Platform::Quat::Euler(0.0f, _yaw, 0.0f)), _color);
}

void MapBuilder::StaticMesh(const std::string& _name, Vec3 _position, float _yaw, const Shape& _shape, Color _color,
                            bool _convex) {
    Json object = SceneJson::Object(_name, _position, {0.0f, _yaw, 0.0f});
    SceneJson::AddComponent(object, MeshCollider(_shape, _convex));
    SceneJson::AddComponent(object, StaticBody());
    SceneJson::AddComponent(object, Visual(_color));
    m_roots.push_back(std::move(object));
    // The scene stores the shape in the object's own frame and lets the object carry position and
    // yaw. The picture has no objects, so its copy is moved into the world here.
    Show(_shape.Placed(_position, Platform::Quat::Euler(0.0f, _yaw, 0.0f)), _color);
}

// Has neither collider nor body, so nothing can hit it. The object is given no position, so the
// shape must already be in world coordinates, with any lift above the ground included.
void MapBuilder::Decal(const std::string& _name, const Shape& _shape, Color _color) {
    Json object = SceneJson::Object(_name);
    Json visual = Visual(_color);
    // The mesh goes into the visual itself, since there is no collider to take it from.
    visual["m_vertices"] = SceneJson::Points(_shape.vertices);
    visual["m_indices"] = _shape.indices;
    SceneJson::AddComponent(object, std::move(visual));
    m_roots.push_back(std::move(object));
    Show(_shape, _color);
}

void MapBuilder::Water(const std::string& _name, Vec3 _center, Vec3 _size, float _drag, Color _color) {
    Json water = SceneJson::Object(_name, _center);
    // No static body is added, unlike for the boxes: this collider only marks out a volume that
    // things can enter.
    SceneJson::AddComponent(water, {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", SceneJson::Vector(_size)}});
    SceneJson::AddComponent(water, {{"type", "WaterVolume"}, {"m_drag", SceneJson::Number(_drag)}});
    SceneJson::AddComponent(water, Visual(_color));
    m_roots.push_back(std::move(water));
    // Only the surface shows in the picture.
    Shape surface = Shape::Patch(-0.5f * _size.x, -0.5f * _size.z, 0.5f * _size.x, 0.5f * _size.z);
    // The patch lies at y = 0, so half the height lifts it to the top face: a pond 2.5 m deep
    // centred at y = -1.65 shows its surface at -0.4.
    Show(surface.Placed(_center + Vec3{0.0f, 0.5f * _size.y, 0.0f}, Platform::Quat::Identity()), _color);
}

// _surface and the two axis node numbers must come from the truss that _truss names, with the
// pivot at the truss's origin, because the object stands at _pivot and the picture moves the
// surface by the same amount.
void MapBuilder::Swing(const std::string& _name, Vec3 _pivot, const std::string& _truss, const Shape& _surface,
                       int _axisNodeA, int _axisNodeB, Color _color) {
    Json swing = SceneJson::Object(_name, _pivot);
    // The look goes first: the soft body skins the mesh it finds on its object.
    Json visual = Visual(_color);
    visual["m_truss"] = _truss;
    SceneJson::AddComponent(swing, std::move(visual));
    SceneJson::AddComponent(swing, {{"type", "KvSoftBody"},
                                    {"m_truss", _truss},
                                    {"m_collision", true},
                                    {"m_margin", 0.02},
                                    {"m_skinning", true},
                                    {"m_deactivation", false}});
    // The constraint finds its nodes by set name, so the truss must have an "Axis" set;
    // Lattice::Block makes one when it is given extra nodes.
    SceneJson::AddComponent(swing, {{"type", "KvConstraint"}, {"m_snaps", Json::array({{{"node", "Axis"}}})}});
    // Both "." references mean this same object, which carries the soft body and the constraint
    // added above.
    SceneJson::AddComponent(swing, {{"type", "PropSwing"},
                                    {"m_body", "."},
                                    {"m_hinge", "."},
                                    {"m_axisNodeA", _axisNodeA},
                                    {"m_axisNodeB", _axisNodeB},
                                    {"m_amplitude", 50},
                                    {"m_rampTime", 3}});
    m_roots.push_back(std::move(swing));
    Show(_surface.Placed(_pivot, Platform::Quat::Identity()), _color);
}

// Goes into the scene only; the picture gets nothing for it.
void MapBuilder::SpawnPoint(Vec3 _position, float _yaw) {
    m_roots.push_back(SceneJson::Object("SpawnPoint", _position, {0.0f, _yaw, 0.0f}));
}

Platform::Image MapBuilder::Preview(Vec3 _eye, Vec3 _target, float _fieldOfView) const {
    Raster::Look look;
    // Sun direction and sky colours are those written to the scene, so the preview is lit from the
    // same side. The ambient colours and the sun's colour and intensity play no part here.
    look.sunDirection = m_atmosphere.sunDirection;
    look.sky = m_atmosphere.skyZenith;
    look.horizon = m_atmosphere.skyHorizon;
    look.haze = 900.0f;
    Raster raster(640, 360, look);
    raster.LookAt(_eye, _target, _fieldOfView);
    // Opaque things first, so water blends over what lies under it.
    for (const auto& [shape, color] : m_picture)
        if (color.a >= 1.0f) shape.Draw(raster, color);
    // See-through shapes are drawn in the order they were added, not sorted by distance, so where
    // two overlap the later one blends over the earlier.
    for (const auto& [shape, color] : m_picture)
        if (color.a < 1.0f) shape.Draw(raster, color);
    return raster.Picture();
}
