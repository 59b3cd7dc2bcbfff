/*
 * Checks layer arguments and forwards queries to the physics world. It looks the world up with
 * Find and does not create one, so a query made before any collider or body has entered finds
 * nothing. The layer matrix is static and can be set before there is a world.
 */
#include "platform/physics/Physics.h"

#include <string>

#include "platform/base/Log.h"
#include "platform/physics/LayerMatrix.h"
#include "platform/physics/PhysicsWorld.h"

namespace Platform {

namespace {

bool ValidLayers(int _layer1, int _layer2) {
    auto valid = [](int _layer) { return _layer >= 0 && _layer < Physics::LayerCount; };
    if (valid(_layer1) && valid(_layer2)) return true;
    Log::Error("[Physics] layers are 0 to 31, not " + std::to_string(_layer1) + " and " + std::to_string(_layer2));
    return false;
}

} // namespace

void Physics::IgnoreLayerCollision(int _layer1, int _layer2, bool _ignore) {
    if (!ValidLayers(_layer1, _layer2)) return;
    LayerMatrix::SetIgnored(_layer1, _layer2, _ignore);
    // Bullet filters a pair when its boxes start to overlap, so pairs it already holds would keep
    // the old answer. The world re-adds its objects at the next sync to have them filtered again.
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->LayersChanged();
}

bool Physics::GetIgnoreLayerCollision(int _layer1, int _layer2) {
    // A refused layer gives the same answer as a pair that collides.
    if (!ValidLayers(_layer1, _layer2)) return false;
    return !LayerMatrix::Collide(_layer1, _layer2);
}

bool Physics::Raycast(Vec3 _origin, Vec3 _direction, RaycastHit& _hit, float _maxDistance, int _layerMask) {
    PhysicsWorld* world = PhysicsWorld::Find();
    return world && world->Raycast(_origin, _direction, _hit, _maxDistance, _layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 _origin, Vec3 _direction, float _maxDistance, int _layerMask) {
    std::vector<RaycastHit> hits;
    if (PhysicsWorld* world = PhysicsWorld::Find())
        world->RaycastAll(_origin, _direction, _maxDistance, _layerMask, hits);
    return hits;
}

int Physics::SphereCastNonAlloc(Vec3 _origin, float _radius, Vec3 _direction, std::span<RaycastHit> _hits,
                                float _maxDistance, int _layerMask) {
    PhysicsWorld* world = PhysicsWorld::Find();
    return world ? world->SphereCast(_origin, _radius, _direction, _hits, _maxDistance, _layerMask) : 0;
}

} // namespace Platform
