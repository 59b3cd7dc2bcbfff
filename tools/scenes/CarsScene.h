#pragma once

#include <cmath>
#include <vector>

#include "tools/scenes/LattixScenes.h"
#include "tools/scenes/Scene.h"

namespace LattixScenes {

// "cars": car-like soft trusses on four gas-filled soft wheels, each wheel held
// by two node snaps on its hub nodes and driven by a motor about them, on a
// terrain, pairs of cars driving head on into each other. y is up, as in the
// scene layer; a car's x axis points forward, its z axis across.
struct CarsSettings {
    int cars = 8;
    float step = 0.01f; // s
    int iterations = 5;
    int substepPower = 0;
    float spacing = 0.3f;                          // m, of the body lattice
    Material body{4.0f, 150000.0f, 300.0f, 0.03f}; // 290 nodes
    Material tyre{1.0f, 40000.0f, 40.0f, 0.2f};    // rim nodes
    float hubMass = 2.0f;                          // kg per hub node
    float wheelRadius = 0.35f;                     // m
    int rimNodes = 12;                             // per side of a wheel
    float tyrePressure = 30000.0f;                 // Pa above ambient
    float adiabat = 1.4f;
    float speed = 8.0f;            // m/s the motors drive towards
    float torque = 400.0f;         // N m per wheel
    float snapStrength = 80000.0f; // N per hub snap
    float gap = 14.0f;             // m between the two cars of a pair at the start
    float lane = 5.0f;             // m between pairs
};

// The terrain's height (y) at world (x, z): gentle waves.
inline float CarsTerrainHeight(float _x, float _z) {
    return 0.25f * std::sin(0.21f * _x) * std::sin(0.17f * _z) + 0.1f * std::sin(0.05f * (_x + _z));
}

class CarsScene : public Scene {
public:
    // One car: the body, its wheels (rear left, rear right, front left, front
    // right), their joints and motors.
    struct Car {
        Body body;
        Body wheels[4];
        int32_t joints[4] = {-1, -1, -1, -1};
        int32_t motors[4] = {-1, -1, -1, -1};
        bool live = false;
    };

    explicit CarsScene(const CarsSettings& _settings = {})
        : Scene(_settings.step, _settings.iterations, _settings.substepPower), settings(_settings) {
        Check(KvWorldSetGlobalGravity(world, Vec3{0, -9.81f, 0}));
        BuildTerrain();
        BuildCarParts();
        cars.resize(size_t(settings.cars));
        for (int i = 0; i < settings.cars; ++i) SpawnCar(i);
    }
    // Car `_i` at its start, `_lift` metres up: a pair's first car at -gap/2
    // facing +x, the second at +gap/2 facing -x, pairs side by side along z.
    Mat4 Start(int _i, float _lift = 0.0f) const {
        const int pairs = (settings.cars + 1) / 2;
        const float z = (float(_i / 2) - 0.5f * float(pairs - 1)) * settings.lane;
        const float x = (_i % 2 ? 0.5f : -0.5f) * settings.gap;
        const float y = settings.wheelRadius + 0.5f + _lift;
        const float s = _i % 2 ? -1.0f : 1.0f; // a half turn about y for the second car
        return Mat4{{s, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, s, 0}, {x, y, z, 1}};
    }

    void SpawnCar(int _i, float _lift = 0.0f) {
        Car& car = cars[size_t(_i)];
        const Mat4 at = Start(_i, _lift);
        car.body = PlaceBody(world, m_bodyShape, m_bodyTruss, m_body, at);
        for (int k = 0; k < 4; ++k) {
            const Vec3 h = m_body.position[size_t(m_hubNodes[k][0])];
            const Vec4 p = at.c0 * h.x + at.c1 * h.y + at.c2 * h.z + at.c3;
            Mat4 wheelAt = at;
            wheelAt.c3 = p;
            car.wheels[k] = PlaceBody(world, m_wheelShape, m_wheelTruss, m_wheel, wheelAt);
            Check(KvTrussInstanceSetInternalPressure(world, car.wheels[k].instance, settings.tyrePressure));
            Check(KvTrussInstanceSetAdiabaticIndex(world, car.wheels[k].instance, settings.adiabat));
            Check(KvWorldObjectAttachJoint(world, car.wheels[k].object, car.body.object, m_joints[k], car.joints[k]));
            Check(KvWorldObjectAttachMotor(world, car.wheels[k].object, car.body.object, m_motor, car.motors[k]));
        }
        car.live = true;
        Drive(_i, settings.speed, settings.torque);
    }

