#include "tools/mapgen/generator/Maps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/assets/KvTrussText.h"
#include "tools/mapgen/generator/HeightField.h"
#include "tools/mapgen/generator/Lattice.h"
#include "tools/mapgen/generator/MapBuilder.h"
#include "tools/mapgen/generator/Noise.h"

using Noise::SmoothStep;
using Platform::Color;
using Platform::Vec3;

namespace Maps {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// One palette for all maps, so they read as one game.
const Color Asphalt{0.25f, 0.26f, 0.28f, 1.0f};
const Color Concrete{0.5f, 0.5f, 0.49f, 1.0f};
const Color Paint{0.93f, 0.93f, 0.9f, 1.0f};
const Color Kerb{0.78f, 0.2f, 0.16f, 1.0f};
const Color Steel{0.35f, 0.38f, 0.42f, 1.0f};
const Color Safety{0.95f, 0.72f, 0.12f, 1.0f};
const Color Grass{0.33f, 0.5f, 0.2f, 1.0f};
const Color Earth{0.42f, 0.45f, 0.27f, 1.0f};
const Color Water{0.16f, 0.42f, 0.58f, 0.62f};
const Color Log{0.45f, 0.3f, 0.17f, 1.0f};

// Road paint sits this far above the ground it lies on.
constexpr float PaintLift = 0.04f;

// Grass where the ground is gentle and no road or pit is, from a mask of (x, z).
template <class Mask> std::vector<float> GrassOn(const HeightField& _field, Mask _mask) {
    std::vector<float> grass;
    const int n = _field.resolution();
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int i0 = std::max(i - 1, 0), i1 = std::min(i + 1, n - 1);
            const int j0 = std::max(j - 1, 0), j1 = std::min(j + 1, n - 1);
            const float dx = (_field.Height(i1, j) - _field.Height(i0, j)) / (_field.cell() * (i1 - i0));
            const float dz = (_field.Height(i, j1) - _field.Height(i, j0)) / (_field.cell() * (j1 - j0));
            const float slope = std::sqrt(dx * dx + dz * dz);
            grass.push_back((1.0f - SmoothStep(0.35f, 0.7f, slope)) *
                            _mask(_field.Coordinate(i), _field.Coordinate(j)));
        }
    return grass;
}

// A dashed line of paint along z from _z0 to _z1 at x = _x (turned with _yaw about the origin).
void Dashes(Shape& _paint, float _x, float _z0, float _z1, float _width, float _dash, float _gap, float _yaw = 0.0f) {
    const Platform::Quat turn = Platform::Quat::Euler(0.0f, _yaw, 0.0f);
    for (float z = _z0; z + _dash <= _z1 + 1e-3f; z += _dash + _gap)
        _paint.Append(
            Shape::Patch(_x - 0.5f * _width, z, _x + 0.5f * _width, z + _dash).Placed({0.0f, PaintLift, 0.0f}, turn));
}

// A half ring of banked track: inner radius _inner, outer _outer, its outer
// edge _height up in the middle of the arc and flat at both ends, standing on y = 0.
Shape BankedTurn(float _inner, float _outer, float _height) {
    Shape bank;
    constexpr int Arc = 40, Across = 6;
    auto lift = [&](int _a, int _r) {
        const float t = static_cast<float>(_a) / Arc;
        const float ends = SmoothStep(0.0f, 0.22f, t) * SmoothStep(1.0f, 0.78f, t);
        const float u = static_cast<float>(_r) / Across;
        return _height * ends * u * std::sqrt(u);
    };
    auto point = [&](int _a, int _r, float _y) {
        const float angle = Pi * static_cast<float>(_a) / Arc;
        const float radius = _inner + (_outer - _inner) * static_cast<float>(_r) / Across;
        return Vec3{radius * std::sin(angle), _y, -radius * std::cos(angle)};
    };
    std::vector<int> top((Arc + 1) * (Across + 1)), base(Arc + 1);
    for (int a = 0; a <= Arc; ++a) {
        for (int r = 0; r <= Across; ++r) top[a * (Across + 1) + r] = bank.Vertex(point(a, r, lift(a, r)));
        base[a] = bank.Vertex(point(a, Across, 0.0f));
    }
    for (int a = 0; a < Arc; ++a) {
        for (int r = 0; r < Across; ++r) {
            const int p = top[a * (Across + 1) + r], q = top[a * (Across + 1) + r + 1];
            const int s = top[(a + 1) * (Across + 1) + r], t = top[(a + 1) * (Across + 1) + r + 1];
            bank.Quad(p, q, t, s, {0.0f, 1.0f, 0.0f});
        }
        // The outer wall down to the ground.
        const float angle = Pi * (static_cast<float>(a) + 0.5f) / Arc;
        bank.Quad(top[a * (Across + 1) + Across], top[(a + 1) * (Across + 1) + Across], base[a + 1], base[a],
                  {std::sin(angle), 0.0f, -std::cos(angle)});
    }
    return bank;
}

