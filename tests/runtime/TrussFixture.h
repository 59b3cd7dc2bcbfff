#pragma once

#include <memory>
#include <string>

#include "runtime/assets/KvTruss.h"

namespace RuntimeTest {

// A tetrahedron: 4 nodes of 1 kg, its 6 edges as links, its 4 faces; every
// array full, with a "Reference" set of 3 nodes and one set of each kind.
inline std::shared_ptr<KvTruss> Tetrahedron(std::string _name = "Tetra") {
    auto t = std::make_shared<KvTruss>();
    t->name = std::move(_name);
    t->nodePosition = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    t->nodeMass = {1.0f, 1.0f, 1.0f, 1.0f};
    t->nodesSet = {{"Reference", {0, 1, 2}}, {"Wheel", {3}}};
    t->linkNodes = {0, 1, 0, 2, 0, 3, 1, 2, 1, 3, 2, 3};
    t->linkLength = {1.0f, 1.0f, 1.0f, 1.4142135f, 1.4142135f, 1.4142135f};
    t->linkStiffness = {1000.0f, 1000.0f, 1000.0f, 1000.0f, 1000.0f, 1000.0f};
    t->linkDamping = {5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f};
    t->linkElastic = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    t->linkBreaking = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    t->linkStretching = {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
    t->linkFlags = {3, 3, 3, 1, 2, 0};
    t->linksSet = {{"Steer_R0", {3, 4}}};
    t->faceNodes = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    t->faceFlags = {1, 1, 3, 3};
    t->faceMatter = {0, 1, 1, 2};
    t->faceEnvelope = {0.0f, 0.05f, 0.05f, 0.0f};
    t->facesSet = {{"Roof", {3}}};
    return t;
}

} // namespace RuntimeTest
