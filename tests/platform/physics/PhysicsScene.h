#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"

// Scenes for the physics tests: objects with colliders and bodies, and a runner that
// pays out exactly one fixed step (0.02 s) a frame.
namespace PhysicsTest {

class PhysicsScene : public testing::Test {
protected:
    // The layer matrix is the process's; put it back for the next test.
    ~PhysicsScene() override {
        for (int a = 0; a < Platform::Physics::LayerCount; ++a) {
            for (int b = a; b < Platform::Physics::LayerCount; ++b)
                Platform::Physics::IgnoreLayerCollision(a, b, false);
        }
    }

    Platform::HeadlessRunner runner{0.02};

    void Steps(int _count) { runner.RunFrames(_count); }

    static Platform::GameObject& Object(std::string _name, Platform::Vec3 _position) {
        Platform::GameObject& object = Platform::GameObject::Create(std::move(_name));
        object.transform().localPosition = _position;
        return object;
    }

    static Platform::BoxCollider& Box(std::string _name, Platform::Vec3 _position, Platform::Vec3 _size) {
        auto& box = Object(std::move(_name), _position).AddComponent<Platform::BoxCollider>();
        box.setSize(_size);
        return box;
    }

    static Platform::SphereCollider& Sphere(std::string _name, Platform::Vec3 _position, float _radius) {
        auto& sphere = Object(std::move(_name), _position).AddComponent<Platform::SphereCollider>();
        sphere.setRadius(_radius);
        return sphere;
    }

    static Platform::RigidBody& Body(Platform::Collider& _collider) {
        return _collider.gameObject().AddComponent<Platform::RigidBody>();
    }

    // A flat square of two triangles, _half metres from its centre to each side, facing up.
    static Platform::MeshCollider& FlatMesh(std::string _name, Platform::Vec3 _position, float _half) {
        auto& mesh = Object(std::move(_name), _position).AddComponent<Platform::MeshCollider>();
        std::vector<Platform::Vec3> vertices{
            {-_half, 0.0f, -_half}, {_half, 0.0f, -_half}, {_half, 0.0f, _half}, {-_half, 0.0f, _half}};
        std::vector<int> indices{0, 2, 1, 0, 3, 2};
        EXPECT_TRUE(mesh.SetSharedMesh(vertices, indices));
        return mesh;
    }

    // A terrain of _resolution samples a side over _size, its heights from _height(x, z)
    // in sample units.
    template <class F>
    static Platform::TerrainCollider& Terrain(std::string _name, Platform::Vec3 _position, int _resolution,
                                              Platform::Vec3 _size, F _height) {
        std::vector<float> heights;
        for (int z = 0; z < _resolution; ++z) {
            for (int x = 0; x < _resolution; ++x) heights.push_back(_height(x, z));
        }
        auto& terrain = Object(std::move(_name), _position).AddComponent<Platform::TerrainCollider>();
        terrain.setTerrainData(std::make_shared<Platform::TerrainData>(_resolution, heights, _size));
        return terrain;
    }
};

} // namespace PhysicsTest
