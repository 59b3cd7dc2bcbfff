#include "tools/mapgen/generator/PropTemplates.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/render/Image.h"
#include "runtime/assets/KvTrussText.h"
#include "tools/mapgen/generator/Lattice.h"
#include "tools/raster/Raster.h"
#include "tools/mapgen/generator/SceneJson.h"

using Platform::Color;
using Platform::Vec3;
using SceneJson::Json;

namespace PropTemplates {

namespace {

// KvRigidBody: the engine collider's shape. Props are Heavy: the engine's
// rigid physics moves them (so they rest on the map's colliders and float in
// its water) and the soft bodies that hit them hand them the reactions.
constexpr int InheritRigid = 6;
constexpr int Heavy = 1;

// What a prop shows in its icon: shapes in the prop's frame with their colours.
using Picture = std::vector<std::pair<Shape, Color>>;

struct Made {
    Json root;
    Picture picture;
};

Json Visual(Color _color) { return {{"type", "ColliderVisual"}, {"m_color", SceneJson::Colour(_color)}}; }

Json RigidBody() { return {{"type", "KvRigidBody"}, {"m_collision", InheritRigid}, {"m_interaction", Heavy}}; }

Json EngineBody(float _mass) { return {{"type", "RigidBody"}, {"mass", SceneJson::Number(_mass)}}; }

// A rigid body of one convex mesh.
Made ConvexProp(const std::string& _name, const Shape& _shape, float _mass, Color _color) {
    Json root = SceneJson::Object(_name);
    SceneJson::AddComponent(root, EngineBody(_mass));
    SceneJson::AddComponent(root, {{"type", "MeshCollider"},
                                   {"convex", true},
                                   {"vertices", SceneJson::Points(_shape.vertices)},
                                   {"indices", _shape.indices}});
    SceneJson::AddComponent(root, RigidBody());
    SceneJson::AddComponent(root, Visual(_color));
    return {std::move(root), {{_shape, _color}}};
}

// A rigid box of _size standing on its object's origin.
Json Crate(const std::string& _name, Vec3 _position, Vec3 _size, float _mass, Color _color) {
    Json crate = SceneJson::Object(_name, _position);
    SceneJson::AddComponent(crate, EngineBody(_mass));
    SceneJson::AddComponent(crate, {{"type", "BoxCollider"},
                                    {"size", SceneJson::Vector(_size)},
                                    {"center", SceneJson::Vector({0.0f, 0.5f * _size.y, 0.0f})}});
    SceneJson::AddComponent(crate, RigidBody());
    SceneJson::AddComponent(crate, Visual(_color));
    return crate;
}

const Color Wood{0.62f, 0.43f, 0.24f, 1.0f};
const Color DarkWood{0.5f, 0.34f, 0.19f, 1.0f};

Made MakeRamp() {
    // A steel kicker, 3 m wide, rising 0.8 m over 3.2 m with a 0.6 m top, centred on its origin.
    const Shape ramp = Shape::Ramp(3.0f, 3.2f, 0.8f, 0.6f).Placed({0.0f, 0.0f, -1.9f}, Platform::Quat::Identity());
    return ConvexProp("Ramp", ramp, 350.0f, {0.95f, 0.72f, 0.12f, 1.0f});
}

Made MakeCrate() {
    Made made{Crate("Crate", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 30.0f, Wood), {}};
    made.picture.emplace_back(Shape::Box({1.0f, 1.0f, 1.0f}, {0.0f, 0.5f, 0.0f}), Wood);
    return made;
}

Made MakeBarrel() {
    return ConvexProp("Barrel", Shape::Prism(0.3f, 0.3f, 0.9f, 14), 45.0f, {0.78f, 0.16f, 0.1f, 1.0f});
}

Made MakeCone() { return ConvexProp("Cone", Shape::Prism(0.2f, 0.03f, 0.7f, 12), 3.0f, {1.0f, 0.45f, 0.05f, 1.0f}); }

Made MakeBoxWall() {
    // Four crates of 0.8 m across, three high, each free to fly.
    Made made{SceneJson::Object("BoxWall"), {}};
    constexpr float Side = 0.8f, Gap = 0.01f;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            const Vec3 at{(static_cast<float>(column) - 1.5f) * (Side + Gap), static_cast<float>(row) * (Side + Gap),
                          0.0f};
            const Color color = (row + column) % 2 == 0 ? Wood : DarkWood;
            SceneJson::AddChild(
                made.root, Crate("Box" + std::to_string(row * 4 + column + 1), at, {Side, Side, Side}, 18.0f, color));
            made.picture.emplace_back(Shape::Box({Side, Side, Side}, at + Vec3{0.0f, 0.5f * Side, 0.0f}), color);
        }
    return made;
}

// A straw bale that squashes and keeps its dents.
Lattice HayBaleTruss() {
    const int cells[3] = {3, 2, 2};
    CarDescription::Spring spring;
    spring.stiffness = 40000.0f;
    spring.damping = 150.0f;
    spring.elastic = 0.04f;
    spring.stretching = 0.3f;
    return Lattice::Block("HayBale", {1.4f, 0.8f, 0.9f}, {0.0f, 0.0f, 0.0f}, cells, 45.0f, spring);
}

Made MakeHayBale(const std::string& _truss, const Lattice& _lattice) {
    const Color straw{0.86f, 0.72f, 0.36f, 1.0f};
    Json root = SceneJson::Object("HayBale");
    Json visual = Visual(straw);
    visual["m_truss"] = _truss;
    SceneJson::AddComponent(root, std::move(visual));
    SceneJson::AddComponent(
        root,
        {{"type", "KvSoftBody"}, {"m_truss", _truss}, {"m_collision", true}, {"m_margin", 0.01}, {"m_skinning", true}});
    return {std::move(root), {{_lattice.surface, straw}}};
}

// The prop seen from above and in front, filling a 128-pixel square on a clear background.
Platform::Image Icon(const Picture& _picture) {
    Vec3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
    for (const auto& [shape, color] : _picture)
        for (Vec3 p : shape.vertices) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    Raster::Look look;
    look.clear = true;
    look.sunDirection = {-0.5f, -1.0f, 0.35f};
    Raster raster(128, 128, look);
    raster.Frame(low, high, {-0.8f, 0.65f, -1.0f}, 30.0f);
    for (const auto& [shape, color] : _picture) shape.Draw(raster, color);
    return raster.Picture();
}

} // namespace

