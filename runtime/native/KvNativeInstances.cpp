// Wrappers of the per-world instances: soft bodies, rigid instances, joints, motors.
#include "runtime/native/KvNativeCall.h"

using namespace Lattix;
using Call = KvNativeCall;

namespace {

// Starting value for the single-vector reads below. CheckError returns normally after logging, so
// when a core call fails before writing, the caller receives this zero vector.
const KvNative::Vec3 Zero{0.0f, 0.0f, 0.0f};

} // namespace

// --- Truss instance ---

void KvNative::TrussInstanceGetNodes(int32_t _world, int32_t _instance, std::span<Vec3> _positions,
                                     std::span<Vec3> _velocities, int32_t _offset) {
    // The count comes from _positions alone, and _velocities must hold at least as many entries.
    // With 8 positions, 6 velocities throw std::invalid_argument before the core is called, while
    // 10 pass and the last two stay outside the call.
    const int32_t count = static_cast<int32_t>(_positions.size());
    Call::Run(KvTrussInstanceGetNodes, _world, _instance, Call::First(_positions, "positions", count),
              Call::First(_velocities, "velocities", count), _offset, count);
}
KvNative::Vec3 KvNative::TrussInstanceGetNodePosition(int32_t _world, int32_t _instance, int32_t _node) {
    // Reads one node through the bulk call, with one-element spans over the locals and the node
    // index as the offset. First rejects an empty span, so the velocity has to be fetched too and
    // is then dropped.
    Vec3 position = Zero, velocity = Zero;
    TrussInstanceGetNodes(_world, _instance, {&position, 1}, {&velocity, 1}, _node);
    return position;
}
KvNative::Vec3 KvNative::TrussInstanceGetNodeVelocity(int32_t _world, int32_t _instance, int32_t _node) {
    Vec3 position = Zero, velocity = Zero;
    TrussInstanceGetNodes(_world, _instance, {&position, 1}, {&velocity, 1}, _node);
    return velocity;
}
void KvNative::TrussInstanceSetNodePositions(int32_t _world, int32_t _instance, std::span<const Vec3> _positions,
                                             int32_t _offset, int32_t _count) {
    // Here the count is the caller's and not the span's size: 10 positions with _count 4 send 4,
    // and _count 12 throws. A _count of zero or less still needs one entry in the span and reaches
    // the core unchanged.
    Call::Run(KvTrussInstanceSetNodePositions, _world, _instance, Call::First(_positions, "positions", _count), _offset,
              _count);
}
void KvNative::TrussInstanceAddRigidVelocity(int32_t _world, int32_t _instance, Vec3 _linear, Vec3 _angular,
                                             Vec3 _center) {
    Call::Run(KvTrussInstanceAddRigidVelocity, _world, _instance, _linear, _angular, _center);
}
void KvNative::TrussInstanceSetLinks(int32_t _world, int32_t _instance, std::span<const float> _plastic,
                                     int32_t _offset) {
    // The span's size decides how many links are written from _offset on. An empty span gives
    // count 0, which First turns into an exception, so an empty write is not a silent no-op.
    const int32_t count = static_cast<int32_t>(_plastic.size());
    Call::Run(KvTrussInstanceSetLinks, _world, _instance, Call::First(_plastic, "plastic", count), _offset, count);
}
void KvNative::TrussInstanceGetLinks(int32_t _world, int32_t _instance, std::span<float> _plastic, int32_t _offset) {
    const int32_t count = static_cast<int32_t>(_plastic.size());
    Call::Run(KvTrussInstanceGetLinks, _world, _instance, Call::First(_plastic, "plastic", count), _offset, count);
}
float KvNative::TrussInstanceGetLinkPlastic(int32_t _world, int32_t _instance, int32_t _link) {
    // Returned as it stands when the read fails, so a failure looks the same as a link whose
    // plastic value is 0.
    float plastic = 0.0f;
    TrussInstanceGetLinks(_world, _instance, {&plastic, 1}, _link);
    return plastic;
}
void KvNative::TrussInstanceSetLinkPlastic(int32_t _world, int32_t _instance, int32_t _link, float _plastic) {
    // Wraps the by-value parameter as a one-element array, with the link index as the offset. The
    // address is valid only until this method returns.
    TrussInstanceSetLinks(_world, _instance, {&_plastic, 1}, _link);
}
void KvNative::TrussInstanceActivate(int32_t _world, int32_t _instance) {
    Call::Run(KvTrussInstanceActivate, _world, _instance);
}
void KvNative::TrussInstanceSetInternalPressure(int32_t _world, int32_t _instance, float _pressure) {
    Call::Run(KvTrussInstanceSetInternalPressure, _world, _instance, _pressure);
}
float KvNative::TrussInstanceGetInternalPressure(int32_t _world, int32_t _instance) {
    // The literal does two jobs: it is the result when the call fails, and it makes Get's T a
    // float. A plain 0 would deduce int and hand the core an int output.
    return Call::Get(0.0f, KvTrussInstanceGetInternalPressure, _world, _instance);
}
void KvNative::TrussInstanceSetAdiabaticIndex(int32_t _world, int32_t _instance, float _adiabat) {
    Call::Run(KvTrussInstanceSetAdiabaticIndex, _world, _instance, _adiabat);
}
float KvNative::TrussInstanceGetAdiabaticIndex(int32_t _world, int32_t _instance) {
    return Call::Get(0.0f, KvTrussInstanceGetAdiabaticIndex, _world, _instance);
}
void KvNative::TrussInstanceSetDeactivationSpeed(int32_t _world, int32_t _instance, float _speed) {
    Call::Run(KvTrussInstanceSetDeactivationSpeed, _world, _instance, _speed);
}
float KvNative::TrussInstanceGetDeactivationSpeed(int32_t _world, int32_t _instance) {
    return Call::Get(0.0f, KvTrussInstanceGetDeactivationSpeed, _world, _instance);
}
void KvNative::TrussInstanceSetDeactivationTime(int32_t _world, int32_t _instance, float _time) {
    Call::Run(KvTrussInstanceSetDeactivationTime, _world, _instance, _time);
}
float KvNative::TrussInstanceGetDeactivationTime(int32_t _world, int32_t _instance) {
    return Call::Get(0.0f, KvTrussInstanceGetDeactivationTime, _world, _instance);
}
void KvNative::TrussInstanceSetMassScale(int32_t _world, int32_t _instance, float _massScale) {
    Call::Run(KvTrussInstanceSetMassScale, _world, _instance, _massScale);
}
float KvNative::TrussInstanceGetMassScale(int32_t _world, int32_t _instance) {
    // The preset is 1 and not 0, so a failed read gives a scale that leaves a mass unchanged when
    // multiplied by it.
    return Call::Get(1.0f, KvTrussInstanceGetMassScale, _world, _instance);
}
void KvNative::TrussInstanceAdjustMass(int32_t _world, int32_t _instance, float _mass) {
    Call::Run(KvTrussInstanceAdjustMass, _world, _instance, _mass);
}
void KvNative::TrussInstanceSetFastRotation(int32_t _world, int32_t _instance, bool _yes) {
    // The bool crosses to the core as 1 or 0. The getter below reads an int32_t back and takes any
    // non-zero value as true, with false standing for a failed call.
    Call::Run(KvTrussInstanceSetFastRotation, _world, _instance, Call::Flag(_yes));
}
bool KvNative::TrussInstanceGetFastRotation(int32_t _world, int32_t _instance) {
    return Call::GetYes(KvTrussInstanceGetFastRotation, _world, _instance);
}
void KvNative::TrussInstanceApplyImpulse(int32_t _world, int32_t _instance, Vec3 _impulse) {
    // The trailing arguments pick the core function: none goes to the instance call, a node index
    // to the node call, and a point with a face index to the face call. All three share a name
    // here but are separate functions in the core.
    Call::Run(KvTrussInstanceApplyImpulse, _world, _instance, _impulse);
}
void KvNative::TrussInstanceApplyImpulse(int32_t _world, int32_t _instance, Vec3 _impulse, int32_t _node) {
    Call::Run(KvTrussInstanceApplyNodeImpulse, _world, _instance, _impulse, _node);
}
void KvNative::TrussInstanceApplyImpulse(int32_t _world, int32_t _instance, Vec3 _impulse, Vec3 _point, int32_t _face) {
    Call::Run(KvTrussInstanceApplyFaceImpulse, _world, _instance, _impulse, _point, _face);
}

