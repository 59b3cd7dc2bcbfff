#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Vec3.h"
#include "runtime/assets/KvTruss.h"
#include "runtime/design/KvTrussDesigner.h"
#include "tools/cargen/generator/CarDescription.h"

// Builds a truss through the truss designer: nodes, links with their springs,
// faces with their skin envelope, named sets by the indices handed out here.
// Finish orients the surface outwards and optimises the link order, with the
// sets kept pointing at the same elements.
class TrussMaker {
public:
    explicit TrussMaker(std::string _name);

    int32_t Node(Platform::Vec3 _position, float _mass);
    // The link between two nodes, or the one already there.
    int32_t Link(int32_t _node0, int32_t _node1, const CarDescription::Spring& _spring);
    void Face(int32_t _node0, int32_t _node1, int32_t _node2, float _envelope);
    // Two faces over a quad, split along its shorter diagonal.
    void Quad(int32_t _node0, int32_t _node1, int32_t _node2, int32_t _node3, float _envelope);
    void NodeSet(std::string _name, std::vector<int32_t> _nodes);
    void LinkSet(std::string _name, std::vector<int32_t> _links);

    Platform::Vec3 Position(int32_t _node) const;
    int32_t NodeCount() const;

    // Flips every face when the surface encloses a negative volume, so that the
    // faces wind outwards, then reorders links and nodes for the solver.
    std::shared_ptr<KvTruss> Finish();

private:
    std::shared_ptr<KvTruss> m_truss;
    KvTrussDesigner m_designer;
    std::vector<std::pair<int32_t, int32_t>> m_linkPairs;
};