const std::vector<Prop>& All() {
    static const std::vector<Prop> props = {
        {"ramp", "prop.ramp", "Ramp", 10.0f, 0.1f},
        {"crate", "prop.crate", "Crate", 8.0f, 0.1f},
        {"barrel", "prop.barrel", "Barrel", 8.0f, 0.1f},
        {"cone", "prop.cone", "Cone", 6.0f, 0.05f},
        {"box_wall", "prop.box_wall", "BoxWall", 10.0f, 0.1f},
        {"hay_bale", "prop.hay_bale", "HayBale", 8.0f, 0.1f},
    };
    return props;
}

void AddFiles(std::vector<GeneratedFile>& _files) {
    const std::string hayTruss = "Props/HayBale/Truss";
    const Lattice hay = HayBaleTruss();
    _files.push_back({"resources/" + hayTruss + ".json", KvTrussText::Write(*hay.truss)});
    const std::pair<std::string, Made> made[] = {{"Ramp", MakeRamp()},       {"Crate", MakeCrate()},
                                                 {"Barrel", MakeBarrel()},   {"Cone", MakeCone()},
                                                 {"BoxWall", MakeBoxWall()}, {"HayBale", MakeHayBale(hayTruss, hay)}};
    for (const auto& [file, prop] : made) {
        _files.push_back({"templates/Props/" + file + ".json", SceneJson::Pretty(prop.root)});
        _files.push_back({"resources/Props/" + file + "/Icon.png", GeneratedFile::Bytes(Icon(prop.picture).EncodePng())});
    }
}

} // namespace PropTemplates