// The swinging log: two axis nodes on a hinge along z, a 2.4 m log hanging under them with its
// bottom 0.8 m above the road, low enough to strike a car.
Lattice SwingLog() {
    const int cells[3] = {1, 1, 3};
    CarDescription::Spring spring;
    spring.stiffness = 200000.0f;
    spring.damping = 400.0f;
    spring.elastic = 100.0f;
    return Lattice::Block("SwingLog", {0.7f, 0.7f, 2.4f}, {0.0f, -5.6f, 0.0f}, cells, 160.0f, spring,
                          {{0.0f, 0.0f, -0.6f}, {0.0f, 0.0f, 0.6f}}, 5.0f);
}

// A gantry over the road at _center (the road along z) with a log swinging across it.
void Gantry(MapBuilder& _map, const std::string& _name, Vec3 _center, const std::string& _truss, const Lattice& _log) {
    constexpr float Half = 5.2f, Height = 6.6f;
    _map.StaticBox(_name + "PostL", _center + Vec3{-Half, 0.5f * Height, 0.0f}, {0.5f, Height, 0.5f}, 0.0f, Safety);
    _map.StaticBox(_name + "PostR", _center + Vec3{Half, 0.5f * Height, 0.0f}, {0.5f, Height, 0.5f}, 0.0f, Safety);
    _map.StaticBox(_name + "Beam", _center + Vec3{0.0f, Height + 0.25f, 0.0f}, {2.0f * Half + 0.5f, 0.5f, 0.5f}, 0.0f,
                   Steel);
    const auto axis = _log.truss->FindNodeSet("Axis");
    _map.Swing(_name + "Log", _center + Vec3{0.0f, Height - 0.2f, 0.0f}, _truss, _log.surface, (*axis)[0], (*axis)[1],
               Log);
}