    // The wheels turn at `_speed` m/s of rolling, with at most `_torque` each.
    void Drive(int _i, float _speed, float _torque) {
        const Car& car = cars[size_t(_i)];
        for (int k = 0; k < 4; ++k) {
            // Rolling forward along +x turns a wheel negatively about +z.
            Check(KvMotorInstanceSetRate(world, car.motors[k], -_speed / settings.wheelRadius));
            Check(KvMotorInstanceSetTorque(world, car.motors[k], _torque));
        }
    }

    void DestroyCar(int _i) {
        Car& car = cars[size_t(_i)];
        for (const Body& w : car.wheels) Check(KvWorldDestroyObject(world, w.object));
        Check(KvWorldDestroyObject(world, car.body.object));
        car = Car{};
    }

    // A small soft box dropped at a world point.
    Body SpawnProp(const Vec3& _at) {
        return PlaceBody(world, m_propShape, m_propTruss, m_prop, At(_at.x, _at.y, _at.z));
    }

    // Every soft body in the scene, cars in order, then `_extra`.
    std::vector<Body> Bodies(const std::vector<Body>& _extra = {}) const {
        std::vector<Body> all;
        for (const Car& car : cars) {
            if (!car.live) continue;
            all.push_back(car.body);
            for (const Body& w : car.wheels) all.push_back(w);
        }
        all.insert(all.end(), _extra.begin(), _extra.end());
        return all;
    }

    static Vec3 Up() { return Vec3{0, 1, 0}; }

    CarsSettings settings;
    int32_t terrainObject = -1;
    std::vector<Car> cars;

private:
    void BuildTerrain() {
        constexpr int32_t samples = 65;
        constexpr float size = 64.0f;
        std::vector<float> heights;
        for (int z = 0; z < samples; ++z)
            for (int x = 0; x < samples; ++x) {
                heights.push_back(CarsTerrainHeight(float(x) - 0.5f * size, float(z) - 0.5f * size));
            }
        const int32_t terrain = m_records.Terrain([&] {
            int32_t t = -1;
            Check(KvCreateTerrain(t));
            return t;
        }());
        Check(KvTerrainSetHeightmapSize(terrain, samples, samples));
        Check(KvTerrainSetHeightmap(terrain, heights.data(), 0, 0, samples, samples));
        Check(KvTerrainSetExtents(terrain, Vec3{size, 1.0f, size}));
        int32_t shape = -1;
        Check(KvCreateShape(shape));
        Check(KvShapeSetTerrain(shape, terrain));
        Check(KvShapeSetMargin(shape, 0.01f));
        m_records.Shape(shape);
        terrainObject = Place(world, shape, At(-0.5f * size, 0, -0.5f * size), false);
    }

