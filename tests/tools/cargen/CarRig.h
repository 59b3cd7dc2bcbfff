/*
 * Builds a drivable car in a physics world of its own for the tests, and takes it down again. The
 * constructor sets up the world and the floor, spawns the body, then spawns each wheel and ties it
 * to the body with a joint and a motor. Tests then add a wall, launch the car or set motors
 * through the public ids, advance time with Simulate and read nodes, velocities and plastic
 * offsets back. The rig owns the world and every asset it creates, and its destructor releases
 * them.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/base/Mat4.h"
#include "platform/base/Vec3.h"
#include "runtime/native/KvNative.h"
#include "tools/cargen/generator/CarGenerator.h"
#include "tools/cargen/generator/CarSoftBody.h"

namespace CargenTest {

using Platform::Mat4;
using Platform::Vec3;

// A generated car assembled through KvNative as the car template will do it:
// the body and four wheels with the car soft-body settings, each wheel held by
// its node snaps and turned by a motor about its axis, on a flat static floor
// (y = 0) in a world with gravity down y.
class CarRig {
public:
    // Ids of one soft body in the world. The node count is kept because the buffers for reading
    // nodes are sized by it.
    struct Body {
        int32_t object = -1, instance = -1, nodes = 0;
    };

    // The car is kept by reference and has to outlive the rig. The lift raises body and wheels
    // alike, so the joints start unstrained by it; without sleep, no body is ever allowed to come
    // to rest for good.
    explicit CarRig(const GeneratedCar& _car, float _lift = 0.0f, bool _sleep = true) : m_car(_car), m_sleep(_sleep) {
        world = KvNative::CreateWorld();
        // The world settings of the game's scenes: eight substeps of three iterations.
        KvNative::WorldSetSimulationStep(world, Step);
        // A power of two: 2^3 = 8 substeps.
        KvNative::WorldSetSimulationSubstepPower(world, 3);
        KvNative::WorldSetSolverIterations(world, 3);
        KvNative::WorldSetGlobalGravity(world, Vec3{0.0f, -9.81f, 0.0f});
        KvNative::WorldSetColliding(world, 0, 0, true);
        BuildFloor();
        m_matter = KvNative::CreateMatter();
        m_bodyTruss = KvNative::CreateTruss(_car.body.get());
        m_wheelTruss = KvNative::CreateTruss(_car.wheel.get());

        // The body has to exist before the wheels, since each joint and motor is attached between
        // a wheel's object and the body's.
        body = Spawn(m_bodyTruss, *_car.body, Translation(Vec3{0.0f, _lift, 0.0f}),
                     CarSoftBody::Body(*_car.body, _car.description.BodyMass()));
        for (const CarLayout::Wheel& wheel : _car.wheels) {
            Mat4 at = Translation(wheel.position + Vec3{0.0f, _lift, 0.0f});
            // Half a turn about y negates the x and z columns and leaves y and the position alone.
            // Only a yaw of exactly 180 is handled; any other leaves the wheel unturned.
            if (wheel.yaw == 180.0f) {
                at.c0 = Platform::Vec4{-1.0f, 0.0f, 0.0f, 0.0f};
                at.c2 = Platform::Vec4{0.0f, 0.0f, -1.0f, 0.0f};
            }
            const Body w = Spawn(m_wheelTruss, *_car.wheel, at, CarSoftBody::Wheel());
            wheels.push_back(w);
            const int32_t joint = KvNative::CreateJoint();
            KvNative::JointSetFlags(joint, 1);
            // Each snap pairs a node of the wheel with one of the body, both looked up by the name
            // of their node set.
            for (const CarLayout::Snap& snap : wheel.snaps)
                KvNative::JointSnapToNode(joint, One(*_car.wheel, snap.node), 0.0f, 0.0f,
                                          _car.description.wheel.snapStrength, 1, One(*_car.body, snap.featureB));
            // Two ids come of each joint and motor: the attached instance, which calls on the
            // world take, and the asset, which the destructor has to destroy.
            joints.push_back(KvNative::WorldObjectAttachJoint(world, w.object, body.object, joint));
            m_joints.push_back(joint);
            const int32_t motor = KvNative::CreateMotor();
            const std::vector<int32_t>& axis = *_car.wheel->FindNodeSet(CarLayout::AxisSet);
            KvNative::MotorSetAxis(motor, axis[0], axis[1]);
            motors.push_back(KvNative::WorldObjectAttachMotor(world, w.object, body.object, motor));
            m_motors.push_back(motor);
        }
    }

    ~CarRig() {
        // The world goes first, while the assets its objects were attached to still exist. Meshes
        // go last, after the shapes made from them.
        KvNative::DestroyWorld(world);
        for (const int32_t shape : m_shapes) KvNative::DestroyShape(shape);
        for (const int32_t joint : m_joints) KvNative::DestroyJoint(joint);
        for (const int32_t motor : m_motors) KvNative::DestroyMotor(motor);
        KvNative::ReleaseTruss(m_bodyTruss);
        KvNative::ReleaseTruss(m_wheelTruss);
        KvNative::DestroyMatter(m_matter);
        for (const int32_t mesh : m_meshes) KvNative::DestroyMesh(mesh);
    }

    CarRig(const CarRig&) = delete;
    CarRig& operator=(const CarRig&) = delete;

    // A static wall across the car's path, facing back at it, `_z` m ahead.
    void AddWall(float _z) {
        const int32_t mesh = KvNative::CreateMesh();
        const std::vector<Vec3> vertices = {{-5, 0, _z}, {5, 0, _z}, {5, 4, _z}, {-5, 4, _z}};
        const std::vector<Vec3> normals(4, Vec3{0, 0, -1});
        KvNative::MeshSetVertices(mesh, vertices, normals, {});
        // Wound to agree with the normals: the corners 0, 2, 1 give a cross product along -z,
        // towards the oncoming car.
        KvNative::MeshSetFaces(mesh, std::vector<int32_t>{0, 2, 1, 0, 3, 2}, std::vector<int32_t>{0, 0});
        AddStatic(mesh);
    }

    // Every body of the car moves forward (+z) at `_speed` m/s.
    void Launch(float _speed) {
        // The wheels get the same speed as the body, so the joints feel no jerk. It is added to
        // the velocity a body already has.
        for (const Body* b : Bodies())
            KvNative::TrussInstanceAddRigidVelocity(world, b->instance, Vec3{0, 0, _speed}, Vec3{0, 0, 0},
                                                    Vec3{0, 0, 0});
    }

    // The plastic offsets of the body's links, m.
    std::vector<float> BodyPlastic() const {
        // Sized beforehand, one entry to a link, so the index of an entry is the index of its
        // link.
        std::vector<float> plastic(static_cast<std::size_t>(m_car.body->linkCount()));
        KvNative::TrussInstanceGetLinks(world, body.instance, plastic, 0);
        return plastic;
    }

    // The body first, then the wheels in the car's order. The pointers lead into this rig and hold
    // as long as it lives and its wheel list is not changed.
    std::vector<const Body*> Bodies() const {
        std::vector<const Body*> all{&body};
        for (const Body& w : wheels) all.push_back(&w);
        return all;
    }

    void Simulate(float _seconds) {
        // Rounded because 0.01 has no exact float: a quotient just below 50 would lose a step if
        // it were cut off.
        const int steps = static_cast<int>(std::lround(_seconds / Step));
        for (int i = 0; i < steps; ++i) KvNative::WorldAdvance(world);
    }

    // World positions of a body's nodes.
    std::vector<Vec3> Nodes(const Body& _body) const {
        std::vector<Vec3> positions(static_cast<std::size_t>(_body.nodes)), velocities(positions.size());
        KvNative::TrussInstanceGetNodes(world, _body.instance, positions, velocities, 0);
        const Mat4 m = KvNative::WorldObjectGetTransform(world, _body.object);
        // Only the object's translation is added, not its rotation, so the node positions are
        // taken to lie along the world's axes already, for the half-turned wheels too.
        for (Vec3& p : positions) p = p + Vec3{m.c3.x, m.c3.y, m.c3.z};
        return positions;
    }
    std::vector<Vec3> Velocities(const Body& _body) const {
        std::vector<Vec3> positions(static_cast<std::size_t>(_body.nodes)), velocities(positions.size());
        KvNative::TrussInstanceGetNodes(world, _body.instance, positions, velocities, 0);
        return velocities;
    }

    // Seconds of one advance. The world is set to it and Simulate divides by it, so the two have
    // to stay the same value.
    static constexpr float Step = 0.01f;

    int32_t world = -1;
    Body body;
    std::vector<Body> wheels;
    // Instance ids, parallel to wheels and to the car's own wheel list: index k means the same
    // wheel in all of them.
    std::vector<int32_t> joints, motors;

private:
    // Each inner brace is a column, so the offset stands in the last one, c3.
    static Mat4 Translation(Vec3 _p) { return Mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {_p.x, _p.y, _p.z, 1}}; }

    // The set has to exist and hold a node; the lookup is dereferenced without a check.
    static int32_t One(const KvTruss& _truss, const std::string& _set) { return _truss.FindNodeSet(_set)->at(0); }

    void BuildFloor() {
        constexpr float h = 100.0f;
        const int32_t mesh = KvNative::CreateMesh();
        // A square of 200 m by 200 m around the origin, wound so that both triangles face up.
        const std::vector<Vec3> vertices = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
        const std::vector<Vec3> normals(4, Vec3{0, 1, 0});
        KvNative::MeshSetVertices(mesh, vertices, normals, {});
        KvNative::MeshSetFaces(mesh, std::vector<int32_t>{0, 1, 2, 0, 2, 3}, std::vector<int32_t>{0, 0});
        AddStatic(mesh);
    }

    // Turns a mesh into a fixed obstacle: the object gets a shape but no truss. Mesh and shape are
    // noted for the destructor, while the object goes with the world.
    void AddStatic(int32_t _mesh) {
        m_meshes.push_back(_mesh);
        const int32_t shape = KvNative::CreateShape();
        KvNative::ShapeSetMesh(shape, _mesh);
        KvNative::ShapeSetMargin(shape, 0.01f);
        m_shapes.push_back(shape);
        const int32_t object = KvNative::WorldCreateObject(world, Translation(Vec3{0, 0, 0}));
        KvNative::WorldObjectAttachShape(world, object, shape);
        KvNative::WorldObjectSetEnabled(world, object, true);
    }

    // A soft body set up as the soft-body component does it.
    Body Spawn(int32_t _truss, const KvTruss& _asset, const Mat4& _at, const CarSoftBody& _settings) {
        Body b;
        b.object = KvNative::WorldCreateObject(world, _at);
        KvNative::WorldObjectSetEnabled(world, b.object, true);
        b.instance = KvNative::WorldObjectAttachTruss(world, b.object, _truss);
        b.nodes = _asset.nodeCount();
        KvNative::TrussInstanceSetMassScale(world, b.instance, _settings.massScale);
        // Each colliding body gets its own shape over the shared truss, and all of them use the
        // rig's single matter.
        if (_settings.collision) {
            const int32_t shape = KvNative::CreateShape();
            KvNative::ShapeSetTruss(shape, _truss);
            KvNative::ShapeSetMatterCount(shape, 1);
            KvNative::ShapeSetMatters(shape, std::vector<int32_t>{m_matter}, 0, 1);
            KvNative::ShapeSetMargin(shape, _settings.margin);
            KvNative::WorldObjectAttachShape(world, b.object, shape);
            m_shapes.push_back(shape);
        }
        // A body without filling gets a pressure and an adiabatic index of 0, whatever its
        // settings hold.
        KvNative::TrussInstanceSetInternalPressure(world, b.instance,
                                                   _settings.filling ? _settings.internalPressure : 0.0f);
        KvNative::TrussInstanceSetAdiabaticIndex(world, b.instance,
                                                 _settings.filling ? _settings.adiabaticIndex : 0.0f);
        KvNative::WorldObjectSetActive(world, b.object, true);
        const bool sleep = _settings.deactivation && m_sleep;
        KvNative::TrussInstanceSetDeactivationSpeed(world, b.instance, sleep ? _settings.deactivationSpeed : 0.0f);
        // With sleep off, the speed limit is 0 and the time is the largest finite float, so no
        // rest lasts long enough to put the body to sleep. Both the settings and the rig have to
        // allow sleep.
        KvNative::TrussInstanceSetDeactivationTime(world, b.instance,
                                                   sleep ? _settings.deactivationTime : 3.4028235e38f);
        if (_settings.fastRotation) KvNative::TrussInstanceSetFastRotation(world, b.instance, true);
        return b;
    }

    const GeneratedCar& m_car;
    bool m_sleep = true;
    int32_t m_matter = -1, m_bodyTruss = -1, m_wheelTruss = -1;
    std::vector<int32_t> m_shapes, m_meshes, m_joints, m_motors;
};

} // namespace CargenTest
