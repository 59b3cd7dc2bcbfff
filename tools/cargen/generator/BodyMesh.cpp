/*
 * Turns a car description into the body's render mesh by joining cross-sections from nose to tail.
 * Build gathers the z of the profile's stations and of extra ones round the wheels, sorts them
 * front first and has MakeSection place eight corners at each. Neighbouring sections are joined by
 * quads, with Band choosing the material from the two sections' profiles. The caps close the ends,
 * and the lamp boxes are added after the shell is finished.
 */
#include "tools/cargen/generator/BodyMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using Platform::Vec3;

namespace {

constexpr int Corners = 8;

// One cross-section: its z, its profile and the eight corners, counter-clockwise
// seen from the front, starting at the bottom right.
struct Section {
    float z = 0.0f;
    CarDescription::Station profile;
    std::array<Vec3, Corners> corner;
    // The roof must stand more than 0.25 above the belt, so bonnet and boot sections do not count
    // as cabin.
    bool Cabin() const { return profile.roof - profile.belt > 0.25f; }
};

// How high the underside is at `_z`: the floor, or the arch over a wheel.
float Underside(const CarDescription& _car, float _floor, float _z) {
    // The arch is a half circle 0.05 wider than the wheel. With a radius of 0.3, reach is 0.35,
    // and 0.28 from the axle the arch is sqrt(0.1225 - 0.0784) = 0.21 above it.
    const float reach = _car.wheel.radius + 0.05f;
    float y = _floor;
    for (const float axle : {_car.FrontAxle(), _car.RearAxle()}) {
        const float d = std::fabs(_z - axle);
        if (d <= reach) y = std::max(y, _car.AxleHeight() + std::sqrt(reach * reach - d * d));
    }
    return y;
}

Section MakeSection(const CarDescription& _car, float _z) {
    Section s;
    s.z = _z;
    s.profile = _car.ProfileAt(_car.Front() - _z);
    const float w = 0.5f * _car.width;
    const float belt = s.profile.belt;
    // Where the roof line meets the belt, as on a bonnet, this keeps the band between them from
    // collapsing to nothing.
    const float roof = std::max(s.profile.roof, belt + 0.03f);
    // Grows from 0 at the belt to 1 at 0.3 above it, so the sides lean in gradually. With w = 0.9,
    // tumblehome 0.1 and a roof 0.15 above the belt, cabin is 0.5 and roofHalf 0.9 * 0.9 = 0.81.
    const float cabin = std::clamp((s.profile.roof - belt) / 0.3f, 0.0f, 1.0f);
    const float roofHalf = w * (0.95f - _car.body.tumblehome * cabin);
    // The two limits keep bottom below sill and sill below belt even under a high arch. With the
    // underside at 0.9 and the belt at 0.8, sill becomes 0.78 and bottom 0.76.
    const float sill = std::min(Underside(_car, _car.rideHeight + s.profile.lift, _z) + 0.08f, belt - 0.02f);
    const float bottom = std::min(Underside(_car, _car.rideHeight + s.profile.lift, _z), sill - 0.02f);
    const float x[Corners] = {0.94f * w, w, w, roofHalf, -roofHalf, -w, -w, -0.94f * w};
    const float y[Corners] = {bottom, sill, belt, roof, roof, belt, sill, bottom};
    for (int k = 0; k < Corners; ++k) s.corner[static_cast<std::size_t>(k)] = Vec3{x[k], y[k], _z};
    return s;
}

// The slot of the band between corners k and k + 1 from section a to b.
int Band(int _k, const Section& _a, const Section& _b) {
    // Bands 0 and 6 run between bottom and sill, 7 is the underside, 2 and 4 lie between belt and
    // roof, 3 is the roof, and 1 and 5 are the painted flanks.
    switch (_k) {
    case 0:
    case 6:
    case 7:
        return BodyMesh::Trim;
    case 2:
    case 4:
        return _a.Cabin() && _b.Cabin() ? BodyMesh::Glass : BodyMesh::Paint;
    case 3: {
        // A roof that climbs or falls steeply is the windscreen or the rear window.
        const float slope = std::fabs(_a.profile.roof - _b.profile.roof) / std::fabs(_a.z - _b.z);
        return slope > 0.5f && (_a.Cabin() || _b.Cabin()) ? BodyMesh::Glass : BodyMesh::Paint;
    }
    default:
        return BodyMesh::Paint;
    }
}

} // namespace

