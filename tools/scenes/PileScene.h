#pragma once

#include <vector>

#include "tools/scenes/LattixScenes.h"
#include "tools/scenes/Scene.h"

namespace LattixScenes {

// "pile": small soft boxes dropped in a column of layers into a shallow static
// mesh bowl, where they heap up: many soft-soft contacts and islands.
struct PileSettings {
    int across = 4, layers = 4; // across x across bodies per layer
    int nodes = 3;              // per box edge
    float spacing = 0.15f;      // m
    Material material{1.0f, 8000.0f, 20.0f, 0.05f};
    float pitch = 0.45f; // m between bodies in a layer and between layers
    float height = 0.6f; // m, of the lowest layer
    float step = 0.01f;
    int iterations = 5;
    int substepPower = 0;
};

class PileScene : public Scene {
public:
    explicit PileScene(const PileSettings& _settings = {})
        : Scene(_settings.step, _settings.iterations, _settings.substepPower), settings(_settings),
          parts(BoxParts(_settings.nodes, _settings.nodes, _settings.nodes, _settings.spacing, _settings.material)) {
        const int32_t truss = m_records.Truss(parts.Build());
        const int32_t shape = m_records.Shape(TrussShape(truss, 0.02f));
        BuildBowl();
        const float extent = float(settings.nodes - 1) * settings.spacing;
        const float first = -0.5f * (float(settings.across - 1) * settings.pitch + extent);
        for (int l = 0; l < settings.layers; ++l)
            for (int j = 0; j < settings.across; ++j)
                for (int i = 0; i < settings.across; ++i) {
                    // Odd layers sit half a pitch over, so the column does not stack neatly.
                    const float shift = (l % 2) ? 0.5f * settings.pitch : 0.0f;
                    const Mat4 at =
                        At(first + float(i) * settings.pitch + shift, first + float(j) * settings.pitch + shift,
                           settings.height + float(l) * settings.pitch);
                    bodies.push_back(PlaceBody(world, shape, truss, parts, at));
                }
    }
    const std::vector<Body>& Bodies() const { return bodies; }
    static Vec3 Up() { return Vec3{0, 0, 1}; }

    PileSettings settings;
    TrussParts parts;
    int32_t bowlObject = -1;
    std::vector<Body> bodies;

private:
    // A 4 m square of 9 x 9 vertices rising as 0.12 r^2 from its centre.
    void BuildBowl() {
        std::vector<Vec3> v;
        std::vector<int32_t> t;
        constexpr int n = 9;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const float x = -2.0f + 0.5f * float(i), y = -2.0f + 0.5f * float(j);
                v.push_back(Vec3{x, y, 0.12f * (x * x + y * y)});
            }
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i) {
                const int32_t a = i + n * j, b = a + 1, c = a + n + 1, d = a + n;
                t.insert(t.end(), {a, b, c, a, c, d});
            }
        int32_t mesh = -1;
        const int32_t shape = m_records.Shape(MeshShape(v, t, 0.01f, &mesh));
        m_records.Mesh(mesh);
        bowlObject = Place(world, shape, At(0, 0, 0), false);
    }
};

} // namespace LattixScenes