// --- Rigid instance ---

void KvNative::RigidInstanceActivate(int32_t _world, int32_t _instance) {
    Call::Run(KvRigidInstanceActivate, _world, _instance);
}
void KvNative::RigidInstanceSetLocation(int32_t _world, int32_t _instance, Vec3 _position, Quat _rotation) {
    Call::Run(KvRigidInstanceSetLocation, _world, _instance, _position, _rotation);
}
void KvNative::RigidInstanceGetLocation(int32_t _world, int32_t _instance, Vec3& _position, Quat& _rotation) {
    // Run takes its arguments by value, so without std::ref the core would fill copies and the
    // caller's variables would stay unchanged. Nothing is preset: after a failure they hold
    // whatever they held before, unless the core wrote to them.
    Call::Run(KvRigidInstanceGetLocation, _world, _instance, std::ref(_position), std::ref(_rotation));
}
void KvNative::RigidInstanceSetVelocity(int32_t _world, int32_t _instance, Vec3 _linear, Vec3 _angular) {
    Call::Run(KvRigidInstanceSetVelocity, _world, _instance, _linear, _angular);
}
void KvNative::RigidInstanceGetVelocity(int32_t _world, int32_t _instance, Vec3& _linear, Vec3& _angular) {
    Call::Run(KvRigidInstanceGetVelocity, _world, _instance, std::ref(_linear), std::ref(_angular));
}
KvNative::Vec3 KvNative::RigidInstanceGetLinearVelocity(int32_t _world, int32_t _instance) {
    // The core returns both velocities in one call, so the unused one is read and dropped. The
    // zeros matter because RigidInstanceGetVelocity does not preset its outputs.
    Vec3 linear = Zero, angular = Zero;
    RigidInstanceGetVelocity(_world, _instance, linear, angular);
    return linear;
}
KvNative::Vec3 KvNative::RigidInstanceGetAngularVelocity(int32_t _world, int32_t _instance) {
    Vec3 linear = Zero, angular = Zero;
    RigidInstanceGetVelocity(_world, _instance, linear, angular);
    return angular;
}
void KvNative::RigidInstanceExtractForces(int32_t _world, int32_t _instance, Vec3& _force, Vec3& _torque) {
    // Failures are logged and not returned, so a caller that must not pick up stale values should
    // initialise both vectors first.
    Call::Run(KvRigidInstanceExtractForces, _world, _instance, std::ref(_force), std::ref(_torque));
}
void KvNative::RigidInstanceSetDeactivationSpeed(int32_t _world, int32_t _instance, float _speed) {
    Call::Run(KvRigidInstanceSetDeactivationSpeed, _world, _instance, _speed);
}
float KvNative::RigidInstanceGetDeactivationSpeed(int32_t _world, int32_t _instance) {
    return Call::Get(0.0f, KvRigidInstanceGetDeactivationSpeed, _world, _instance);
}
void KvNative::RigidInstanceSetDeactivationTime(int32_t _world, int32_t _instance, float _time) {
    Call::Run(KvRigidInstanceSetDeactivationTime, _world, _instance, _time);
}
float KvNative::RigidInstanceGetDeactivationTime(int32_t _world, int32_t _instance) {
    return Call::Get(0.0f, KvRigidInstanceGetDeactivationTime, _world, _instance);
}

