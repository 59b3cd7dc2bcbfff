#pragma once

// Internal to the physics bridge: the one Bullet world behind the components and
// the Physics queries. Not for game code.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/GameObject.h"

namespace Platform {

class Collider;
class RigidBody;
struct BodyRecord;
struct ColliderShape;

struct PhysicsPose {
    Vec3 position{0.0f, 0.0f, 0.0f};
    Quat rotation{0.0f, 0.0f, 0.0f, 1.0f};

    bool operator==(const PhysicsPose&) const = default;
};

// A collider in the world.
struct ColliderRecord {
    Collider* collider = nullptr;
    std::uint64_t serial = 0; // order of entry; orders compound children and trigger pairs
    std::unique_ptr<ColliderShape> shape;
    int builtVersion = -1;
    Vec3 builtScale{0.0f, 0.0f, 0.0f};
    bool placed = false;
    BodyRecord* body = nullptr; // the rigid body it is attached to
    bool trigger = false;
    bool inCompound = false; // a solid collider of `body`
    // A static collider (in the Bullet world) or a trigger (kept out of it).
    std::unique_ptr<btCollisionObject> object;
    // A static collider or trigger: its shape's world pose; in a compound: the
    // shape's pose in the body object's frame.
    PhysicsPose pose;
};

// A rigid body in the world.
struct BodyRecord {
    RigidBody* body = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<ColliderRecord*> children;              // compound child i is children[i]
    btTransform principal = btTransform::getIdentity(); // centre-of-mass frame in the object's frame
    Vec3 inertia{1.0f, 1.0f, 1.0f};
    bool kinematic = false; // as set up in Bullet
    bool rebuild = true;
    PhysicsPose bulletPose; // the object pose last taken from Bullet
    PhysicsPose written;    // the transform's pose as last written or seen
    std::optional<Vec3> movePosition;
    std::optional<Quat> moveRotation;
};

class PhysicsWorld {
public:
    static PhysicsWorld& Get();
    // Null until a collider or rigid body first enters.
    static PhysicsWorld* Find();

    void Add(Collider& _collider);
    // With _notify, the overlaps reported for it end with OnTriggerExit now.
    void Remove(Collider& _collider, bool _notify);
    void Add(RigidBody& _body);
    void Remove(RigidBody& _body);

    // A collider's or body's settings changed: rebuild before the next use.
    void Changed() { m_changed = true; }
    void BodyChanged(BodyRecord& _record);
    void LayersChanged();

    // Brings Bullet up to date with the scene: placements, shapes, poses, layers.
    void Sync();
    void SyncIfChanged() {
        if (m_changed) Sync();
    }

    // Bodies. The rigid body _object moves with: its own or the nearest parent's.
    BodyRecord* BodyOf(const GameObject& _object) const;
    PhysicsPose BodyPose(const BodyRecord& _record) const;
    void Teleport(BodyRecord& _record, Vec3 _position, Quat _rotation);

    // Queries (see Physics).
    bool Raycast(Vec3 _origin, Vec3 _direction, RaycastHit& _hit, float _maxDistance, int _layerMask);
    void RaycastAll(Vec3 _origin, Vec3 _direction, float _maxDistance, int _layerMask, std::vector<RaycastHit>& _hits);
    int SphereCast(Vec3 _origin, float _radius, Vec3 _direction, std::span<RaycastHit> _hits, float _maxDistance,
                   int _layerMask);

private:
    struct TriggerPair {
        Collider* a = nullptr; // the one that entered first
        Collider* b = nullptr;
        bool entered = false; // OnTriggerEnter was sent
    };
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;
    struct TriggerNote {
        PairKey key;
        TriggerEvent event;
        Collider* a;
        Collider* b;
    };
    // One collider shape in its world pose, as the queries and the overlap test see it.
    struct PlacedShape {
        ColliderRecord* record;
        const btCollisionShape* shape;
        btTransform transform;
        btCollisionObject* object;
    };

    PhysicsWorld();

    void Step(float _dt);
    void SendTriggers();

    void Place(ColliderRecord& _record);
    void Unplace(ColliderRecord& _record);
    void SyncCollider(ColliderRecord& _record);
    void SyncBody(BodyRecord& _record);
    void RebuildBody(BodyRecord& _record);
    void Readd(btCollisionObject& _object);
    void AddPlacedShapes(const btCollisionObject& _object, std::vector<PlacedShape>& _shapes) const;
    void FindTriggerOverlaps();
    bool Overlap(ColliderRecord& _trigger, const PlacedShape& _other);
    void DropPairsOf(Collider& _collider, std::vector<TriggerNote>& _exits);
    bool Prepare(Vec3 _origin, Vec3& _direction, float _maxDistance);
    static bool NearestFirst(const RaycastHit& _a, const RaycastHit& _b);
    RaycastHit MakeHit(const PlacedShape& _shape, Vec3 _point, Vec3 _normal, float _distance) const;

    std::unique_ptr<btOverlapFilterCallback> m_filter;
    std::unique_ptr<btDefaultCollisionConfiguration> m_configuration;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;

    std::vector<std::unique_ptr<ColliderRecord>> m_colliders; // in order of entry
    std::vector<std::unique_ptr<BodyRecord>> m_bodies;
    std::unordered_map<const GameObject*, BodyRecord*> m_bodyOf;
    std::vector<std::unique_ptr<ColliderShape>> m_retired; // shapes a compound may still name until the next sync
    std::uint64_t m_lastSerial = 0;
    bool m_changed = false;
    bool m_layersChanged = false;

    std::map<PairKey, TriggerPair> m_pairs;
    std::vector<TriggerNote> m_notes; // this step's, sent at the trigger reports
    std::vector<std::pair<PairKey, std::pair<Collider*, Collider*>>> m_overlaps;

    // Scratch, kept so that queries allocate nothing once warm.
    std::vector<const btCollisionObject*> m_candidates;
    std::vector<PlacedShape> m_shapes;
    std::vector<RaycastHit> m_hits;
};

} // namespace Platform