void Polygon(std::vector<GeneratedFile>& _files, const std::string& _swingTruss, const Lattice& _log) {
    MapBuilder map{MapBuilder::Atmosphere{}};
    // A 200 m square proving ground at y = 0 in a bowl of hills; a pond in its south-east corner.
    HeightField field(129, 320.0f, -10.0f, 30.0f);
    const Vec3 pond{70.0f, 0.0f, -70.0f};
    field.Fill([&](float _x, float _z) {
        const float outside = std::max(std::fabs(_x), std::fabs(_z)) - 100.0f;
        float h =
            28.0f * SmoothStep(0.0f, 45.0f, outside) * (0.45f + 0.55f * Noise::Fractal(_x / 70.0f, _z / 70.0f, 4, 7));
        const float r = std::hypot(_x - pond.x, _z - pond.z);
        h -= 3.0f * (1.0f - SmoothStep(7.0f, 17.0f, r));
        return h;
    });
    map.Terrain(field, Earth,
                GrassOn(field,
                        [](float _x, float _z) {
                            // No grass on the tarmac.
                            return (_x > -101.0f && _x < 101.0f && _z > -31.0f && _z < 101.0f) ||
                                           (_x > -101.0f && _x < 41.0f && _z > -101.0f && _z < 101.0f)
                                       ? 0.0f
                                       : 1.0f;
                        }),
                Grass);

    // The tarmac, its markings and a kerb line around the pond corner.
    Shape tarmac = Shape::Patch(-100.0f, -100.0f, 40.0f, 100.0f);
    tarmac.Append(Shape::Patch(40.0f, -30.0f, 100.0f, 100.0f));
    map.Decal("Tarmac", tarmac.Placed({0.0f, 0.5f * PaintLift, 0.0f}, Platform::Quat::Identity()), Asphalt);
    Shape paint;
    Dashes(paint, 0.0f, -96.0f, 96.0f, 0.25f, 3.0f, 3.0f);
    Dashes(paint, -6.0f, -96.0f, 96.0f, 0.2f, 192.0f, 0.0f);
    Dashes(paint, 6.0f, -96.0f, 96.0f, 0.2f, 192.0f, 0.0f);
    Dashes(paint, 0.0f, -96.0f, 96.0f, 0.25f, 3.0f, 3.0f, 90.0f);
    // Start boxes behind the spawn.
    for (int i = -2; i <= 2; ++i)
        paint.Append(Shape::Patch(i * 2.4f - 1.0f, -92.0f, i * 2.4f + 1.0f, -91.7f)
                         .Placed({0.0f, PaintLift, 0.0f}, Platform::Quat::Identity()));
    map.Decal("Markings", paint, Paint);
    Shape kerb;
    kerb.Append(Shape::Patch(40.0f, -100.0f, 41.2f, -30.0f));
    kerb.Append(Shape::Patch(40.0f, -31.2f, 100.0f, -30.0f));
    map.Decal("Kerbs", kerb.Placed({0.0f, PaintLift, 0.0f}, Platform::Quat::Identity()), Kerb);

    // The pond: 2.5 m of water at most, its surface 0.4 m under the tarmac.
    map.Water("Pond", pond + Vec3{0.0f, -1.65f, 0.0f}, {34.0f, 2.5f, 34.0f}, 0.6f, Water);

    // Jumps on the west lane: a kicker, and a launch ramp with its landing.
    map.StaticMesh("Kicker", {-40.0f, 0.0f, -60.0f}, 0.0f, Shape::Ramp(5.0f, 8.0f, 1.0f), Safety);
    map.StaticMesh("LaunchRamp", {-40.0f, 0.0f, -10.0f}, 0.0f, Shape::Ramp(6.0f, 14.0f, 2.6f, 3.0f), Concrete);
    map.StaticMesh("LandingRamp", {-40.0f, 0.0f, 48.0f}, 180.0f, Shape::Ramp(7.0f, 20.0f, 2.6f, 3.0f), Concrete);
    map.StaticMesh("SideRamp", {60.0f, 0.0f, -5.0f}, 90.0f, Shape::Ramp(6.0f, 10.0f, 1.6f), Safety);

    // The banked turn in the north-east: a half ring opening to the south.
    map.StaticMesh("BankedTurn", {62.0f, 0.0f, 58.0f}, -90.0f, BankedTurn(14.0f, 26.0f, 5.5f), Concrete);

    // Speed bumps across the south road, and a slalom of bollards beside it.
    for (int i = 0; i < 5; ++i) {
        Shape bump = Shape::Ramp(10.0f, 0.7f, 0.1f, 0.4f);
        bump.Append(
            Shape::Ramp(10.0f, 0.7f, 0.1f).Placed({0.0f, 0.0f, 1.8f}, Platform::Quat::Euler(0.0f, 180.0f, 0.0f)));
        map.StaticMesh("SpeedBump" + std::to_string(i + 1), {0.0f, 0.0f, -60.0f + 9.0f * i}, 0.0f, bump,
                       i % 2 ? Paint : Safety);
    }
    for (int i = 0; i < 8; ++i)
        map.StaticBox("Bollard" + std::to_string(i + 1), {i % 2 ? 17.0f : 23.0f, 0.5f, -80.0f + 10.0f * i},
                      {0.35f, 1.0f, 0.35f}, 0.0f, i % 2 ? Kerb : Paint);

    // Two swinging logs over the east road.
    Gantry(map, "GantryA", {80.0f, 0.0f, 10.0f}, _swingTruss, _log);
    Gantry(map, "GantryB", {80.0f, 0.0f, 28.0f}, _swingTruss, _log);

    // Tyre walls where the tarmac meets the hills on the north.
    for (int i = 0; i < 8; ++i)
        map.StaticBox("Barrier" + std::to_string(i + 1), {-84.0f + 24.0f * i, 0.5f, 99.0f}, {20.0f, 1.0f, 1.0f}, 0.0f,
                      i % 2 ? Paint : Kerb);

    map.SpawnPoint({0.0f, 0.0f, -85.0f}, 0.0f);
    _files.push_back({"scenes/maps/Polygon.json", map.SceneText()});
    _files.push_back({"resources/Maps/Polygon/Preview.png",
                      GeneratedFile::Bytes(map.Preview({-120.0f, 60.0f, -150.0f}, {15.0f, 0.0f, 10.0f}, 45.0f).EncodePng())});
}

