#pragma once

#include "platform/base/Mat4.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Object.h"

namespace Platform {

class GameObject;

// The pose of a scene object relative to its parent (or the world for a root):
// the local fields are the state, the world values follow from the parents.
class Transform final : public Object {
public:
    Vec3 localPosition{0.0f, 0.0f, 0.0f};
    Quat localRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 localScale{1.0f, 1.0f, 1.0f};

    GameObject& gameObject() const { return *m_gameObject; }

    Vec3 position() const;
    void setPosition(Vec3 _position);
    Quat rotation() const;
    void setRotation(Quat _rotation);
    void SetPositionAndRotation(Vec3 _position, Quat _rotation);
    // The world scale as a vector; exact only while no rotated parent scales unevenly.
    Vec3 lossyScale() const;

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;

    // The local axes in world space: z, x and y.
    Vec3 forward() const { return rotation() * Vec3{0.0f, 0.0f, 1.0f}; }
    Vec3 right() const { return rotation() * Vec3{1.0f, 0.0f, 0.0f}; }
    Vec3 up() const { return rotation() * Vec3{0.0f, 1.0f, 0.0f}; }

    // Local points to world points (scale, rotation and position) and back.
    Vec3 TransformPoint(Vec3 _point) const;
    Vec3 InverseTransformPoint(Vec3 _point) const;
    // Local directions to world directions (rotation only) and back.
    Vec3 TransformDirection(Vec3 _direction) const;
    Vec3 InverseTransformDirection(Vec3 _direction) const;

    // Turns forward towards _target (a world point), up as close to _worldUp as it can.
    void LookAt(Vec3 _target, Vec3 _worldUp = {0.0f, 1.0f, 0.0f});

private:
    friend class GameObject;
    friend class SceneRuntime;

    explicit Transform(GameObject& _gameObject) : m_gameObject(&_gameObject) {}

    const Transform* parentTransform() const;

    GameObject* m_gameObject;
};

} // namespace Platform
