#include "tools/cargen/generator/WheelTruss.h"

#include <cmath>
#include <vector>

#include "tools/cargen/generator/CarLayout.h"
#include "tools/cargen/generator/TrussMaker.h"

using Platform::Vec3;

std::shared_ptr<KvTruss> WheelTruss::Build(const CarDescription& _car) {
    const CarDescription::Wheel& spec = _car.wheel;
    TrussMaker maker("Wheel_Truss");
    const int n = spec.segments;
    const float half = 0.5f * spec.width;
    const float treadMass = (spec.mass - 2.0f * spec.hubMass) / static_cast<float>(2 * n);

    const int32_t hub[2] = {maker.Node(Vec3{-half, 0.0f, 0.0f}, spec.hubMass),
                            maker.Node(Vec3{half, 0.0f, 0.0f}, spec.hubMass)};
    std::vector<int32_t> ring[2];
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < n; ++i) {
            const double angle = 2.0 * 3.14159265358979323846 * static_cast<double>(i) / static_cast<double>(n);
            const Vec3 p{side ? half : -half, spec.radius * static_cast<float>(std::cos(angle)),
                         spec.radius * static_cast<float>(std::sin(angle))};
            ring[side].push_back(maker.Node(p, treadMass));
        }

    maker.Link(hub[0], hub[1], spec.spoke);
    for (int i = 0; i < n; ++i) {
        const std::size_t a = static_cast<std::size_t>(i), b = static_cast<std::size_t>((i + 1) % n);
        for (int side = 0; side < 2; ++side) {
            maker.Link(hub[side], ring[side][a], spec.spoke);
            maker.Link(hub[side], ring[1 - side][a], spec.spoke);
            maker.Link(ring[side][a], ring[side][b], spec.tread);
        }
        maker.Link(ring[0][a], ring[1][a], spec.tread);
        maker.Link(ring[0][a], ring[1][b], spec.tread);
        maker.Link(ring[0][b], ring[1][a], spec.tread);
    }
    for (int i = 0; i < n; ++i) {
        const std::size_t a = static_cast<std::size_t>(i), b = static_cast<std::size_t>((i + 1) % n);
        // The tread's diagonals alternate around the wheel, so that a left
        // wheel (a right one turned half round) meets the ground as the
        // right one's mirror image: one diagonal throughout would make the
        // two sides grip differently and pull the car to one side.
        if (i % 2 == 0) {
            maker.Face(ring[0][a], ring[0][b], ring[1][b], spec.envelope);
            maker.Face(ring[0][a], ring[1][b], ring[1][a], spec.envelope);
        } else {
            maker.Face(ring[0][a], ring[0][b], ring[1][a], spec.envelope);
            maker.Face(ring[0][b], ring[1][b], ring[1][a], spec.envelope);
        }
        maker.Face(hub[0], ring[0][b], ring[0][a], spec.envelope);
        maker.Face(hub[1], ring[1][a], ring[1][b], spec.envelope);
    }

    // Outer hub first: with the controller's signs (left wheels turn at +rate,
    // right wheels at -rate) the car then rolls forward.
    maker.NodeSet(CarLayout::AxisSet, {hub[1], hub[0]});
    maker.NodeSet(CarLayout::InnerHubSet, {hub[0]});
    maker.NodeSet(CarLayout::OuterHubSet, {hub[1]});
    // The motor turns the reference nodes: three of the inner ring, placed
    // alike on either side of the first, so a left wheel is driven as the right
    // one's mirror image (a third of a turn apart when the segments divide by
    // three, so that the drive pushes the wheel nowhere).
    maker.NodeSet(CarLayout::ReferenceSet,
                  {ring[0][0], ring[0][static_cast<std::size_t>(n / 3)], ring[0][static_cast<std::size_t>(n - n / 3)]});
    return maker.Finish();
}
