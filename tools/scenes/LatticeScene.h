#pragma once

#include <vector>

#include "tools/scenes/LattixScenes.h"
#include "tools/scenes/Scene.h"

namespace LattixScenes {

// "lattice": soft boxes dropped side by side onto a static mesh floor.
struct LatticeSettings {
    int boxes = 8;
    int nx = 12, ny = 4, nz = 6; // nodes per box
    float spacing = 0.3f;        // m
    Material material{5.0f, 20000.0f, 50.0f, 0.05f};
    float margin = 0.02f; // m, of each box's shape
    float height = 2.0f;  // m, of each box's bottom above the floor
    float step = 0.01f;   // s
    int iterations = 5;
    int substepPower = 0;
    float floorHalf = 20.0f; // m

    // Lower corner of box `_i`: two rows along x, side by side along y with gaps.
    Vec3 Corner(int _i) const {
        const float length = float(nx - 1) * spacing, width = float(ny - 1) * spacing;
        const float across = float((boxes + 1) / 2);
        return Vec3{float(_i % 2) * (length + 0.7f) - (length + 0.35f),
                    float(_i / 2) * (width + 0.6f) - 0.5f * across * (width + 0.6f), height};
    }
};

class LatticeScene : public Scene {
public:
    explicit LatticeScene(const LatticeSettings& _settings = {})
        : Scene(_settings.step, _settings.iterations, _settings.substepPower), settings(_settings),
          parts(BoxParts(_settings.nx, _settings.ny, _settings.nz, _settings.spacing, _settings.material)) {
        const int32_t truss = m_records.Truss(parts.Build());
        const int32_t shape = m_records.Shape(TrussShape(truss, settings.margin));
        int32_t mesh = -1;
        const float h = settings.floorHalf;
        const int32_t floor = m_records.Shape(
            MeshShape({{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}, {0, 1, 2, 0, 2, 3}, 0.01f, &mesh));
        m_records.Mesh(mesh);
        floorObject = Place(world, floor, At(0, 0, 0), false);
        for (int i = 0; i < settings.boxes; ++i) {
            const Vec3 c = settings.Corner(i);
            bodies.push_back(PlaceBody(world, shape, truss, parts, At(c.x, c.y, c.z)));
        }
    }

    const std::vector<Body>& Bodies() const { return bodies; }
    static Vec3 Up() { return Vec3{0, 0, 1}; }

    LatticeSettings settings;
    TrussParts parts; // one box, nodes relative to its lower corner
    int32_t floorObject = -1;
    std::vector<Body> bodies;
};

} // namespace LattixScenes
