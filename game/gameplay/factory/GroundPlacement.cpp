/*
 * Moves a car vertically so that it rests just above the ground, leaving its rotation and
 * horizontal position alone. The active meshes are first merged into one world-space extent, whose
 * middle and corners then give the columns to probe. The highest ground found decides the shift.
 * Nothing measured and nothing hit are carried as Largest and NaN, and either one ends the
 * placement without a move.
 */
#include "game/gameplay/factory/GroundPlacement.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/base/Bounds.h"
#include "platform/base/Mesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Bentfold::Gameplay {

namespace {

// The starting value of the minima; a lowest still equal to it means that no mesh was counted.
constexpr float Largest = std::numeric_limits<float>::max();

// World-space bottom and horizontal box of the meshes added; the top is not kept because placement
// does not need it.
struct Extent {
    float lowest = Largest;
    float minX = Largest, minZ = Largest, maxX = -Largest, maxZ = -Largest;

    void Add(const Platform::Transform& _transform, const Platform::Bounds& _local) {
        // All eight corners are transformed because on a tilted car any of them can be the lowest.
        // Bits 1, 2 and 4 pick the sign of x, y and z, so corner 5 is +x, -y, +z.
        for (int corner = 0; corner < 8; ++corner) {
            const Platform::Vec3 e = _local.extents;
            const Platform::Vec3 local{_local.center.x + ((corner & 1) ? e.x : -e.x),
                                       _local.center.y + ((corner & 2) ? e.y : -e.y),
                                       _local.center.z + ((corner & 4) ? e.z : -e.z)};
            const Platform::Vec3 world = _transform.TransformPoint(local);
            lowest = std::fmin(lowest, world.y);
            minX = std::fmin(minX, world.x);
            minZ = std::fmin(minZ, world.z);
            maxX = std::fmax(maxX, world.x);
            maxZ = std::fmax(maxZ, world.z);
        }
    }
};

template <class T> void AddMeshes(Platform::GameObject& _car, Extent& _extent) {
    for (T* component : _car.GetComponentsInChildren<T>(true)) {
        const std::shared_ptr<Platform::Mesh>& mesh = component->sharedMesh();
        // The car hangs below an inactive holder, so activity is judged only up to the car itself;
        // counting the holder would rule out every mesh.
        if (!mesh || !GroundPlacement::ActiveUnder(component->transform(), _car)) continue;
        _extent.Add(component->transform(), mesh->bounds());
    }
}

} // namespace

void GroundPlacement::PlaceOnGround(Platform::GameObject& _car) {
    Extent extent;
    AddMeshes<Platform::MeshFilter>(_car, extent);
    AddMeshes<Platform::SkinnedMeshRenderer>(_car, extent);
    if (extent.lowest == Largest) return;

    const float originY = _car.transform().position().y;
    // The box is aligned to the world axes, so on a turned car its corners can lie outside the
    // body.
    const float columns[5][2] = {{(extent.minX + extent.maxX) * 0.5f, (extent.minZ + extent.maxZ) * 0.5f},
                                 {extent.minX, extent.minZ},
                                 {extent.maxX, extent.maxZ},
                                 {extent.minX, extent.maxZ},
                                 {extent.maxX, extent.minZ}};
    float ground = std::numeric_limits<float>::quiet_NaN();
    for (const auto& column : columns) {
        const float height = GroundAt({column[0], originY, column[1]});
        // NaN marks no ground yet, so the first hit is taken as it is and later ones only if
        // higher. Heights 0, NaN and 0.4 give 0.4, which keeps the car from starting inside the
        // higher side of a slope.
        if (!std::isnan(height) && (std::isnan(ground) || height > ground)) ground = height;
    }
    if (std::isnan(ground)) return;
    Platform::Vec3 position = _car.transform().position();
    // With ground at 2.0 and the lowest point at 1.5 the car rises by 0.62, which puts that point
    // at 2.12.
    position.y += ground + GroundClearance - extent.lowest;
    _car.transform().setPosition(position);
}

float GroundPlacement::GroundAt(Platform::Vec3 _point) {
    const Platform::Vec3 origin{_point.x, _point.y + ProbeUp, _point.z};
    // The ray starts 4 m above the point and ends 8 m below it: for a height of 1 it covers 5 down
    // to -7.
    for (const Platform::RaycastHit& hit : Platform::Physics::RaycastAll(origin, {0.0f, -1.0f, 0.0f}, ProbeDown)) {
        // Nearest first: the first static, solid collider is the ground.
        if (!hit.collider || hit.rigidBody || hit.collider->isTrigger()) continue;
        return hit.point.y;
    }
    return std::numeric_limits<float>::quiet_NaN();
}

bool GroundPlacement::ActiveUnder(const Platform::Transform& _transform, const Platform::GameObject& _root) {
    for (const Platform::GameObject* object = &_transform.gameObject(); object; object = object->parent()) {
        if (!object->activeSelf()) return false;
        if (object == &_root) return true;
    }
    // The top was reached without meeting _root; every object on the way was active.
    return true;
}

} // namespace Bentfold::Gameplay
