/*
 * Derives world poses from the local fields by walking up the parents on each call; no world value
 * is cached, so a changed parent shows at once and the cost grows with depth. Setters go the other
 * way: they convert a world value into the parent's space and store only the local result.
 */
#include "platform/scene/Transform.h"

#include <cmath>

#include "platform/scene/GameObject.h"

namespace Platform {

const Transform* Transform::parentTransform() const {
    const GameObject* parent = m_gameObject->parent();
    return parent ? &parent->transform() : nullptr;
}

Vec3 Transform::position() const {
    const Transform* parent = parentTransform();
    return parent ? parent->TransformPoint(localPosition) : localPosition;
}

void Transform::setPosition(Vec3 _position) {
    const Transform* parent = parentTransform();
    localPosition = parent ? parent->InverseTransformPoint(_position) : _position;
}

Quat Transform::rotation() const {
    const Transform* parent = parentTransform();
    return parent ? parent->rotation() * localRotation : localRotation;
}

void Transform::setRotation(Quat _rotation) {
    const Transform* parent = parentTransform();
    // Undoes the parent's turn first: under a parent turned 90 degrees about y, a world rotation
    // of the same 90 degrees is stored as no local rotation.
    localRotation = parent ? Inverse(parent->rotation()) * _rotation : _rotation;
}

void Transform::SetPositionAndRotation(Vec3 _position, Quat _rotation) {
    // Either order gives the same result, as both conversions depend on the parent alone.
    setPosition(_position);
    setRotation(_rotation);
}

Vec3 Transform::lossyScale() const {
    const Transform* parent = parentTransform();
    return parent ? Scale(parent->lossyScale(), localScale) : localScale;
}

Mat4 Transform::localToWorldMatrix() const {
    Mat4 local = Mat4::TRS(localPosition, localRotation, localScale);
    const Transform* parent = parentTransform();
    return parent ? parent->localToWorldMatrix() * local : local;
}

Mat4 Transform::worldToLocalMatrix() const {
    Mat4 local = Mat4::InverseTRS(localPosition, localRotation, localScale);
    const Transform* parent = parentTransform();
    // The inverse of parent * local reverses the order, so the parent's inverse acts on the point
    // first.
    return parent ? local * parent->worldToLocalMatrix() : local;
}

Vec3 Transform::TransformPoint(Vec3 _point) const {
    // Scale, then rotation, then position: with scale 2 and position (5, 0, 0), unrotated, the
    // point (1, 0, 0) becomes (7, 0, 0) in the parent's space.
    Vec3 inParent = localPosition + localRotation * Scale(localScale, _point);
    const Transform* parent = parentTransform();
    return parent ? parent->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(Vec3 _point) const {
    const Transform* parent = parentTransform();
    Vec3 inParent = parent ? parent->InverseTransformPoint(_point) : _point;
    Vec3 unrotated = Inverse(localRotation) * (inParent - localPosition);
    // An axis scaled to 0 cannot be undone; it yields 0 so that no infinity or NaN gets into a
    // stored position.
    auto divide = [](float _a, float _b) { return _b != 0.0f ? _a / _b : 0.0f; };
    return {divide(unrotated.x, localScale.x), divide(unrotated.y, localScale.y), divide(unrotated.z, localScale.z)};
}

Vec3 Transform::TransformDirection(Vec3 _direction) const { return rotation() * _direction; }
Vec3 Transform::InverseTransformDirection(Vec3 _direction) const { return Inverse(rotation()) * _direction; }

void Transform::LookAt(Vec3 _target, Vec3 _worldUp) {
    Vec3 forward = _target - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (LengthSquared(forward) == 0.0f) return;
    setRotation(Quat::LookRotation(forward, _worldUp));
}

} // namespace Platform
