#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Mat4.h"
#include "platform/base/Vec3.h"
#include "runtime/assets/KvMatter.h"
#include "runtime/assets/KvTruss.h"
#include "runtime/components/KvBody.h"
#include "runtime/components/KvComponent.h"
#include "runtime/components/KvConstraint.h"
#include "runtime/components/KvRigidBody.h"
#include "runtime/components/KvSoftBody.h"
#include "runtime/components/KvStaticBody.h"
#include "runtime/components/KvWorld.h"
#include "runtime/native/KvNative.h"

// What the game above the physics (vehicles, gameplay, scenarios, mods,
// multiplayer) uses of the physics scene components: include this one header.
// Everything runs on the main thread. Calls through KvNative wait for an advance
// in flight first and log a failing engine status as an error, and the caller
// goes on with what its outputs held; reads marked "no wait" give the last
// finished state. The checks below pin the forms the game is written against.
//
// World and component base
//   KvWorld::instance()              the scene's world (made on a hidden object on first use);
//                                    vehicles add their drive step to its onBeforeStep
//   KvWorld::created()               whether one exists; for leaving its events at teardown
//   KvComponent::onBeforeStep        before each advance; the world's is the root, a body's its own
//   PropertyArrayRO / RW             indexed views: Count(), [i], Set(i, v) (RW); no range check
//
// Bodies (KvSoftBody, KvRigidBody, KvStaticBody on KvBody; tell them apart by dynamic_cast)
//   exists() (no wait), worldID(), currentTransform() (after the last advance, columns 0-2 the
//   axes, column 3 the origin), onCollision with its KvBody::Contact (bodyA, bodyB,
//   averagePosition, averageNormal, minimumDistance, totalImpulse, relativeVelocity)
//
// Soft bodies
//   Setup(13 settings) before enabling; truss(), massScale(), nodeCount(), linkCount(),
//   trussInstanceID(); nodePosition (world), linkLength (rest), linkPlastic (read and write:
//   the vehicles steer by it); linearVelocity(), angularVelocity() (no wait, zero without the
//   engine object); Activate(), ResetGroup(), ApplyImpulse (whole body or one node; below
//   2^-23 squared nothing), AddRigidVelocity (nothing without the engine object)
//
// Joints (KvConstraint)
//   Setup(base, snaps, disableCollision, enableMotor, axisNodeSet, maxTorque) before enabling;
//   Snap records; enableMotor(), attachedBody(); setMotorRate / setMotorTorque (reach a live
//   motor at once); isBroken() (also true without the attached body or the joint); Break();
//   onBreak, once, after the advance that broke it
//
// Assets
//   KvTruss: nodeMass, linkNodes, linksSet and FindLinkSet (null when absent); its text form
//   (KvTrussText) is a mod car's truss file. KvMatter: setStaticFriction, setSlidingFriction
//   (sent to a live engine matter, the sliding one capped by the static one)
//
// The five truss-instance calls of KvNative, with a body's worldID() and trussInstanceID():
//   TrussInstanceGetNodes, TrussInstanceSetNodePositions, TrussInstanceGetLinks,
//   TrussInstanceSetLinks, TrussInstanceAddRigidVelocity
namespace KvPhysicsServices {

using Platform::Mat4;
using Platform::Vec3;

static_assert(requires {
    { KvWorld::instance() } -> std::same_as<KvWorld&>;
});
static_assert(requires {
    { KvWorld::created() } -> std::same_as<bool>;
});
static_assert(requires(KvComponent & _c, std::function<void()> _listener) { _c.onBeforeStep.Add(_listener); });
static_assert(requires(const KvComponent::PropertyArrayRW<float>& _view) {
    { _view.Count() } -> std::same_as<int32_t>;
    { _view[0] } -> std::same_as<float>;
    _view.Set(0, 0.0f);
});

static_assert(std::derived_from<KvSoftBody, KvBody> && std::derived_from<KvRigidBody, KvBody> &&
              std::derived_from<KvStaticBody, KvBody>);
static_assert(requires(const KvBody& _b) {
    { _b.exists() } -> std::same_as<bool>;
    { _b.worldID() } -> std::same_as<int32_t>;
    { _b.currentTransform() } -> std::same_as<Mat4>;
});
static_assert(requires(KvBody & _b, std::function<void(const std::shared_ptr<const KvBody::Contact>&)> _listener) {
    _b.onCollision.Add(_listener);
});
static_assert(requires(const KvBody::Contact& _c) {
    { _c.bodyA.get() } -> std::same_as<KvBody*>;
    { _c.bodyB.get() } -> std::same_as<KvBody*>;
    { _c.averagePosition } -> std::convertible_to<Vec3>;
    { _c.averageNormal } -> std::convertible_to<Vec3>;
    { _c.minimumDistance } -> std::convertible_to<float>;
    { _c.totalImpulse } -> std::convertible_to<Vec3>;
    { _c.relativeVelocity } -> std::convertible_to<Vec3>;
});

static_assert(requires(KvSoftBody & _b, std::shared_ptr<KvTruss> _truss, KvSoftBody::Matters _matters) {
    _b.Setup(_truss, _matters, true, 0.01f, true, false, 0.0f, 1.0f, false, 1.0f, true, 0.2f, 2.0f);
    { _b.truss() } -> std::convertible_to<std::shared_ptr<KvTruss>>;
    { _b.massScale() } -> std::same_as<float>;
    { _b.nodeCount() } -> std::same_as<int32_t>;
    { _b.linkCount() } -> std::same_as<int32_t>;
    { _b.trussInstanceID() } -> std::same_as<int32_t>;
    { _b.nodePosition() } -> std::same_as<KvComponent::PropertyArrayRO<Vec3>>;
    { _b.linkLength() } -> std::same_as<KvComponent::PropertyArrayRO<float>>;
    { _b.linkPlastic() } -> std::same_as<KvComponent::PropertyArrayRW<float>>;
    { _b.linearVelocity() } -> std::same_as<Vec3>;
    { _b.angularVelocity() } -> std::same_as<Vec3>;
    _b.Activate();
    _b.ResetGroup();
    _b.ApplyImpulse(Vec3{});
    _b.ApplyImpulse(Vec3{}, int32_t{0});
    _b.AddRigidVelocity(Vec3{}, Vec3{}, Vec3{});
});

static_assert(requires(KvConstraint & _c, KvBody* _base, std::vector<KvConstraint::Snap> _snaps,
                       KvConstraint::OnBreakFn _listener) {
    _c.Setup(_base, _snaps, true, true, std::string(), 0.0f);
    { _c.enableMotor() } -> std::same_as<bool>;
    { _c.attachedBody() } -> std::same_as<KvSoftBody*>;
    _c.setMotorRate(0.0f);
    _c.setMotorTorque(0.0f);
    { _c.isBroken() } -> std::same_as<bool>;
    _c.Break();
    _c.onBreak.Add(_listener);
});
static_assert(requires(KvConstraint::Snap _s) {
    { _s.type } -> std::convertible_to<KvConstraint::SnapType>;
    { _s.node } -> std::convertible_to<std::string>;
    { _s.featureB } -> std::convertible_to<std::string>;
    { _s.minLimit } -> std::convertible_to<float>;
    { _s.maxLimit } -> std::convertible_to<float>;
    { _s.strength } -> std::convertible_to<float>;
    { _s.master } -> std::convertible_to<bool>;
    { _s.show } -> std::convertible_to<bool>;
});

static_assert(requires(KvTruss & _t) {
    { _t.nodeMass } -> std::convertible_to<std::vector<float>>;
    { _t.linkNodes } -> std::convertible_to<std::vector<int32_t>>;
    { _t.linksSet } -> std::convertible_to<std::vector<KvTruss::NamedSet>>;
    { _t.FindLinkSet(std::string_view()) } -> std::same_as<std::vector<int32_t>*>;
});
static_assert(requires(KvMatter & _m) {
    _m.setStaticFriction(0.0f);
    _m.setSlidingFriction(0.0f);
});

static_assert(requires(std::span<Vec3> _nodes, std::span<const Vec3> _positions, std::span<float> _plastic,
                       std::span<const float> _written) {
    KvNative::TrussInstanceGetNodes(0, 0, _nodes, _nodes, 0);
    KvNative::TrussInstanceSetNodePositions(0, 0, _positions, 0, 0);
    KvNative::TrussInstanceGetLinks(0, 0, _plastic, 0);
    KvNative::TrussInstanceSetLinks(0, 0, _written, 0);
    KvNative::TrussInstanceAddRigidVelocity(0, 0, Vec3{}, Vec3{}, Vec3{});
});

} // namespace KvPhysicsServices