// --- Joint and motor instances ---

void KvNative::JointInstanceBreak(int32_t _world, int32_t _instance) {
    Call::Run(KvJointInstanceBreak, _world, _instance);
}
bool KvNative::JointInstanceIsBroken(int32_t _world, int32_t _instance) {
    // A failed call also gives false, so false alone does not prove that the joint exists and
    // holds. Comparing BreakRequests before and after the call tells the two apart.
    return Call::GetYes(KvJointInstanceIsBroken, _world, _instance);
}
void KvNative::MotorInstanceSetRate(int32_t _world, int32_t _instance, float _rate) {
    Call::Run(KvMotorInstanceSetRate, _world, _instance, _rate);
}
float KvNative::MotorInstanceGetRate(int32_t _world, int32_t _instance) {
    // A rate of 0 is either the stored value or a failed read; the same goes for the torque getter
    // below.
    return Call::Get(0.0f, KvMotorInstanceGetRate, _world, _instance);
}
void KvNative::MotorInstanceSetTorque(int32_t _world, int32_t _instance, float _torque) {
    Call::Run(KvMotorInstanceSetTorque, _world, _instance, _torque);
}
float KvNative::MotorInstanceGetTorque(int32_t _world, int32_t _instance) {
    return Call::Get(0.0f, KvMotorInstanceGetTorque, _world, _instance);
}
