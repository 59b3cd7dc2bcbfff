#pragma once

#include <span>
#include <vector>

#include "platform/base/Vec3.h"
#include "platform/physics/RaycastHit.h"

namespace Platform {

// The engine's rigid-body physics as game code sees it: the layer collision matrix
// and the scene queries. The world itself steps inside the frame loop's fixed step
// (FrameLoop::rigidStep); its trigger overlaps follow in FrameLoop::triggerReports.
//
// Queries see every enabled collider that is not a trigger, in its current pose, and
// only those on a layer of _layerMask (bit n for layer n). Triangle meshes and
// terrains are surfaces, met from either side. A ray that starts inside a box,
// sphere, capsule or convex mesh does not meet it; a sphere that starts overlapping a
// collider may report it at distance 0. A _maxDistance that is not above 0 or not
// finite, a _radius below 0, or a zero _direction finds nothing.
class Physics {
public:
    static constexpr int AllLayers = -1;
    static constexpr int LayerCount = 32;
    // Acceleration of every rigid body that uses gravity, m/s^2.
    static constexpr Vec3 Gravity{0.0f, -9.81f, 0.0f};

    // Whether colliders on _layer1 and _layer2 pass through each other (and report no
    // trigger overlaps). Every pair collides at first. Layers outside 0..31 are
    // refused with an error.
    static void IgnoreLayerCollision(int _layer1, int _layer2, bool _ignore = true);
    static bool GetIgnoreLayerCollision(int _layer1, int _layer2);

    // The nearest hit along the ray within _maxDistance, into _hit; false for none
    // (then _hit is left as it was).
    static bool Raycast(Vec3 _origin, Vec3 _direction, RaycastHit& _hit, float _maxDistance,
                        int _layerMask = AllLayers);
    // Every collider the ray meets within _maxDistance, one hit each (where the ray
    // first meets it), nearest first.
    static std::vector<RaycastHit> RaycastAll(Vec3 _origin, Vec3 _direction, float _maxDistance,
                                              int _layerMask = AllLayers);
    // Sweeps a sphere of _radius from _origin along _direction; writes the nearest hits,
    // one per collider and nearest first, into _hits and returns how many it wrote. It
    // allocates nothing once the world has warmed up, so per-frame casts can reuse one
    // buffer.
    static int SphereCastNonAlloc(Vec3 _origin, float _radius, Vec3 _direction, std::span<RaycastHit> _hits,
                                  float _maxDistance, int _layerMask = AllLayers);
};

} // namespace Platform