void Downtown(std::vector<GeneratedFile>& _files) {
    MapBuilder::Atmosphere light;
    light.sunDirection = {0.55f, -0.8f, 0.35f};
    light.sunColor = {1.0f, 0.9f, 0.78f, 1.0f};
    light.skyHorizon = {0.86f, 0.84f, 0.8f, 1.0f};
    MapBuilder map(light);
    // A 256 m square of streets every 60 m (16 m wide), blocks of 44 m between.
    constexpr float Half = 128.0f, Street = 16.0f, Pitch = 60.0f;
    map.StaticBox("Ground", {0.0f, -0.5f, 0.0f}, {2.0f * Half, 1.0f, 2.0f * Half}, 0.0f, Asphalt);
    const float centres[] = {-90.0f, -30.0f, 30.0f, 90.0f};
    const Color facades[] = {{0.8f, 0.52f, 0.4f, 1.0f},  {0.88f, 0.82f, 0.68f, 1.0f}, {0.58f, 0.64f, 0.72f, 1.0f},
                             {0.7f, 0.36f, 0.3f, 1.0f},  {0.84f, 0.76f, 0.56f, 1.0f}, {0.5f, 0.55f, 0.58f, 1.0f},
                             {0.92f, 0.9f, 0.86f, 1.0f}, {0.66f, 0.72f, 0.6f, 1.0f}};
    Shape pavements, windows, paint;
    int building = 0;
    for (int bz = 0; bz < 4; ++bz)
        for (int bx = 0; bx < 4; ++bx) {
            const float cx = centres[bx], cz = centres[bz];
            const float half = 0.5f * (Pitch - Street);
            pavements.Append(Shape::Patch(cx - half, cz - half, cx + half, cz + half));
            // The plaza block has the parking deck and ramps instead of houses.
            if (bx == 2 && bz == 2) continue;
            for (int lot = 0; lot < 4; ++lot) {
                const float lx = cx + ((lot & 1) ? 10.5f : -10.5f), lz = cz + ((lot & 2) ? 10.5f : -10.5f);
                const float seed = Noise::Hash(bx, lot, bz, 11);
                const float height = 9.0f + std::floor(seed * 9.0f) * 3.5f;
                const float w = 15.0f + 4.0f * Noise::Hash(bx, lot, bz, 12),
                            d = 15.0f + 4.0f * Noise::Hash(bx, lot, bz, 13);
                const Color facade = facades[static_cast<int>(Noise::Hash(bx, lot, bz, 14) * 8.0f) % 8];
                map.StaticBox("Building" + std::to_string(++building), {lx, 0.5f * height, lz}, {w, height, d}, 0.0f,
                              facade);
                // Window bands on every floor, just proud of the walls.
                for (float y = 2.0f; y + 1.4f < height; y += 3.5f) {
                    Shape band = Shape::Box({w + 0.08f, 1.4f, d + 0.08f}, {lx, y + 0.7f, lz});
                    // Only the four walls: the top and bottom faces are the last four triangles.
                    band.indices.resize(band.indices.size() - 12);
                    windows.Append(band);
                }
            }
        }
    map.Decal("Pavements", pavements.Placed({0.0f, PaintLift, 0.0f}, Platform::Quat::Identity()), Concrete);
    map.Decal("Windows", windows, {0.2f, 0.28f, 0.36f, 1.0f});
    for (float s : {-60.0f, 0.0f, 60.0f}) {
        Dashes(paint, s, -Half + 2.0f, Half - 2.0f, 0.25f, 3.0f, 4.0f);
        Dashes(paint, s, -Half + 2.0f, Half - 2.0f, 0.25f, 3.0f, 4.0f, 90.0f);
    }
    map.Decal("Markings", paint, Paint);

    // The plaza: a parking deck with a ramp up to its roof and two kickers.
    map.StaticBox("ParkingDeck", {38.0f, 2.0f, 30.0f}, {12.0f, 4.0f, 36.0f}, 0.0f, Concrete);
    map.StaticMesh("DeckRamp", {8.0f, 0.0f, 30.0f}, 90.0f, Shape::Ramp(8.0f, 24.0f, 4.0f), Concrete);
    map.StaticMesh("PlazaKicker", {20.0f, 0.0f, 14.0f}, 90.0f, Shape::Ramp(5.0f, 7.0f, 1.0f), Safety);

    // The city's edge.
    for (int side = 0; side < 4; ++side) {
        const float yaw = 90.0f * static_cast<float>(side);
        const Platform::Quat turn = Platform::Quat::Euler(0.0f, yaw, 0.0f);
        map.StaticBox("Edge" + std::to_string(side + 1), turn * Vec3{0.0f, 0.6f, Half - 0.5f},
                      {2.0f * Half, 1.2f, 1.0f}, yaw, Kerb);
    }
    map.SpawnPoint({0.0f, 0.0f, -100.0f}, 0.0f);
    _files.push_back({"scenes/maps/Downtown.json", map.SceneText()});
    _files.push_back({"resources/Maps/Downtown/Preview.png",
                      GeneratedFile::Bytes(map.Preview({-150.0f, 120.0f, -165.0f}, {0.0f, 0.0f, 0.0f}, 45.0f).EncodePng())});
}

