#include "tools/cargen/generator/BodyTruss.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

#include "tools/cargen/generator/CarLayout.h"
#include "tools/cargen/generator/TrussMaker.h"

using Platform::Vec3;

namespace {

// The lattice over the outline, as a grid of stations x layers x columns.
struct Lattice {
    int stations = 0, layers = 0, columns = 0;
    std::vector<int32_t> nodes;

    int32_t At(int _station, int _layer, int _column) const {
        return nodes[static_cast<std::size_t>((_station * layers + _layer) * columns + _column)];
    }
};

int Cells(float _extent, float _spacing) { return std::max(2, static_cast<int>(std::lround(_extent / _spacing))); }

// Across the car an even number of cells, so that a column runs down the centre
// line: the body is then left-right symmetric about nodes of its own, and its
// front reference node (where the wheel motors push back) sits on that line.
int CellsAcross(float _width, float _spacing) {
    return std::max(2, 2 * static_cast<int>(std::lround(0.5f * _width / _spacing)));
}

// A grid point's place: stations from the front back, layers from the underside
// up to the roof line, columns from left to right drawn in above the belt.
Vec3 LatticePoint(const CarDescription& _car, const Lattice& _grid, int _station, int _layer, int _column) {
    const float at = _car.length * static_cast<float>(_station) / static_cast<float>(_grid.stations - 1);
    const CarDescription::Station profile = _car.ProfileAt(at);
    const float floor = _car.rideHeight + profile.lift;
    const float y = floor + (profile.roof - floor) * static_cast<float>(_layer) / static_cast<float>(_grid.layers - 1);
    float x = _car.width * (static_cast<float>(_column) / static_cast<float>(_grid.columns - 1) - 0.5f);
    if (profile.roof > profile.belt + 0.01f && y > profile.belt)
        x *= 1.0f - _car.body.tumblehome * std::min(1.0f, (y - profile.belt) / (profile.roof - profile.belt));
    return Vec3{x, y, _car.Front() - at};
}

Lattice BuildLattice(const CarDescription& _car, TrussMaker& _maker, float _nodeMass) {
    Lattice grid;
    grid.stations = Cells(_car.length, _car.body.spacing) + 1;
    grid.columns = CellsAcross(_car.width, _car.body.spacing) + 1;
    grid.layers = _car.body.layers;
    for (int s = 0; s < grid.stations; ++s)
        for (int l = 0; l < grid.layers; ++l)
            for (int c = 0; c < grid.columns; ++c)
                grid.nodes.push_back(_maker.Node(LatticePoint(_car, grid, s, l, c), _nodeMass));

    const float envelope = _car.body.envelope;
    for (int s = 0; s + 1 < grid.stations; ++s)
        for (int l = 0; l + 1 < grid.layers; ++l)
            for (int c = 0; c + 1 < grid.columns; ++c) {
                int32_t corner[8];
                Vec3 centre{0.0f, 0.0f, 0.0f};
                for (int k = 0; k < 8; ++k) {
                    corner[k] = grid.At(s + (k & 1), l + ((k >> 1) & 1), c + ((k >> 2) & 1));
                    centre = centre + _maker.Position(corner[k]) * 0.125f;
                }
                for (int a = 0; a < 8; ++a)
                    for (int b = a + 1; b < 8; ++b) _maker.Link(corner[a], corner[b], _car.body.spring);
                // The sides of the cell on the lattice's boundary, wound outwards.
                const bool boundary[6] = {s == 0, s + 2 == grid.stations, l == 0, l + 2 == grid.layers,
                                          c == 0, c + 2 == grid.columns};
                // Corner bits of each side's quad, in order around it: axis bit, its value.
                static constexpr int Sides[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                                    {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
                for (int side = 0; side < 6; ++side) {
                    if (!boundary[side]) continue;
                    int32_t q[4];
                    for (int k = 0; k < 4; ++k) q[k] = corner[Sides[side][k]];
                    const Vec3 p0 = _maker.Position(q[0]), p1 = _maker.Position(q[1]), p2 = _maker.Position(q[2]),
                               p3 = _maker.Position(q[3]);
                    const Vec3 middle = (p0 + p1 + p2 + p3) * 0.25f;
                    if (Dot(Cross(p2 - p0, p3 - p1), middle - centre) < 0.0f) std::swap(q[1], q[3]);
                    _maker.Quad(q[0], q[1], q[2], q[3], envelope);
                }
            }
    return grid;
}

// Ties a node into the lattice with links to its eight nearest lattice nodes
// (fewer let the floor sag between the axles under the car's weight).
void Anchor(TrussMaker& _maker, const Lattice& _grid, int32_t _node, const CarDescription::Spring& _spring) {
    std::vector<int32_t> order = _grid.nodes;
    const Vec3 p = _maker.Position(_node);
    // Nodes equally far (to a tenth of a millimetre) go nearest the centre line
    // first, so that a left mount picks the mirror image of the right one's.
    const auto key = [&](int32_t _n) {
        const Vec3 q = _maker.Position(_n);
        return std::make_pair(std::lround(Length(q - p) * 1e4f), std::abs(q.x));
    };
    std::stable_sort(order.begin(), order.end(), [&](int32_t _a, int32_t _b) { return key(_a) < key(_b); });
    for (std::size_t i = 0; i < 8 && i < order.size(); ++i) _maker.Link(_node, order[i], _spring);
}

int Station(const CarDescription& _car, const Lattice& _grid, float _z) {
    const float at = _car.Front() - _z;
    return std::clamp(static_cast<int>(std::lround(at / _car.length * static_cast<float>(_grid.stations - 1))), 0,
                      _grid.stations - 1);
}

} // namespace

std::shared_ptr<KvTruss> BodyTruss::Build(const CarDescription& _car) {
    TrussMaker maker("Body_Truss");
    const std::vector<CarLayout::Wheel> wheels = CarLayout::Wheels(_car);

    // Every node weighs the same; the mounts count: 2 per rear wheel, 5 per front wheel.
    int32_t mounts = 0;
    for (const CarLayout::Wheel& wheel : wheels) mounts += wheel.front ? 5 : 2;
    const int stations = Cells(_car.length, _car.body.spacing) + 1;
    const int columns = CellsAcross(_car.width, _car.body.spacing) + 1;
    const float nodeMass = _car.BodyMass() / static_cast<float>(stations * columns * _car.body.layers + mounts);

    const Lattice grid = BuildLattice(_car, maker, nodeMass);

    const CarDescription::Spring& knuckle = _car.body.knuckle;
    // Steering links never yield: the controller owns their plastic offsets.
    CarDescription::Spring steer = knuckle;
    steer.elastic = 10.0f;
    const float arm = _car.wheel.width;
    for (const CarLayout::Wheel& wheel : wheels) {
        const float outwards = wheel.left ? -1.0f : 1.0f;
        const Vec3 across{outwards * 0.5f * arm, 0.0f, 0.0f};
        const int32_t inner = maker.Node(wheel.position - across, nodeMass);
        const int32_t outer = maker.Node(wheel.position + across, nodeMass);
        maker.NodeSet(CarLayout::InnerMountSet(wheel), {inner});
        maker.NodeSet(CarLayout::OuterMountSet(wheel), {outer});
        maker.Link(inner, outer, knuckle);
        Anchor(maker, grid, inner, knuckle);
        if (!wheel.front) {
            Anchor(maker, grid, outer, knuckle);
            continue;
        }
        // The steering knuckle: the outer mount swings about the upright
        // through the inner one, set by the two steering links.
        const Vec3 base = maker.Position(inner);
        const int32_t ahead = maker.Node(base + Vec3{0.0f, 0.0f, arm}, nodeMass);
        const int32_t behind = maker.Node(base - Vec3{0.0f, 0.0f, arm}, nodeMass);
        const int32_t above = maker.Node(base + Vec3{0.0f, 0.25f, 0.0f}, nodeMass);
        for (const int32_t node : {ahead, behind, above}) {
            Anchor(maker, grid, node, knuckle);
            maker.Link(inner, node, knuckle);
        }
        maker.Link(ahead, above, knuckle);
        maker.Link(behind, above, knuckle);
        maker.Link(outer, above, knuckle);
        maker.LinkSet(CarLayout::FrontSteerSet(wheel), {maker.Link(outer, ahead, steer)});
        maker.LinkSet(CarLayout::RearSteerSet(wheel), {maker.Link(outer, behind, steer)});
    }

    // The body's frame on three floor nodes between the axles: the rear
    // corners and the middle of the front row.
    const int rear = Station(_car, grid, _car.RearAxle());
    const int front = Station(_car, grid, _car.FrontAxle());
    maker.NodeSet(CarLayout::ReferenceSet,
                  {grid.At(rear, 0, 0), grid.At(rear, 0, grid.columns - 1), grid.At(front, 0, grid.columns / 2)});
    return maker.Finish();
}
