/*
 * Mirrors the scene's colliders and rigid bodies in a Bullet world. Entering, leaving and changing
 * mostly just mark records; Sync turns the marks into Bullet objects before a step or a query. A
 * solid collider becomes a child of its body's compound shape, or a static object when it has no
 * body, while triggers stay outside the Bullet world. Step writes moved bodies back to their
 * transforms and records trigger notes, which SendTriggers delivers later. Queries and the trigger
 * search share scratch vectors, so one must not run inside another.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/base/Log.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderShape.h"
#include "platform/physics/LayerMatrix.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/FrameLoop.h"

namespace Platform {

namespace {

// What a Bullet object's user pointer names (its second user index); the first
// user index is its layer.
constexpr int StaticKind = 1; // a ColliderRecord
constexpr int BodyKind = 2;   // a BodyRecord

// Made on first use and kept for the process: the frame loop's hooks hold it.
PhysicsWorld* s_world = nullptr;

// Only pairs whose layers collide and of which one moves reach Bullet's narrow
// phase; trigger overlaps are found apart, after the step.
class LayerFilter final : public btOverlapFilterCallback {
public:
    // Bullet asks this when a pair is about to enter its cache, not at each step, and it takes the
    // place of the usual group and mask test. The layer is read from the user index, so that must
    // be set before an object is added, and a later change needs Readd.
    bool needBroadphaseCollision(btBroadphaseProxy* _a, btBroadphaseProxy* _b) const override {
        const auto* a = static_cast<const btCollisionObject*>(_a->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(_b->m_clientObject);
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
        return LayerMatrix::Collide(a->getUserIndex(), b->getUserIndex());
    }
};

class AabbCandidates final : public btBroadphaseAabbCallback {
public:
    explicit AabbCandidates(std::vector<const btCollisionObject*>& _out) : m_out(_out) {}
    bool process(const btBroadphaseProxy* _proxy) override {
        m_out.push_back(static_cast<const btCollisionObject*>(_proxy->m_clientObject));
        return true;
    }

private:
    std::vector<const btCollisionObject*>& m_out;
};

// The broad phase's ray walk wants the inverse direction and its signs prepared.
class RayCandidates final : public btBroadphaseRayCallback {
public:
    RayCandidates(const btVector3& _from, const btVector3& _to, std::vector<const btCollisionObject*>& _out)
        : m_out(_out) {
        // From (0, 5, 0) to (0, -5, 0) the direction is (0, -1, 0), the inverse (large, -1,
        // large), the signs (0, 1, 0) and the length 10. The large value stands in for dividing by
        // zero on axes the ray does not move along.
        btVector3 direction = (_to - _from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = direction.dot(_to - _from);
    }
    bool process(const btBroadphaseProxy* _proxy) override {
        m_out.push_back(static_cast<const btCollisionObject*>(_proxy->m_clientObject));
        return true;
    }

private:
    std::vector<const btCollisionObject*>& m_out;
};

// The nearest hit of a ray on one shape.
// A ray against a box, exactly: the slab test in the box's own frame. Bullet's
// convex ray cast iterates towards the surface and misses wide, thin boxes (a
// floor) now and then; a ground probe must not. A ray that starts inside or on
// the surface meets nothing, as for the other convex shapes.
bool RayBox(const btBoxShape& _box, const btTransform& _pose, const btVector3& _from, const btVector3& _to,
            btScalar& _fraction, btVector3& _normal) {
    // The margin lies inside the box that BuildShape made, so the extents including it are the
    // collider's full size.
    const btVector3 half = _box.getHalfExtentsWithMargin();
    const btTransform toLocal = _pose.inverse();
    const btVector3 from = toLocal * _from;
    const btVector3 delta = toLocal * _to - from;
    // The ray lies inside the box between the last slab it enters and the first it leaves, as
    // fractions of its length. From y = 5 to y = -5 against a half height of 1, near is (1 - 5) /
    // -10 = 0.4 and far is (-1 - 5) / -10 = 0.6. The hit is at 0.4 and the normal points to +y,
    // against the ray.
    btScalar enter = 0.0f;
    btScalar leave = 1.0f;
    int axis = -1;
    btScalar side = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab is either outside it for its whole length or not limited by
        // it; dividing by such a small delta would give useless numbers.
        if (std::fabs(delta[i]) < 1e-12f) {
            if (from[i] < -half[i] || from[i] > half[i]) return false;
            continue;
        }
        const btScalar near = ((delta[i] > 0.0f ? -half[i] : half[i]) - from[i]) / delta[i];
        const btScalar far = ((delta[i] > 0.0f ? half[i] : -half[i]) - from[i]) / delta[i];
        if (near > enter) {
            enter = near;
            axis = i;
            side = delta[i] > 0.0f ? -1.0f : 1.0f;
        }
        leave = std::min(leave, far);
        if (enter > leave) return false;
    }
    // Inside (no face crossed on the way in) or starting on the surface.
    if (axis < 0 || !(enter > 0.0f)) return false;
    btVector3 normal(0.0f, 0.0f, 0.0f);
    normal[axis] = side;
    _fraction = enter;
    // Only the rotation applies to a direction. The pose carries no scale, so the normal keeps its
    // length of 1.
    _normal = _pose.getBasis() * normal;
    return true;
}

class NearestRay final : public btCollisionWorld::RayResultCallback {
public:
    btVector3 normal{0.0f, 0.0f, 0.0f};
    bool normalInWorld = true;

    // Bullet may call this several times for one shape, such as once per triangle met. The
    // returned fraction tells it how far hits still matter. The strict comparison keeps the first
    // of equal hits, and the normal is stored with its frame so that the caller can rotate a local
    // one.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& _result, bool _normalInWorldSpace) override {
        if (_result.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = _result.m_hitFraction;
            m_collisionObject = _result.m_collisionObject;
            normal = _result.m_hitNormalLocal;
            normalInWorld = _normalInWorldSpace;
        }
        return m_closestHitFraction;
    }
};

// The nearest hit of a swept shape on one shape.
class NearestSweep final : public btCollisionWorld::ConvexResultCallback {
public:
    btVector3 point{0.0f, 0.0f, 0.0f};
    btVector3 normal{0.0f, 0.0f, 0.0f};
    bool normalInWorld = true;
    bool hit = false;

    // Works like NearestRay, but also keeps the contact point, which SphereCast passes on as a
    // world position without converting it.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& _result, bool _normalInWorldSpace) override {
        if (_result.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = _result.m_hitFraction;
            point = _result.m_hitPointLocal;
            normal = _result.m_hitNormalLocal;
            normalInWorld = _normalInWorldSpace;
            hit = true;
        }
        return m_closestHitFraction;
    }
};

class OverlapResult final : public btCollisionWorld::ContactResultCallback {
public:
    bool overlap = false;

    btScalar addSingleResult(btManifoldPoint& _point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Bullet also reports contacts for shapes that are close but apart, with a positive
        // distance. Requiring a negative one means that touching at exactly 0 is not an overlap.
        if (_point.getDistance() < 0.0f) overlap = true;
        return 0.0f;
    }
};

Vec3 Abs(Vec3 _v) { return {std::fabs(_v.x), std::fabs(_v.y), std::fabs(_v.z)}; }

bool InMask(const ColliderRecord& _record, int _layerMask) {
    // The cast keeps the shift free of sign bits. Mask 5 has bits 0 and 2: 5 >> 2 ends in 1, so
    // layer 2 is in, while 5 >> 1 ends in 0, so layer 1 is out. AllLayers, -1, has every bit set.
    return ((static_cast<unsigned>(_layerMask) >> _record.collider->gameObject().layer()) & 1u) != 0;
}

// The world pose of a shape with its origin at _offset in _transform's frame.
PhysicsPose WorldPose(const Transform& _transform, Vec3 _offset) {
    return {_transform.TransformPoint(_offset), _transform.rotation()};
}

// The pose of a shape with its origin at _offset in _object's frame, in the unscaled
// frame of its ancestor _root. Built from the local fields alone, so it keeps its
// bits while only _root moves.
PhysicsPose RelativePose(const GameObject& _object, const GameObject& _root, Vec3 _offset) {
    // Climbs from the object towards _root, applying each node's scale, rotation and position. An
    // offset of (1, 0, 0) on a child with scale 2 at (0, 3, 0) becomes (2, 3, 0), and a root scale
    // of 2 then makes it (4, 6, 0). When the object is the root itself, the loop does not run and
    // only the root's scale applies.
    Vec3 position = _offset;
    Quat rotation = Quat::Identity();
    for (const GameObject* node = &_object; node != &_root; node = node->parent()) {
        const Transform& transform = node->transform();
        position = transform.localPosition + transform.localRotation * Scale(transform.localScale, position);
        rotation = transform.localRotation * rotation;
    }
    return {Scale(_root.transform().lossyScale(), position), rotation};
}

btTransform ToBullet(const PhysicsPose& _pose) { return ToBullet(_pose.position, _pose.rotation); }

// Bullet scales a velocity by (1 - d)^step each step; this d gives 1 / (1 + drag x step).
float BulletDamping(float _drag, float _step) {
    // Written as negated comparisons so that NaN gives no damping as well.
    if (!(_drag > 0.0f) || !(_step > 0.0f)) return 0.0f;
    // For a drag of 1 and a step of 0.02 the wanted factor is 1 / 1.02, about 0.980. Raised to the
    // power 50 that is about 0.372, so d is about 0.628, and Bullet's (1 - d)^0.02 leads back to
    // 0.980.
    return 1.0f - std::pow(1.0f / (1.0f + _drag * _step), 1.0f / _step);
}

bool FiniteVector(Vec3 _v) { return std::isfinite(_v.x) && std::isfinite(_v.y) && std::isfinite(_v.z); }

} // namespace

// ---- the world ----

PhysicsWorld& PhysicsWorld::Get() {
    if (!s_world) s_world = new PhysicsWorld();
    return *s_world;
}

PhysicsWorld* PhysicsWorld::Find() { return s_world; }

// The Bullet world holds plain pointers to the dispatcher, broad phase, solver and configuration,
// so these must be built before it and outlive it.
PhysicsWorld::PhysicsWorld()
    : m_filter(std::make_unique<LayerFilter>()), m_configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      m_dispatcher(std::make_unique<btCollisionDispatcher>(m_configuration.get())),
      m_broadphase(std::make_unique<btDbvtBroadphase>()),
      m_solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      m_world(std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                        m_configuration.get())) {
    m_world->setGravity(ToBullet(Physics::Gravity));
    // Static colliders update their boxes when they move (SyncCollider).
    m_world->setForceUpdateAllAabbs(false);
    m_world->getPairCache()->setOverlapFilterCallback(m_filter.get());
    FrameLoop::rigidStep.Add([this](float _step) { Step(_step); });
    FrameLoop::triggerReports.Add([this] { SendTriggers(); });
}

// ---- entering and leaving ----

void PhysicsWorld::Add(Collider& _collider) {
    // A collider that is already in stays as it is. A new one gets just its record here; the shape
    // and the Bullet object are made at the next Sync, when its settings and transform are read.
    if (_collider.m_record) return;
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &_collider;
    // Serials grow and are not reused. They order hits at equal distances and form the keys of
    // trigger pairs, so results do not depend on addresses.
    record->serial = ++m_lastSerial;
    _collider.m_record = record.get();
    m_colliders.push_back(std::move(record));
    m_changed = true;
}

void PhysicsWorld::Remove(Collider& _collider, bool _notify) {
    ColliderRecord* record = _collider.m_record;
    if (!record) return;
    // The order matters. Pairs are dropped while the record still exists, and the Bullet object
    // goes before its shape. The shape is retired instead of freed, because a body's compound may
    // point at it until the next rebuild. Callbacks come last, when the world's own state is
    // complete again, since a handler may call back into it.
    std::vector<TriggerNote> exits;
    DropPairsOf(_collider, exits);
    Unplace(*record);
    if (record->shape) m_retired.push_back(std::move(record->shape));
    _collider.m_record = nullptr;
    std::erase_if(m_colliders, [&](const auto& _r) { return _r.get() == record; });
    m_changed = true;
    if (!_notify) return;
    for (const TriggerNote& exit : exits) {
        exit.a->gameObject().SendTrigger(TriggerEvent::Exit, *exit.b);
        exit.b->gameObject().SendTrigger(TriggerEvent::Exit, *exit.a);
    }
}

void PhysicsWorld::Add(RigidBody& _body) {
    if (_body.m_record) return;
    GameObject& object = _body.gameObject();
    // The map holds one body per object. A refused body keeps a null m_record, so its later
    // removal returns at once and cannot take out the body that is in.
    if (m_bodyOf.contains(&object)) {
        Log::Error("[Physics] '" + object.name + "' has a rigid body already; another one stays out of the world");
        return;
    }
    auto record = std::make_unique<BodyRecord>();
    record->body = &_body;
    record->compound = std::make_unique<btCompoundShape>();
    // There is no motion state, as Step copies the poses itself. The inertia is a placeholder, and
    // the body joins the Bullet world in RebuildBody, once its compound holds the colliders.
    btRigidBody::btRigidBodyConstructionInfo info(_body.m_mass, nullptr, record->compound.get(), btVector3(1, 1, 1));
    record->rigid = std::make_unique<btRigidBody>(info);
    record->rigid->setUserPointer(record.get());
    record->rigid->setUserIndex2(BodyKind);
    // Each body carries its own gravity, so that it can be switched off alone.
    record->rigid->setFlags(record->rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    const Transform& transform = object.transform();
    // Two poses are remembered. `written` is what the transform read back after the last write,
    // and a difference means that other code moved the object. `bulletPose` is what Bullet's pose
    // converts to, and a difference means that the simulation moved the body.
    record->written = {transform.position(), transform.rotation()};
    btTransform pose = ToBullet(record->written);
    record->rigid->setWorldTransform(pose);
    record->rigid->setInterpolationWorldTransform(pose);
    record->bulletPose = BodyPose(*record);
    _body.m_record = record.get();
    m_bodyOf[&object] = record.get();
    m_bodies.push_back(std::move(record));
    m_changed = true;
}

void PhysicsWorld::Remove(RigidBody& _body) {
    BodyRecord* record = _body.m_record;
    if (!record) return;
    // A body has a broad phase handle only while it is in the Bullet world, so one removed before
    // its first sync is skipped.
    if (record->rigid->getBroadphaseHandle()) m_world->removeRigidBody(record->rigid.get());
    // These records point at the body's record, which is freed below. Their shapes belong to the
    // colliders and survive the compound.
    for (auto& collider : m_colliders) {
        if (collider->body != record) continue;
        // Placed again at the next sync: static, or with a body further up.
        collider->body = nullptr;
        collider->inCompound = false;
        collider->placed = false;
    }
    m_bodyOf.erase(&_body.gameObject());
    _body.m_record = nullptr;
    std::erase_if(m_bodies, [&](const auto& _r) { return _r.get() == record; });
    m_changed = true;
}

void PhysicsWorld::BodyChanged(BodyRecord& _record) {
    _record.rebuild = true;
    m_changed = true;
}

void PhysicsWorld::LayersChanged() {
    m_layersChanged = true;
    m_changed = true;
}

BodyRecord* PhysicsWorld::BodyOf(const GameObject& _object) const {
    // Starts at the object itself, so a body there wins over one on a parent.
    for (const GameObject* object = &_object; object; object = object->parent()) {
        auto found = m_bodyOf.find(object);
        if (found != m_bodyOf.end()) return found->second;
    }
    return nullptr;
}

// ---- bringing Bullet up to date ----

void PhysicsWorld::Sync() {
    // Colliders go first because they mark bodies for rebuilding, and SyncBody acts on those
    // marks. The layer pass follows, with everything placed. Retired shapes are freed last, when
    // no compound refers to them any more.
    for (auto& collider : m_colliders) SyncCollider(*collider);
    for (auto& body : m_bodies) SyncBody(*body);
    if (m_layersChanged) {
        m_layersChanged = false;
        for (auto& collider : m_colliders) {
            // Trigger objects have no broad phase handle, as they are not in the Bullet world.
            // They need no re-adding, because Overlap asks the layer matrix directly.
            if (collider->object && collider->object->getBroadphaseHandle()) Readd(*collider->object);
        }
        for (auto& body : m_bodies) Readd(*body->rigid);
    }
    m_retired.clear();
    m_changed = false;
}

void PhysicsWorld::SyncCollider(ColliderRecord& _record) {
    Collider& collider = *_record.collider;
    const Transform& transform = collider.transform();
    // Absolute, so that a mirrored object still gives its shape positive sizes.
    Vec3 scale = Abs(transform.lossyScale());
    BodyRecord* body = BodyOf(collider.gameObject());
    bool trigger = collider.isTrigger();
    // Only changed settings or a changed scale need new geometry. A different body or trigger flag
    // keeps the shape and just places it again.
    bool rebuild = _record.builtVersion != collider.m_version || !(scale == _record.builtScale);
    if (rebuild || !_record.placed || body != _record.body || trigger != _record.trigger) {
        // Done before the shape and body are replaced: the Bullet object points at the old shape,
        // and the old body has to be marked for a rebuild without this collider.
        Unplace(_record);
        if (rebuild) {
            if (_record.shape) m_retired.push_back(std::move(_record.shape));
            _record.shape = collider.BuildShape(scale);
            _record.builtVersion = collider.m_version;
            _record.builtScale = scale;
        }
        _record.body = body;
        _record.trigger = trigger;
        Place(_record);
        return;
    }
    if (_record.inCompound) {
        PhysicsPose pose = RelativePose(collider.gameObject(), _record.body->body->gameObject(), _record.shape->offset);
        // The pose is relative to the body, so the body's own motion leaves it unchanged. Only
        // moving the collider within its body costs a rebuild.
        if (pose != _record.pose) {
            _record.pose = pose;
            _record.body->rebuild = true;
        }
        return;
    }
    if (!_record.object || _record.trigger) return; // triggers take their pose after the step
    btCollisionObject& object = *_record.object;
    PhysicsPose pose = WorldPose(transform, _record.shape->offset);
    if (pose != _record.pose) {
        _record.pose = pose;
        object.setWorldTransform(ToBullet(pose));
        m_world->updateSingleAabb(&object);
    }
    int layer = collider.gameObject().layer();
    // The user index feeds the layer filter, which Bullet consults when pairs form. Re-adding the
    // object makes its pairs form anew under the new layer.
    if (layer != object.getUserIndex()) {
        object.setUserIndex(layer);
        Readd(object);
    }
}

void PhysicsWorld::Place(ColliderRecord& _record) {
    // Set even without a shape, so that a collider with no geometry, such as an empty mesh, is not
    // placed again at each sync but waits for a change.
    _record.placed = true;
    if (!_record.shape) return;
    Collider& collider = *_record.collider;
    // A trigger does not join the compound even when it has a body, since it would push things
    // there. Its record still names the body, which Overlap needs.
    if (!_record.trigger && _record.body) {
        _record.inCompound = true;
        _record.pose = RelativePose(collider.gameObject(), _record.body->body->gameObject(), _record.shape->offset);
        _record.body->rebuild = true;
        return;
    }
    _record.object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *_record.object;
    object.setCollisionShape(_record.shape->shape.get());
    object.setUserPointer(&_record);
    object.setUserIndex(collider.gameObject().layer());
    object.setUserIndex2(StaticKind);
    _record.pose = WorldPose(collider.transform(), _record.shape->offset);
    object.setWorldTransform(ToBullet(_record.pose));
    if (_record.trigger) {
        // Kept out of the Bullet world: triggers push nothing and queries skip them.
        object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        return;
    }
    object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    m_world->addCollisionObject(&object, btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
}

void PhysicsWorld::Unplace(ColliderRecord& _record) {
    // The compound still holds this shape, so the body is marked and its next rebuild leaves the
    // shape out.
    if (_record.inCompound && _record.body) {
        _record.body->rebuild = true;
        m_changed = true;
    }
    _record.inCompound = false;
    if (_record.object) {
        // The Bullet world keeps a plain pointer to the object, so it must be told before the
        // object is freed.
        if (_record.object->getBroadphaseHandle()) m_world->removeCollisionObject(_record.object.get());
        _record.object.reset();
    }
    _record.placed = false;
}

void PhysicsWorld::Readd(btCollisionObject& _object) {
    // Taking an object out drops its cached pairs, and putting it back lets them form again
    // through LayerFilter. Rigid bodies have their own calls because the dynamics world lists them
    // separately.
    if (btRigidBody* rigid = btRigidBody::upcast(&_object)) {
        m_world->removeRigidBody(rigid);
        m_world->addRigidBody(rigid);
    } else {
        m_world->removeCollisionObject(&_object);
        m_world->addCollisionObject(&_object, btBroadphaseProxy::StaticFilter,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
}

void PhysicsWorld::SyncBody(BodyRecord& _record) {
    if (_record.rebuild) RebuildBody(_record);
    GameObject& object = _record.body->gameObject();
    if (object.layer() != _record.rigid->getUserIndex()) {
        _record.rigid->setUserIndex(object.layer());
        Readd(*_record.rigid);
    }
    const Transform& transform = object.transform();
    PhysicsPose now{transform.position(), transform.rotation()};
    // Something other than the step moved the object, so Bullet's body jumps after it. The
    // comparison is exact, which works because `written` was read back from the transform itself.
    if (now != _record.written) Teleport(_record, now.position, now.rotation);
}

void PhysicsWorld::RebuildBody(BodyRecord& _record) {
    _record.rebuild = false;
    RigidBody& body = *_record.body;
    btRigidBody& rigid = *_record.rigid;
    // Must be read before the principal frame changes below, as BodyPose converts with the frame
    // that the current Bullet pose was made with.
    PhysicsPose objectPose = BodyPose(_record);
    // The shape, mass and static or kinematic flags all change below, and Bullet sorts a body by
    // them on entry. It is therefore taken out first and added again at the end.
    if (rigid.getBroadphaseHandle()) m_world->removeRigidBody(&rigid);

    // This list keeps the order in which the shapes enter the compound, so child i of one is child
    // i of the other. AddPlacedShapes relies on that to name the collider.
    _record.children.clear();
    for (auto& collider : m_colliders) {
        if (collider->inCompound && collider->body == &_record) _record.children.push_back(collider.get());
    }
    int count = static_cast<int>(_record.children.size());

    // Mass properties in the object's frame, the mass shared by the colliders' volumes.
    btTransform principal = btTransform::getIdentity();
    btVector3 inertia(1.0f, 1.0f, 1.0f);
    if (count > 0) {
        // A temporary compound, just for computing the mass properties. The final one cannot be
        // built yet, because its frame is the result of this computation.
        btCompoundShape inObjectFrame(false, count);
        float volume = 0.0f;
        for (ColliderRecord* child : _record.children) {
            inObjectFrame.addChildShape(ToBullet(child->pose), child->shape->shape.get());
            volume += child->shape->volume;
        }
        std::vector<btScalar> masses;
        for (ColliderRecord* child : _record.children) {
            // With a mass of 10 and volumes of 1 and 3, the colliders get 2.5 and 7.5. When no
            // collider has volume, the mass is split equally, which also avoids dividing by zero.
            masses.push_back(volume > 0.0f ? body.m_mass * (child->shape->volume / volume)
                                           : body.m_mass / static_cast<float>(count));
        }
        inObjectFrame.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    }
    // Values set on the body replace the computed ones independently, so a fixed centre of mass
    // can go with a computed inertia.
    if (body.m_centerOfMass) principal.setOrigin(ToBullet(*body.m_centerOfMass));
    if (body.m_inertiaTensorRotation) principal.setRotation(ToBullet(*body.m_inertiaTensorRotation));
    if (body.m_inertiaTensor) inertia = ToBullet(*body.m_inertiaTensor);
    _record.principal = principal;
    _record.inertia = FromBullet(inertia);

    auto compound = std::make_unique<btCompoundShape>(true, count);
    btTransform fromPrincipal = principal.inverse();
    for (ColliderRecord* child : _record.children) {
        // Bullet turns a body about its origin, so the compound's origin has to be the centre of
        // mass. With that centre at (0, 1, 0) and no rotation, a child at (0, 3, 0) moves to (0,
        // 2, 0).
        compound->addChildShape(fromPrincipal * ToBullet(child->pose), child->shape->shape.get());
        if (child->shape->shape->isConcave() && !body.m_isKinematic) {
            Log::Warning("[Physics] '" + child->collider->name() +
                         "': a mesh that is not convex, or a terrain, collides only with convex shapes when its "
                         "rigid body is not kinematic");
        }
    }
    // The body gets the new compound before the next statement frees the old one, so it never
    // points at a freed shape.
    rigid.setCollisionShape(compound.get());
    _record.compound = std::move(compound);

    _record.kinematic = body.m_isKinematic;
    int flags =
        rigid.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (_record.kinematic) {
        // Bullet marks a body without mass static; a kinematic one must not be.
        rigid.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        rigid.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        rigid.setMassProps(body.m_mass, inertia);
        rigid.setCollisionFlags(flags);
        // Moves left from a kinematic time would surprise a later one.
        _record.movePosition.reset();
        _record.moveRotation.reset();
    }
    rigid.updateInertiaTensor();
    // The object keeps its pose although the principal frame may have changed; only Bullet's view
    // of it is recomputed.
    btTransform pose = ToBullet(objectPose) * principal;
    rigid.setWorldTransform(pose);
    rigid.setInterpolationWorldTransform(pose);
    rigid.setUserIndex(body.gameObject().layer());
    m_world->addRigidBody(&rigid);
    // A kinematic body is kept from falling asleep. That state persists, so a body that turns
    // dynamic again has to be forced out of it, or it would never come to rest.
    if (_record.kinematic) {
        rigid.forceActivationState(DISABLE_DEACTIVATION);
    } else if (rigid.getActivationState() == DISABLE_DEACTIVATION) {
        rigid.forceActivationState(ACTIVE_TAG);
    }
    // Converting through the new principal frame can change the last bits. Taking the pose again
    // here keeps Step from seeing that as movement.
    _record.bulletPose = BodyPose(_record);
}

// ---- bodies ----

PhysicsPose PhysicsWorld::BodyPose(const BodyRecord& _record) const {
    // Bullet's pose is the object's pose times the principal frame, so the inverse of that frame
    // gives the object's pose back.
    btTransform pose = _record.rigid->getWorldTransform() * _record.principal.inverse();
    return {FromBullet(pose.getOrigin()), FromBullet(pose.getRotation())};
}

void PhysicsWorld::Teleport(BodyRecord& _record, Vec3 _position, Quat _rotation) {
    btRigidBody& rigid = *_record.rigid;
    btTransform pose = ToBullet(_position, _rotation) * _record.principal;
    rigid.setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the distance between these two poses.
    // Setting both makes this a jump without speed.
    rigid.setInterpolationWorldTransform(pose);
    rigid.activate(true);
    if (rigid.getBroadphaseHandle()) m_world->updateSingleAabb(&rigid);
    _record.bulletPose = BodyPose(_record);
    Transform& transform = _record.body->transform();
    transform.SetPositionAndRotation(_position, _rotation);
    // Read back instead of copied from the arguments, because going through a parent's transform
    // can round the values. A copy could differ at each sync and cause another teleport.
    _record.written = {transform.position(), transform.rotation()};
}

// ---- the step ----

void PhysicsWorld::Step(float _step) {
    // Brings in what game code changed since the last step or query, so the bodies below have
    // their current shapes and poses.
    Sync();
    for (auto& record : m_bodies) {
        btRigidBody& rigid = *record->rigid;
        if (record->kinematic) {
            if (record->movePosition || record->moveRotation) {
                PhysicsPose now = BodyPose(*record);
                // A request may give just a position or just a rotation; the other part stays at
                // the current pose. Both are cleared after use, so a request drives one step.
                PhysicsPose target{record->movePosition.value_or(now.position),
                                   record->moveRotation.value_or(now.rotation)};
                // Bullet turns the way from the last pose into the velocity of this step.
                rigid.setWorldTransform(ToBullet(target) * record->principal);
                record->movePosition.reset();
                record->moveRotation.reset();
            }
            continue;
        }
        const RigidBody& body = *record->body;
        // Gravity and damping are taken from the component anew each step, so changing them needs
        // no rebuild. Damping also depends on the step length.
        rigid.setGravity(body.useGravity ? ToBullet(Physics::Gravity) : btVector3(0.0f, 0.0f, 0.0f));
        rigid.setDamping(BulletDamping(body.linearDamping, _step), BulletDamping(body.angularDamping, _step));
    }

    // With 0 as the substep limit, Bullet takes a single step of the given length and carries no
    // time over to the next call.
    m_world->stepSimulation(_step, 0, _step);

    for (auto& record : m_bodies) {
        PhysicsPose pose = BodyPose(*record);
        // A body at rest or asleep converts to the same bits, so its transform is not written.
        if (pose == record->bulletPose) continue;
        record->bulletPose = pose;
        Transform& transform = record->body->transform();
        transform.SetPositionAndRotation(pose.position, pose.rotation);
        record->written = {transform.position(), transform.rotation()};
    }
    // The boxes of what moved, for the overlaps below and the queries until the next step.
    m_world->updateAabbs();
    FindTriggerOverlaps();
}

// ---- triggers ----

void PhysicsWorld::AddPlacedShapes(const btCollisionObject& _object, std::vector<PlacedShape>& _shapes) const {
    auto* object = const_cast<btCollisionObject*>(&_object);
    if (_object.getUserIndex2() == BodyKind) {
        const auto& body = *static_cast<const BodyRecord*>(_object.getUserPointer());
        for (int i = 0; i < body.compound->getNumChildShapes(); ++i) {
            // Splits a body into its colliders, so that queries and overlaps can name the one
            // involved. A child's world pose is the body's pose times the child's place in the
            // compound.
            _shapes.push_back({body.children[static_cast<std::size_t>(i)], body.compound->getChildShape(i),
                               _object.getWorldTransform() * body.compound->getChildTransform(i), object});
        }
    } else {
        auto* record = static_cast<ColliderRecord*>(_object.getUserPointer());
        _shapes.push_back({record, record->shape->shape.get(), _object.getWorldTransform(), object});
    }
}

bool PhysicsWorld::Overlap(ColliderRecord& _trigger, const PlacedShape& _other) {
    const ColliderRecord& other = *_other.record;
    if (&other == &_trigger) return false;
    // Two colliders without bodies are skipped, and so are two of the same body. The second test
    // checks for null first, because two missing bodies would compare as equal.
    if (!_trigger.body && !other.body) return false;
    if (_trigger.body && _trigger.body == other.body) return false;
    if (!LayerMatrix::Collide(_trigger.collider->gameObject().layer(), other.collider->gameObject().layer())) {
        return false;
    }
    // A temporary object carries the other shape alone. Testing the real body would involve its
    // whole compound and not tell which collider overlaps.
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btCollisionShape*>(_other.shape));
    probe.setWorldTransform(_other.transform);
    OverlapResult result;
    m_world->contactPairTest(_trigger.object.get(), &probe, result);
    return result.overlap;
}

void PhysicsWorld::FindTriggerOverlaps() {
    m_overlaps.clear();
    // All triggers are posed before any is tested, since a test between two of them reads both
    // poses. This runs after the step has written its transforms, so triggers on moving bodies are
    // up to date.
    for (auto& record : m_colliders) {
        if (!record->trigger || !record->object) continue;
        record->pose = WorldPose(record->collider->transform(), record->shape->offset);
        record->object->setWorldTransform(ToBullet(record->pose));
    }
    for (auto& trigger : m_colliders) {
        if (!trigger->trigger || !trigger->object) continue;
        btVector3 min, max;
        trigger->shape->shape->getAabb(trigger->object->getWorldTransform(), min, max);
        m_candidates.clear();
        AabbCandidates candidates(m_candidates);
        // A coarse search by bounding box. It finds solid colliders, because triggers are not in
        // the broad phase; exact tests follow in Overlap.
        m_broadphase->aabbTest(min, max, candidates);
        m_shapes.clear();
        for (const btCollisionObject* object : m_candidates) AddPlacedShapes(*object, m_shapes);
        // Other triggers stay out of the broad phase: each pair is tested once, from its older side.
        for (auto& other : m_colliders) {
            if (other->serial <= trigger->serial || !other->trigger || !other->object) continue;
            btVector3 otherMin, otherMax;
            other->shape->shape->getAabb(other->object->getWorldTransform(), otherMin, otherMax);
            if (TestAabbAgainstAabb2(min, max, otherMin, otherMax)) {
                m_shapes.push_back(
                    {other.get(), other->shape->shape.get(), other->object->getWorldTransform(), other->object.get()});
            }
        }
        for (const PlacedShape& shape : m_shapes) {
            if (!Overlap(*trigger, shape)) continue;
            ColliderRecord* first = trigger.get();
            ColliderRecord* second = shape.record;
            // The lower serial comes first, so colliders 7 and 3 have the key (3, 7) whichever of
            // them is the trigger.
            if (second->serial < first->serial) std::swap(first, second);
            m_overlaps.push_back({{first->serial, second->serial}, {first->collider, second->collider}});
        }
    }
    // The merge below walks this list beside m_pairs, so both need ascending keys, each occurring
    // once.
    std::sort(m_overlaps.begin(), m_overlaps.end(), [](const auto& _a, const auto& _b) { return _a.first < _b.first; });
    m_overlaps.erase(std::unique(m_overlaps.begin(), m_overlaps.end(),
                                 [](const auto& _a, const auto& _b) { return _a.first == _b.first; }),
                     m_overlaps.end());

    // Against the pairs known so far: new ones enter, known ones stay, the rest exit.
    m_notes.clear();
    auto pair = m_pairs.begin();
    std::size_t next = 0;
    // With known pairs (1, 2) and (1, 5), both entered, and overlaps (1, 2) and (3, 4), the walk
    // notes Stay for (1, 2), Exit for (1, 5) and Enter for (3, 4).
    while (pair != m_pairs.end() || next < m_overlaps.size()) {
        bool overlapFirst = next < m_overlaps.size() && (pair == m_pairs.end() || m_overlaps[next].first < pair->first);
        if (overlapFirst) {
            const auto& [key, colliders] = m_overlaps[next++];
            // The new key sorts before `pair`, or `pair` is at the end, so the walk does not meet
            // the inserted entry again.
            m_pairs.emplace(key, TriggerPair{colliders.first, colliders.second, false});
            m_notes.push_back({key, TriggerEvent::Enter, colliders.first, colliders.second});
        } else if (next < m_overlaps.size() && m_overlaps[next].first == pair->first) {
            ++next;
            // `entered` is set when the Enter is delivered, not when it is found. A pair found
            // again before delivery is noted as Enter once more, so Stay does not come first.
            TriggerEvent event = pair->second.entered ? TriggerEvent::Stay : TriggerEvent::Enter;
            m_notes.push_back({pair->first, event, pair->second.a, pair->second.b});
            ++pair;
        } else if (pair->second.entered) {
            // The pair stays in the map until SendTriggers delivers the Exit. One whose Enter was
            // not delivered is erased below without a note, as its objects have nothing to leave.
            m_notes.push_back({pair->first, TriggerEvent::Exit, pair->second.a, pair->second.b});
            ++pair;
        } else {
            pair = m_pairs.erase(pair);
        }
    }
}

void PhysicsWorld::SendTriggers() {
    for (std::size_t i = 0; i < m_notes.size(); ++i) {
        // A copy, because a callback may remove a collider, and DropPairsOf then clears the
        // pointers in m_notes. The copy keeps both ends, and the stored note shows afterwards
        // whether one has left.
        TriggerNote note = m_notes[i];
        if (!note.a) continue; // one of them left the world
        auto pair = m_pairs.find(note.key);
        if (pair == m_pairs.end()) continue;
        // The pair is updated before the callbacks. A collider removed during an Enter callback
        // then counts as entered and gets its Exit, and an Exit being delivered is not reported a
        // second time.
        if (note.event == TriggerEvent::Exit) {
            m_pairs.erase(pair);
        } else {
            pair->second.entered = true;
        }
        note.a->gameObject().SendTrigger(note.event, *note.b);
        if (!m_notes[i].a) continue; // left during the first callback, and heard its exit then
        note.b->gameObject().SendTrigger(note.event, *note.a);
    }
    m_notes.clear();
}

void PhysicsWorld::DropPairsOf(Collider& _collider, std::vector<TriggerNote>& _exits) {
    for (auto pair = m_pairs.begin(); pair != m_pairs.end();) {
        if (pair->second.a != &_collider && pair->second.b != &_collider) {
            ++pair;
            continue;
        }
        // Pairs whose Enter was never delivered go without an Exit.
        if (pair->second.entered) {
            _exits.push_back({pair->first, TriggerEvent::Exit, pair->second.a, pair->second.b});
        }
        pair = m_pairs.erase(pair);
    }
    for (TriggerNote& note : m_notes) {
        // Cleared instead of erased, since SendTriggers may be walking this list by index further
        // up the call stack.
        if (note.a == &_collider || note.b == &_collider) note.a = note.b = nullptr;
    }
}

// ---- queries ----

bool PhysicsWorld::Prepare(Vec3 _origin, Vec3& _direction, float _maxDistance) {
    // The negated comparison refuses NaN as well as zero and negative distances. The checks come
    // before Sync, so a refused query costs little.
    if (!(_maxDistance > 0.0f) || !std::isfinite(_maxDistance) || !FiniteVector(_origin) || !FiniteVector(_direction)) {
        return false;
    }
    float length = Length(_direction);
    if (!(length > 0.0f)) return false;
    // At unit length, a hit fraction times _maxDistance is a distance in world units, however long
    // the caller's vector was.
    _direction = _direction / length;
    Sync();
    return true;
}

bool PhysicsWorld::NearestFirst(const RaycastHit& _a, const RaycastHit& _b) {
    // Equal distances in the colliders' order of entry.
    if (_a.distance != _b.distance) return _a.distance < _b.distance;
    return _a.collider->m_record->serial < _b.collider->m_record->serial;
}

RaycastHit PhysicsWorld::MakeHit(const PlacedShape& _shape, Vec3 _point, Vec3 _normal, float _distance) const {
    RaycastHit hit;
    hit.point = _point;
    hit.normal = _normal;
    hit.distance = _distance;
    hit.collider = _shape.record->collider;
    // Taken from the record, so it is the body that the last sync found for this collider.
    hit.rigidBody = _shape.record->body ? _shape.record->body->body : nullptr;
    return hit;
}

void PhysicsWorld::RaycastAll(Vec3 _origin, Vec3 _direction, float _maxDistance, int _layerMask,
                              std::vector<RaycastHit>& _hits) {
    _hits.clear();
    if (!Prepare(_origin, _direction, _maxDistance)) return;
    btVector3 from = ToBullet(_origin);
    btVector3 to = ToBullet(_origin + _direction * _maxDistance);
    m_candidates.clear();
    RayCandidates candidates(from, to, m_candidates);
    // Finds objects whose bounding boxes the ray may cross; the exact tests follow per shape.
    m_broadphase->rayTest(from, to, candidates);
    m_shapes.clear();
    for (const btCollisionObject* object : m_candidates) AddPlacedShapes(*object, m_shapes);
    btTransform fromPose(btQuaternion::getIdentity(), from);
    btTransform toPose(btQuaternion::getIdentity(), to);
    for (const PlacedShape& shape : m_shapes) {
        // Checked per collider and not per object, because the colliders of one body can be on
        // different layers.
        if (!InMask(*shape.record, _layerMask)) continue;
        if (shape.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            btScalar fraction = 0.0f;
            btVector3 normal;
            if (RayBox(*static_cast<const btBoxShape*>(shape.shape), shape.transform, from, to, fraction, normal)) {
                const float distance = fraction * _maxDistance;
                _hits.push_back(MakeHit(shape, _origin + _direction * distance, Normalized(FromBullet(normal)), distance));
            }
            continue;
        }
        NearestRay ray;
        // Backface filtering is not among the flags, so meshes and terrains are met from either
        // side.
        ray.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        btCollisionWorld::rayTestSingle(fromPose, toPose, shape.object, shape.shape, shape.transform, ray);
        if (!ray.hasHit()) continue;
        btVector3 normal = ray.normalInWorld ? ray.normal : shape.transform.getBasis() * ray.normal;
        // A fraction of 0.25 on a ray of length 20 is a distance of 5.
        float distance = ray.m_closestHitFraction * _maxDistance;
        _hits.push_back(MakeHit(shape, _origin + _direction * distance, Normalized(FromBullet(normal)), distance));
    }
    std::sort(_hits.begin(), _hits.end(), NearestFirst);
}

bool PhysicsWorld::Raycast(Vec3 _origin, Vec3 _direction, RaycastHit& _hit, float _maxDistance, int _layerMask) {
    // Uses the full search, so ties resolve the same way in both queries, and keeps the results in
    // m_hits, whose storage is reused from call to call.
    RaycastAll(_origin, _direction, _maxDistance, _layerMask, m_hits);
    if (m_hits.empty()) return false;
    _hit = m_hits.front();
    return true;
}

int PhysicsWorld::SphereCast(Vec3 _origin, float _radius, Vec3 _direction, std::span<RaycastHit> _hits,
                             float _maxDistance, int _layerMask) {
    // A radius of 0 is allowed, while NaN fails the comparison and is refused.
    if (!(_radius >= 0.0f) || !std::isfinite(_radius)) return 0;
    if (!Prepare(_origin, _direction, _maxDistance)) return 0;
    btVector3 from = ToBullet(_origin);
    btVector3 to = ToBullet(_origin + _direction * _maxDistance);
    btVector3 reach(_radius, _radius, _radius);
    btVector3 min = from;
    min.setMin(to);
    btVector3 max = from;
    max.setMax(to);
    m_candidates.clear();
    AabbCandidates candidates(m_candidates);
    // The box around the whole sweep, grown by the radius: from (0, 0, 0) to (10, 0, 0) with
    // radius 1 it spans (-1, -1, -1) to (11, 1, 1). A diagonal sweep brings in more candidates
    // than it meets, and the exact test below drops them.
    m_broadphase->aabbTest(min - reach, max + reach, candidates);
    m_shapes.clear();
    for (const btCollisionObject* object : m_candidates) AddPlacedShapes(*object, m_shapes);

    btSphereShape sphere(_radius);
    btTransform fromPose(btQuaternion::getIdentity(), from);
    btTransform toPose(btQuaternion::getIdentity(), to);
    m_hits.clear();
    for (const PlacedShape& shape : m_shapes) {
        if (!InMask(*shape.record, _layerMask)) continue;
        NearestSweep sweep;
        btCollisionWorld::objectQuerySingle(&sphere, fromPose, toPose, shape.object, shape.shape, shape.transform,
                                            sweep, 0.0f);
        if (!sweep.hit) continue;
        btVector3 normal = sweep.normalInWorld ? sweep.normal : shape.transform.getBasis() * sweep.normal;
        float distance = sweep.m_closestHitFraction * _maxDistance;
        // The point is where the surfaces meet, while the distance is how far the sphere's centre
        // has travelled.
        m_hits.push_back(MakeHit(shape, FromBullet(sweep.point), Normalized(FromBullet(normal)), distance));
    }
    std::sort(m_hits.begin(), m_hits.end(), NearestFirst);
    // With 5 hits and room for 3, the nearest 3 are written and 3 is returned. An empty span gives
    // 0, so the result does not show whether hits were left out.
    std::size_t count = std::min(m_hits.size(), _hits.size());
    std::copy_n(m_hits.begin(), count, _hits.begin());
    return static_cast<int>(count);
}

} // namespace Platform
