/*
 * Builds a Bullet world with a static floor and a set of soft boxes, steps it and measures how low
 * the boxes get. The constructor does all the building, Simulate advances the world by the step
 * size from the settings, and Lowest reads the nodes afterwards. Parts owns the Bullet objects,
 * because the world only points at its bodies.
 */
#include "BulletLattice.h"

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <vector>

using LattixScenes::LatticeSettings;
using LattixScenes::TrussParts;

// Member order matters: destruction runs from the bottom up, so boxes and floor go before the
// world, and the world before the solver, broadphase and dispatcher it was built on. The
// destructor first takes the bodies out, or the world would be left with dangling pointers.
struct BulletLattice::Parts {
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btTriangleMesh floorMesh;
    std::unique_ptr<btBvhTriangleMeshShape> floorShape;
    std::unique_ptr<btDefaultMotionState> floorMotion;
    std::unique_ptr<btRigidBody> floor;
    std::vector<std::unique_ptr<btSoftBody>> boxes;

    ~Parts() {
        for (auto& b : boxes) world.removeSoftBody(b.get());
        world.removeRigidBody(floor.get());
    }
};

BulletLattice::BulletLattice(const LatticeSettings& _settings)
    : m_parts(std::make_unique<Parts>()), m_step(_settings.step) {
    Parts& p = *m_parts;
    p.world.setGravity(btVector3(0, 0, -9.81f));
    // Soft bodies take their gravity from this record and not from setGravity, so it is set in
    // both places.
    btSoftBodyWorldInfo& info = p.world.getWorldInfo();
    info.m_gravity = btVector3(0, 0, -9.81f);
    info.m_sparsesdf.Initialize();

    // The floor: the same two triangles as the Lattix scene's static mesh.
    const float h = _settings.floorHalf;
    p.floorMesh.addTriangle(btVector3(-h, -h, 0), btVector3(h, -h, 0), btVector3(h, h, 0));
    p.floorMesh.addTriangle(btVector3(-h, -h, 0), btVector3(h, h, 0), btVector3(-h, h, 0));
    // The shape builds its tree from the mesh right here, so the triangles have to be in already.
    p.floorShape = std::make_unique<btBvhTriangleMeshShape>(&p.floorMesh, true);
    p.floorShape->setMargin(0.01f);
    p.floorMotion = std::make_unique<btDefaultMotionState>();
    // Mass 0 makes the body static.
    p.floor = std::make_unique<btRigidBody>(0.0f, p.floorMotion.get(), p.floorShape.get());
    p.world.addRigidBody(p.floor.get());

    const TrussParts parts =
        LattixScenes::BoxParts(_settings.nx, _settings.ny, _settings.nz, _settings.spacing, _settings.material);
    for (int i = 0; i < _settings.boxes; ++i) {
        const auto c = _settings.Corner(i);
        std::vector<btVector3> x;
        for (const auto& q : parts.position) x.emplace_back(q.x + c.x, q.y + c.y, q.z + c.z);
        auto box = std::make_unique<btSoftBody>(&info, parts.NodeCount(), x.data(), parts.mass.data());
        for (const auto& l : parts.links) box->appendLink(l.a, l.b);
        for (int f = 0; f < parts.FaceCount(); ++f) {
            // The faces are a flat index list, three to a face: face 2 reads entries 6, 7 and 8.
            box->appendFace(parts.faces[size_t(3 * f)], parts.faces[size_t(3 * f + 1)], parts.faces[size_t(3 * f + 2)]);
        }
        box->m_cfg.piterations = _settings.iterations;
        // Replaces Bullet's default, which has only SDF_RS; VF_SS adds the contacts between boxes.
        box->m_cfg.collisions = btSoftBody::fCollision::SDF_RS | btSoftBody::fCollision::VF_SS;
        box->getCollisionShape()->setMargin(_settings.margin);
        p.world.addSoftBody(box.get());
        p.boxes.push_back(std::move(box));
    }
}

BulletLattice::~BulletLattice() = default;

void BulletLattice::Simulate(float _seconds) {
    const int steps = LattixScenes::StepsFor(_seconds, m_step);
    // No fixed-step accumulator: each call is one step of exactly m_step.
    for (int s = 0; s < steps; ++s) m_parts->world.stepSimulation(m_step, 0);
}

float BulletLattice::Lowest() const {
    // Stays at 1e9 when there are no boxes. Node centres are measured, without the collision
    // margin.
    float lowest = 1e9f;
    for (const auto& b : m_parts->boxes) {
        for (int i = 0; i < b->m_nodes.size(); ++i) lowest = std::min(lowest, float(b->m_nodes[i].m_x.z()));
    }
    return lowest;
}
