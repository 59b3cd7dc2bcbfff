// World, group, object and contact wrappers.
#include "engine/api/KvSkinStream.h"
#include "platform/scene/Transform.h"
#include "runtime/native/KvNativeCall.h"
#include "runtime/native/KvSkinMesh.h"

using namespace Lattix;
using Call = KvNativeCall;

namespace {

// Exposes the engine core's world, group, object and contact functions as KvNative methods. The
// plain wrappers go through the Call helpers: Run for commands, Get and GetYes for queries, and
// NoWait variants of these. Wrappers that fill several outputs or a scene transform call the core
// directly and pass the status to CheckError themselves. Objects, groups and contacts are
// addressed by a world ID together with their own ID. Scene transforms are composed into a matrix
// on the way in and taken apart again by Apply on the way out.
const KvNative::Vec3 Zero{0.0f, 0.0f, 0.0f};

// Sets the scene object's world position, world rotation and local scale from
// a matrix the core gave; nothing when the read failed.
void Apply(int32_t _status, const KvNative::Mat4& _matrix, Platform::Transform& _transform) {
    // The status is handed over before the early return, so that a failed read still reaches
    // CheckError.
    KvNative::CheckError(_status);
    if (_status != KvOk) return;
    KvNative::Vec3 t, s;
    KvNative::Quat r;
    // Splits the matrix into the same three parts that WorldObjectSetTransform composes, so a
    // transform can make the trip in both directions.
    KvNative::DecomposeMatrix(_matrix, t, r, s);
    _transform.setPosition(t);
    _transform.setRotation(r);
    _transform.localScale = s;
}

} // namespace

// --- World ---

int32_t KvNative::CreateWorld() { return Call::Get<int32_t>(-1, KvCreateWorld); }
void KvNative::DestroyWorld(int32_t _world) { Call::Run(KvDestroyWorld, _world); }
// Existence is asked through the NoWait helper, unlike WorldGroupExists and WorldContactExists,
// which use GetYes.
bool KvNative::WorldExists(int32_t _world) { return Call::GetYesNoWait(KvWorldExists, _world); }
void KvNative::WorldSetSimulationStep(int32_t _world, float _step) {
    Call::Run(KvWorldSetSimulationStep, _world, _step);
}
float KvNative::WorldGetSimulationStep(int32_t _world) { return Call::Get(0.0f, KvWorldGetSimulationStep, _world); }
void KvNative::WorldSetSimulationSubstepPower(int32_t _world, int32_t _power) {
    Call::Run(KvWorldSetSimulationSubstepPower, _world, _power);
}
// Thin form that returns the core's status and leaves checking it to the caller; it calls neither
// AsyncSync nor CheckError. The Lattix:: prefix is essential: inside the class the bare name finds
// this very method, which would then call itself without end.
int32_t KvNative::KvWorldGetSimulationSubstepPower(int32_t _world, int32_t& _power) {
    return Lattix::KvWorldGetSimulationSubstepPower(_world, _power);
}
// Value-returning counterpart that goes through Call::Get. The prefix is needed here as well,
// because the bare name would refer to the class's own overloads.
int32_t KvNative::KvWorldGetSimulationSubstepPower(int32_t _world) {
    return Call::Get<int32_t>(0, Lattix::KvWorldGetSimulationSubstepPower, _world);
}
void KvNative::WorldSetSolverIterations(int32_t _world, int32_t _iterations) {
    Call::Run(KvWorldSetSolverIterations, _world, _iterations);
}
int32_t KvNative::WorldGetSolverIterations(int32_t _world) {
    return Call::Get<int32_t>(0, KvWorldGetSolverIterations, _world);
}
void KvNative::WorldSetGlobalGravity(int32_t _world, Vec3 _gravity) {
    Call::Run(KvWorldSetGlobalGravity, _world, _gravity);
}
KvNative::Vec3 KvNative::WorldGetGlobalGravity(int32_t _world) {
    return Call::Get(Zero, KvWorldGetGlobalGravity, _world);
}
void KvNative::WorldSetGlobalPressure(int32_t _world, float _pressure) {
    Call::Run(KvWorldSetGlobalPressure, _world, _pressure);
}
float KvNative::WorldGetGlobalPressure(int32_t _world) { return Call::Get(0.0f, KvWorldGetGlobalPressure, _world); }
void KvNative::WorldSetColliding(int32_t _world, int32_t _layerA, int32_t _layerB, bool _yes) {
    // The core takes its switches as numbers rather than bool, so Call::Flag converts them first;
    // the other setters with a `_yes` argument do the same.
    Call::Run(KvWorldSetColliding, _world, _layerA, _layerB, Call::Flag(_yes));
}
bool KvNative::WorldGetColliding(int32_t _world, int32_t _layerA, int32_t _layerB) {
    return Call::GetYes(KvWorldGetColliding, _world, _layerA, _layerB);
}
void KvNative::WorldAdvance(int32_t _world) { Call::Run(KvWorldAdvance, _world); }
void KvNative::WorldStep(int32_t _world, float _deltaTime) { Call::Run(KvWorldStep, _world, _deltaTime); }
// Goes through RunNoWait, whereas WorldAdvance and WorldStep use Run. The interpolated transforms
// are read through a path without AsyncSync too, so keep the two in step when changing either.
void KvNative::WorldInterpolate(int32_t _world, float _t) { Call::RunNoWait(KvWorldInterpolate, _world, _t); }