    void BuildCarParts() {
        // The body: a lower hull of 14 x 3 x 5 nodes and a cabin of 8 x 2 x 5 on top.
        constexpr int nx = 14, ny = 5, nz = 5;
        const float s = settings.spacing;
        const Vec3 origin{-0.5f * float(nx - 1) * s, 0.0f, -0.5f * float(nz - 1) * s};
        const std::vector<int32_t> grid =
            AddLattice(m_body, nx, ny, nz, s, origin, settings.body,
                       [](int _x, int _y, int) { return _y < 2 || (_x >= 4 && _x < 11); });
        auto node = [&](int _x, int _y, int _z) { return grid[size_t(_x + nx * (_y + ny * _z))]; };
        // Hub snaps on the bottom layer, the wheel's first hub at the lower z.
        const int along[4] = {2, 2, nx - 3, nx - 3}, across[4] = {0, nz - 2, 0, nz - 2};
        for (int k = 0; k < 4; ++k) {
            m_hubNodes[k][0] = node(along[k], 0, across[k]);
            m_hubNodes[k][1] = node(along[k], 0, across[k] + 1);
        }
        m_body.OrderLinksFourWide();
        m_bodyTruss = m_records.Truss(m_body.Build());
        m_bodyShape = m_records.Shape(TrussShape(m_bodyTruss, 0.02f));

        // A wheel: two hub nodes on the axis (z), a rim ring in each hub's plane.
        const int n = settings.rimNodes;
        const float r = settings.wheelRadius;
        const int32_t hub0 = m_wheel.AddNode(Vec3{0, 0, 0}, settings.hubMass);
        const int32_t hub1 = m_wheel.AddNode(Vec3{0, 0, s}, settings.hubMass);
        std::vector<int32_t> ring[2];
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < n; ++i) {
                const float a = 6.2831853f * float(i) / float(n);
                ring[side].push_back(
                    m_wheel.AddNode(Vec3{r * std::cos(a), r * std::sin(a), side ? s : 0.0f}, settings.tyre.nodeMass));
            }
        }
        const Material& t = settings.tyre;
        auto link = [&](int32_t _a, int32_t _b) { m_wheel.AddLink(_a, _b, t.stiffness, t.damping, t.elastic); };
        link(hub0, hub1);
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            link(ring[0][size_t(i)], ring[0][size_t(j)]);
            link(ring[1][size_t(i)], ring[1][size_t(j)]);
            link(ring[0][size_t(i)], ring[1][size_t(i)]);
            link(ring[0][size_t(i)], ring[1][size_t(j)]);
            link(ring[0][size_t(j)], ring[1][size_t(i)]);
            link(hub0, ring[0][size_t(i)]);
            link(hub1, ring[1][size_t(i)]);
            link(hub0, ring[1][size_t(i)]);
            link(hub1, ring[0][size_t(i)]);
        }
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            m_wheel.AddQuad(ring[0][size_t(i)], ring[0][size_t(j)], ring[1][size_t(j)], ring[1][size_t(i)]);
            m_wheel.AddFace(hub0, ring[0][size_t(j)], ring[0][size_t(i)]);
            m_wheel.AddFace(hub1, ring[1][size_t(i)], ring[1][size_t(j)]);
        }
        m_wheel.OrderLinksFourWide();
        m_wheelTruss = m_records.Truss(m_wheel.Build());
        // The frame (and the motor's measure) on three rim nodes around the wheel.
        const int32_t reference[3] = {ring[0][0], ring[1][size_t(n / 3)], ring[0][size_t(2 * n / 3)]};
        Check(KvTrussSetReferenceNodes(m_wheelTruss, reference));
        m_wheelShape = m_records.Shape(TrussShape(m_wheelTruss, 0.02f));

        // Hubs locked onto the body's nodes; a broken snap frees the wheel, and
        // wheel and body never collide.
        for (int k = 0; k < 4; ++k) {
            int32_t joint = -1;
            Check(KvCreateJoint(joint));
            Check(KvJointSetFlags(joint, 1));
            Check(KvJointSnapToNode(joint, hub0, 0.0f, 0.0f, settings.snapStrength, 1, m_hubNodes[k][0]));
            Check(KvJointSnapToNode(joint, hub1, 0.0f, 0.0f, settings.snapStrength, 1, m_hubNodes[k][1]));
            m_joints[k] = m_records.Joint(joint);
        }
        Check(KvCreateMotor(m_motor));
        Check(KvMotorSetAxis(m_motor, hub0, hub1));
        m_records.Motor(m_motor);

        m_prop = BoxParts(3, 3, 3, 0.25f, Material{2.0f, 20000.0f, 40.0f, 0.05f});
        m_propTruss = m_records.Truss(m_prop.Build());
        m_propShape = m_records.Shape(TrussShape(m_propTruss, 0.02f));
    }

    TrussParts m_body, m_wheel, m_prop;
    int32_t m_hubNodes[4][2] = {};
    int32_t m_bodyTruss = -1, m_bodyShape = -1, m_wheelTruss = -1, m_wheelShape = -1;
    int32_t m_propTruss = -1, m_propShape = -1;
    int32_t m_joints[4] = {-1, -1, -1, -1};
    int32_t m_motor = -1;
};

} // namespace LattixScenes