CarMesh BodyMesh::Build(const CarDescription& _car) {
    // The names must stay in the order of the SubMesh values, which are passed as slot numbers
    // below.
    CarMesh mesh("Body", {"Paint", "Trim", "Glass", "HeadLamps", "TailLamps"});

    std::vector<float> stations;
    for (const CarDescription::Station& station : _car.profile) stations.push_back(_car.Front() - station.at);
    const float reach = _car.wheel.radius + 0.05f;
    // The arch starts with a jump at reach, so stations stand just inside and just outside it. At
    // a reach of 0.35 they are 0.021 apart, enough to survive the merging below.
    for (const float axle : {_car.FrontAxle(), _car.RearAxle()})
        for (const float f : {-1.03f, -0.97f, -0.8f, -0.5f, 0.0f, 0.5f, 0.8f, 0.97f, 1.03f})
            stations.push_back(axle + f * reach);
    std::sort(stations.begin(), stations.end(), [](float _a, float _b) { return _a > _b; });
    // Dropping near-equal stations avoids sliver quads and keeps Band from dividing by a zero
    // distance. It needs the sorted order, as only neighbours are compared.
    stations.erase(
        std::unique(stations.begin(), stations.end(), [](float _a, float _b) { return std::fabs(_a - _b) < 0.01f; }),
        stations.end());
    // Arch stations can lie beyond the bumpers and are left out. The caps use the first and last
    // section, so at least one station must remain.
    std::vector<Section> sections;
    for (const float z : stations)
        if (z <= _car.Front() && z >= _car.Back()) sections.push_back(MakeSection(_car, z));

    mesh.BeginShell();
    for (std::size_t i = 0; i + 1 < sections.size(); ++i) {
        const Section& a = sections[i];
        const Section& b = sections[i + 1];
        for (int k = 0; k < Corners; ++k) {
            // The remainder joins corner 7 back to corner 0, which closes the ring along the
            // underside.
            const std::size_t k0 = static_cast<std::size_t>(k), k1 = static_cast<std::size_t>((k + 1) % Corners);
            mesh.Quad(Band(k, a, b), a.corner[k0], a.corner[k1], b.corner[k1], b.corner[k0]);
        }
    }
    // The caps wind against the bands they close: the nose's corners backwards.
    mesh.Fan(Paint, std::vector<Vec3>(sections.front().corner.rbegin(), sections.front().corner.rend()));
    mesh.Fan(Paint, std::vector<Vec3>(sections.back().corner.begin(), sections.back().corner.end()));
    mesh.EndShell();

    // Lamps: boxes sunk into the corners, their faces a centimetre proud.
    const float w = 0.5f * _car.width;
    const CarDescription::Station nose = _car.ProfileAt(0.0f);
    const CarDescription::Station tail = _car.ProfileAt(_car.length);
    for (const float side : {-1.0f, 1.0f}) {
        // On the left the signs turn round: with w = 0.9, inner is -0.58 and outer -0.82. The min
        // and max below put the smaller x in the box's first corner on both sides.
        const float inner = side * (w - 0.32f), outer = side * (w - 0.08f);
        mesh.Box(HeadLamps, Vec3{std::min(inner, outer), nose.belt - 0.12f, _car.Front() - 0.12f},
                 Vec3{std::max(inner, outer), nose.belt - 0.03f, _car.Front() + 0.01f});
        const float tailInner = side * (w - 0.26f), tailOuter = side * (w - 0.06f);
        mesh.Box(TailLamps, Vec3{std::min(tailInner, tailOuter), tail.belt - 0.25f, _car.Back() - 0.01f},
                 Vec3{std::max(tailInner, tailOuter), tail.belt - 0.02f, _car.Back() + 0.12f});
    }
    return mesh;
}