bool KvNative::WorldRayCast(int32_t _world, Vec3 _origin, Vec3 _direction, float _distance, int32_t _skipObject,
                            int32_t& _hitObject, Vec3& _hitPoint, Vec3& _hitNormal, int32_t& _hitFace) {
    // The direct call to the core bypasses the Call helpers, so the synchronization and the error
    // check are done by hand.
    AsyncSync();
    // Starting at 0 means that a call which fails without writing `hit` is reported as a miss. The
    // hit object, point, normal and face are meaningful only when the result is true.
    int32_t hit = 0;
    CheckError(KvWorldRayCast(_world, _origin, _direction, _distance, _skipObject, hit, _hitObject, _hitPoint,
                              _hitNormal, _hitFace));
    return hit != 0;
}

// --- Group ---

int32_t KvNative::WorldCreateGroup(int32_t _world) { return Call::Get<int32_t>(-1, KvWorldCreateGroup, _world); }
bool KvNative::WorldGroupExists(int32_t _world, int32_t _group) {
    return Call::GetYes(KvWorldGroupExists, _world, _group);
}
void KvNative::WorldDestroyGroup(int32_t _world, int32_t _group) { Call::Run(KvWorldDestroyGroup, _world, _group); }
void KvNative::WorldGroupSetColliding(int32_t _world, int32_t _group, int32_t _layerA, int32_t _layerB, bool _yes) {
    Call::Run(KvWorldGroupSetColliding, _world, _group, _layerA, _layerB, Call::Flag(_yes));
}
// Status-returning form, like the one for the substep power: the caller gets the core's status and
// has to check it.
int32_t KvNative::KvWorldGroupGetColliding(int32_t _world, int32_t _group, int32_t _layerA, int32_t _layerB,
                                           bool& _yes) {
    // The core writes an int32_t, which cannot be bound to the caller's bool, hence the local in
    // between.
    int32_t yes = 0;
    const int32_t status = Lattix::KvWorldGroupGetColliding(_world, _group, _layerA, _layerB, yes);
    // On failure `_yes` keeps the value the caller put in, so it can be preset with a default.
    if (status == KvOk) _yes = yes != 0;
    return status;
}
bool KvNative::KvWorldGroupGetColliding(int32_t _world, int32_t _group, int32_t _layerA, int32_t _layerB) {
    return Call::GetYes(Lattix::KvWorldGroupGetColliding, _world, _group, _layerA, _layerB);
}

// --- Object ---

int32_t KvNative::WorldCreateObject(int32_t _world, const Mat4& _transform) {
    return Call::Get<int32_t>(-1, KvWorldCreateObject, _world, _transform);
}
bool KvNative::WorldObjectExists(int32_t _world, int32_t _object) {
    return Call::GetYesNoWait(KvWorldObjectExists, _world, _object);
}
void KvNative::WorldDestroyObject(int32_t _world, int32_t _object) { Call::Run(KvWorldDestroyObject, _world, _object); }
void KvNative::WorldObjectSetGroup(int32_t _world, int32_t _object, int32_t _group) {
    Call::Run(KvWorldObjectSetGroup, _world, _object, _group);
}
int32_t KvNative::WorldObjectGetGroup(int32_t _world, int32_t _object) {
    return Call::Get<int32_t>(-1, KvWorldObjectGetGroup, _world, _object);
}
void KvNative::WorldObjectSetWorldLayer(int32_t _world, int32_t _object, int32_t _layer) {
    Call::Run(KvWorldObjectSetWorldLayer, _world, _object, _layer);
}
int32_t KvNative::WorldObjectGetWorldLayer(int32_t _world, int32_t _object) {
    return Call::Get<int32_t>(0, KvWorldObjectGetWorldLayer, _world, _object);
}
void KvNative::WorldObjectSetGroupLayer(int32_t _world, int32_t _object, int32_t _layer) {
    Call::Run(KvWorldObjectSetGroupLayer, _world, _object, _layer);
}
int32_t KvNative::WorldObjectGetGroupLayer(int32_t _world, int32_t _object) {
    return Call::Get<int32_t>(0, KvWorldObjectGetGroupLayer, _world, _object);
}
void KvNative::WorldObjectSetEnabled(int32_t _world, int32_t _object, bool _yes) {
    Call::Run(KvWorldObjectSetEnabled, _world, _object, Call::Flag(_yes));
}
bool KvNative::WorldObjectGetEnabled(int32_t _world, int32_t _object) {
    return Call::GetYes(KvWorldObjectGetEnabled, _world, _object);
}
void KvNative::WorldObjectSetActive(int32_t _world, int32_t _object, bool _yes) {
    Call::Run(KvWorldObjectSetActive, _world, _object, Call::Flag(_yes));
}
bool KvNative::WorldObjectGetActive(int32_t _world, int32_t _object) {
    // Reads through the NoWait helper, while WorldObjectIsActive below asks a different core
    // function through GetYes. The two are separate queries and cannot stand in for one another.
    return Call::GetYesNoWait(KvWorldObjectGetActive, _world, _object);
}
bool KvNative::WorldObjectIsActive(int32_t _world, int32_t _object) {
    return Call::GetYes(KvWorldObjectIsActive, _world, _object);
}