void Quarry(std::vector<GeneratedFile>& _files) {
    MapBuilder::Atmosphere light;
    light.sunDirection = {-0.6f, -0.7f, -0.4f};
    light.sunColor = {1.0f, 0.88f, 0.72f, 1.0f};
    light.skyZenith = {0.36f, 0.54f, 0.82f, 1.0f};
    light.skyHorizon = {0.9f, 0.84f, 0.74f, 1.0f};
    MapBuilder map(light);
    // A terraced pit 18 m deep inside a rim plain at y = 0, hills beyond; a haul
    // road from the rim down to the floor.
    HeightField field(129, 320.0f, -30.0f, 30.0f);
    const Vec3 roadTop{-80.0f, 0.0f, -75.0f}, roadFoot{-8.0f, -18.0f, -22.0f};
    field.Fill([&](float _x, float _z) {
        const float r = std::hypot(_x, _z);
        float h = -6.0f * (1.0f - SmoothStep(91.0f, 98.0f, r)) - 6.0f * (1.0f - SmoothStep(67.0f, 74.0f, r)) -
                  6.0f * (1.0f - SmoothStep(43.0f, 50.0f, r));
        h += 1.2f * (Noise::Fractal(_x / 25.0f, _z / 25.0f, 3, 21) - 0.5f) * (1.0f - SmoothStep(90.0f, 96.0f, r)) *
             SmoothStep(40.0f, 50.0f, r);
        h += 22.0f * SmoothStep(130.0f, 175.0f, r) * (0.4f + 0.6f * Noise::Fractal(_x / 60.0f, _z / 60.0f, 4, 5));
        // The haul road, 14 m wide with 6 m shoulders, graded straight.
        const Vec3 along = roadFoot - roadTop;
        const float length2 = along.x * along.x + along.z * along.z;
        const float t = std::clamp(((_x - roadTop.x) * along.x + (_z - roadTop.z) * along.z) / length2, 0.0f, 1.0f);
        const float off = std::hypot(_x - (roadTop.x + along.x * t), _z - (roadTop.z + along.z * t));
        const float road = roadTop.y + along.y * t;
        const float blend = SmoothStep(7.0f, 13.0f, off);
        return road + (h - road) * blend;
    });
    map.Terrain(field, {0.5f, 0.46f, 0.4f, 1.0f},
                GrassOn(field,
                        [&](float _x, float _z) {
                            // None on the haul road, nor on its way back to the spawn point.
                            const Vec3 start{-96.0f, 0.0f, -86.0f}, way = roadFoot - start;
                            const float t = std::clamp(((_x - start.x) * way.x + (_z - start.z) * way.z) /
                                                           (way.x * way.x + way.z * way.z),
                                                       0.0f, 1.0f);
                            const float off = std::hypot(_x - (start.x + way.x * t), _z - (start.z + way.z * t));
                            return SmoothStep(104.0f, 118.0f, std::hypot(_x, _z)) * SmoothStep(8.0f, 14.0f, off);
                        }),
                {0.44f, 0.52f, 0.26f, 1.0f});
    // Boulders on the benches and the floor, and dirt jumps on the floor.
    const Color rock{0.5f, 0.47f, 0.43f, 1.0f};
    for (int i = 0; i < 14; ++i) {
        const float angle = 2.0f * Pi * Noise::Hash(i, 1, 0, 31);
        const float radius = i < 6 ? 15.0f + 20.0f * Noise::Hash(i, 2, 0, 31) : (i < 10 ? 58.0f : 82.0f);
        Vec3 at{radius * std::cos(angle), 0.0f, radius * std::sin(angle)};
        // Keep the haul road clear.
        if (std::hypot(at.x + 44.0f, at.z + 48.0f) < 40.0f) at = at * -1.0f;
        at.y = field.Sample(at.x, at.z) - 0.3f;
        const float size = 1.2f + 1.6f * Noise::Hash(i, 3, 0, 31);
        map.StaticMesh("Boulder" + std::to_string(i + 1), at, 0.0f,
                       Shape::Boulder(size, 40u + static_cast<uint32_t>(i)), rock, true);
    }
    const Color dirt{0.55f, 0.44f, 0.32f, 1.0f};
    map.StaticMesh("FloorJump", {10.0f, -18.0f, 12.0f}, 30.0f, Shape::Ramp(6.0f, 10.0f, 1.8f, 2.0f), dirt);
    map.StaticMesh("FloorKicker", {-14.0f, -18.0f, 18.0f}, -60.0f, Shape::Ramp(5.0f, 6.0f, 0.9f), dirt);
    // Site furniture by the road head.
    map.StaticBox("Office", {-108.0f, 1.5f, -62.0f}, {8.0f, 3.0f, 4.0f}, 35.0f, Safety);
    map.StaticBox("Shed", {-112.0f, 2.5f, -44.0f}, {10.0f, 5.0f, 8.0f}, 30.0f, Steel);
    map.SpawnPoint({-90.0f, 0.0f, -82.0f}, 54.0f);
    _files.push_back({"scenes/maps/Quarry.json", map.SceneText()});
    _files.push_back({"resources/Maps/Quarry/Preview.png",
                      GeneratedFile::Bytes(map.Preview({-170.0f, 90.0f, -150.0f}, {0.0f, -12.0f, 0.0f}, 45.0f).EncodePng())});
}

} // namespace

const std::vector<Map>& All() {
    static const std::vector<Map> maps = {
        {"Polygon", "Polygon", "map.polygon.description", {0.0f, 0.0f, -85.0f}, 0.0f},
        {"Downtown", "Downtown", "map.downtown.description", {0.0f, 0.0f, -100.0f}, 0.0f},
        {"Quarry", "Quarry", "map.quarry.description", {-90.0f, 0.0f, -82.0f}, 54.0f},
    };
    return maps;
}

void AddFiles(std::vector<GeneratedFile>& _files) {
    const std::string swingTruss = "Maps/SwingLog_Truss";
    const Lattice log = SwingLog();
    _files.push_back({"resources/" + swingTruss + ".json", KvTrussText::Write(*log.truss)});
    Polygon(_files, swingTruss, log);
    Downtown(_files);
    Quarry(_files);
}

} // namespace Maps
