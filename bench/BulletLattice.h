#pragma once

#include <memory>

#include "tools/scenes/LatticeScene.h"

// The "lattice" scene in Bullet's soft-body module: the same boxes (nodes,
// masses, links and faces), floor, drop height, step and iteration count, with
// soft-against-rigid and soft-against-soft collisions on.
class BulletLattice {
public:
    explicit BulletLattice(const LattixScenes::LatticeSettings& _settings);
    ~BulletLattice();
    BulletLattice(const BulletLattice&) = delete;
    BulletLattice& operator=(const BulletLattice&) = delete;

    void Simulate(float _seconds);
    // The lowest node height over all boxes, m.
    float Lowest() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    float m_step;
};