void KvNative::WorldObjectSetTransform(int32_t _world, int32_t _object, const Mat4& _transform) {
    Call::Run(KvWorldObjectSetTransform, _world, _object, _transform);
}
// Mixes spaces on purpose of matching Apply: position and rotation are the world ones, the scale
// is the local one. An object with local scale 2 under a parent scaled by 3 is sent with scale 2.
void KvNative::WorldObjectSetTransform(int32_t _world, int32_t _object, const Platform::Transform& _transform) {
    Mat4 matrix{};
    ComposeMatrix(matrix, _transform.position(), _transform.rotation(), _transform.localScale);
    WorldObjectSetTransform(_world, _object, matrix);
}
KvNative::Mat4 KvNative::WorldObjectGetTransform(int32_t _world, int32_t _object) {
    return Call::Get(Mat4{}, KvWorldObjectGetTransform, _world, _object);
}
void KvNative::WorldObjectGetTransform(int32_t _world, int32_t _object, Platform::Transform& _transform) {
    // Needed here because the core is called directly instead of through Call::Get, as in the
    // overload that returns a matrix.
    AsyncSync();
    Mat4 matrix{};
    // `matrix` is passed by reference, so Apply sees what the core wrote, whichever argument is
    // evaluated first: the core call is finished before the body of Apply begins.
    Apply(KvWorldObjectGetTransform(_world, _object, matrix), matrix, _transform);
}
KvNative::Mat4 KvNative::WorldObjectGetInterpolatedTransform(int32_t _world, int32_t _object) {
    // Starts from identity, so a value that is never written still stands for a usable transform,
    // with no offset, no rotation and unit scale.
    return Call::GetNoWait(Mat4::Identity(), KvWorldObjectGetInterpolatedTransform, _world, _object);
}
// Has no AsyncSync, in keeping with the NoWait read of the matrix overload. Adding one would make
// this read synchronize where its counterpart does not. If the read fails, Apply leaves the scene
// transform as it was.
void KvNative::WorldObjectGetInterpolatedTransform(int32_t _world, int32_t _object, Platform::Transform& _transform) {
    Mat4 matrix = Mat4::Identity();
    Apply(KvWorldObjectGetInterpolatedTransform(_world, _object, matrix), matrix, _transform);
}
KvNative::Vec3 KvNative::WorldObjectGetLinearVelocity(int32_t _world, int32_t _object) {
    // Both velocities are read without waiting, starting from a zero vector.
    return Call::GetNoWait(Zero, KvWorldObjectGetLinearVelocity, _world, _object);
}
KvNative::Vec3 KvNative::WorldObjectGetAngularVelocity(int32_t _world, int32_t _object) {
    return Call::GetNoWait(Zero, KvWorldObjectGetAngularVelocity, _world, _object);
}
int32_t KvNative::WorldObjectAttachTruss(int32_t _world, int32_t _object, int32_t _truss) {
    return Call::Get<int32_t>(-1, KvWorldObjectAttachTruss, _world, _object, _truss);
}
int32_t KvNative::WorldObjectAttachRigid(int32_t _world, int32_t _object, int32_t _rigid) {
    return Call::Get<int32_t>(-1, KvWorldObjectAttachRigid, _world, _object, _rigid);
}
int32_t KvNative::WorldObjectAttachShape(int32_t _world, int32_t _object, int32_t _shape) {
    return Call::Get<int32_t>(-1, KvWorldObjectAttachShape, _world, _object, _shape);
}
int32_t KvNative::WorldObjectAttachSkin(int32_t _world, int32_t _object, int32_t _skin) {
    return Call::Get<int32_t>(-1, KvWorldObjectAttachSkin, _world, _object, _skin);
}
// Takes two IDs besides the object: `_base` and the joint. The returned value identifies the
// attachment, and it is this instance, not the joint ID, that WorldObjectDetachJoint expects.
// Motors follow the same pattern.
int32_t KvNative::WorldObjectAttachJoint(int32_t _world, int32_t _object, int32_t _base, int32_t _joint) {
    return Call::Get<int32_t>(-1, KvWorldObjectAttachJoint, _world, _object, _base, _joint);
}
void KvNative::WorldObjectDetachJoint(int32_t _world, int32_t _object, int32_t _instance) {
    Call::Run(KvWorldObjectDetachJoint, _world, _object, _instance);
}
int32_t KvNative::WorldObjectAttachMotor(int32_t _world, int32_t _object, int32_t _base, int32_t _motor) {
    return Call::Get<int32_t>(-1, KvWorldObjectAttachMotor, _world, _object, _base, _motor);
}
void KvNative::WorldObjectDetachMotor(int32_t _world, int32_t _object, int32_t _instance) {
    Call::Run(KvWorldObjectDetachMotor, _world, _object, _instance);
}
// Writes skinned vertices into buffers owned by the caller, which must stay alive during the call.
// Positions and normals are both requested for `_count` vertices.
void KvNative::WorldObjectComputeSkinning(int32_t _world, int32_t _object, std::span<Vec3> _positions,
                                          std::span<Vec3> _normals, std::span<Vec4> _tangents, int32_t _offset,
                                          int32_t _count) {
    Vec3* positions = Call::First(_positions, "positions", _count);
    Vec3* normals = Call::First(_normals, "normals", _count);
    // Without a tangent per vertex the core is asked for none.
    Vec4* tangents = _tangents.size() == static_cast<std::size_t>(_count) ? _tangents.data() : nullptr;
    Call::RunNoWait(KvWorldObjectComputeSkinning, _world, _object, positions, normals, tangents, _offset, _count);
}

// --- Contact ---

int32_t KvNative::WorldObjectFirstContact(int32_t _world, int32_t _object) {
    // Starts a walk over the object's contacts: pass the returned ID to WorldObjectNextContact,
    // then each result in turn, and stop at -1, the value both wrappers begin with.
    return Call::Get<int32_t>(-1, KvWorldObjectFirstContact, _world, _object);
}
// Needs the object as well as the previous contact, since a contact joins two objects and the walk
// follows the list of just one of them.
int32_t KvNative::WorldObjectNextContact(int32_t _world, int32_t _object, int32_t _contact) {
    return Call::Get<int32_t>(-1, KvWorldObjectNextContact, _world, _object, _contact);
}
bool KvNative::WorldContactExists(int32_t _world, int32_t _contact) {
    return Call::GetYes(KvWorldContactExists, _world, _contact);
}
bool KvNative::WorldContactGetInfo(int32_t _world, int32_t _contact, int32_t& _objectA, int32_t& _objectB,
                                   Vec3& _avePosition, Vec3& _aveNormal, float& _minDistance, Vec3& _totalImpulse,
                                   Vec3& _relVelocity) {
    AsyncSync();
    int32_t empty = 0;
    CheckError(KvWorldContactGetInfo(_world, _contact, empty, _objectA, _objectB, _avePosition, _aveNormal,
                                     _minDistance, _totalImpulse, _relVelocity));
    // The core tells whether the contact is empty and the wrapper answers the opposite question:
    // `empty` of 0 gives true, 1 gives false. A caller should skip the contact's values when the
    // result is false.
    return empty == 0;
}

// --- Skin stream ---

bool KvNative::WorldObjectAttachSkinStream(int32_t _world, int32_t _object, const Platform::Mesh* _mesh) {
    // Null is a valid argument and is passed on as null, without building an adapter around a mesh
    // that is not there.
    if (!_mesh) return KvSkinStream::Attach(_world, _object, nullptr);
    // The adapter lives on the stack, so the pointer given to Attach holds only until this method
    // returns.
    const KvSkinMesh mesh(*_mesh);
    return KvSkinStream::Attach(_world, _object, &mesh);
}

// Same scheme as attaching, but the mesh and its adapter are not const here, because Upload takes
// a mesh it may modify. The adapter again lasts for this one call, so a new one is built on each
// upload.
bool KvNative::WorldObjectUploadSkinStream(int32_t _world, int32_t _object, Platform::Mesh* _mesh) {
    if (!_mesh) return KvSkinStream::Upload(_world, _object, nullptr);
    KvSkinMesh mesh(*_mesh);
    return KvSkinStream::Upload(_world, _object, &mesh);
}
