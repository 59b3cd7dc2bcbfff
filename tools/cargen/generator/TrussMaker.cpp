/*
 * Collects nodes, links, faces and named sets into one truss through the designer, which works on
 * the truss that this class shares with its caller at the end. Nodes come first, since links,
 * faces and sets refer to them by the indices returned. Finish comes last: its reordering can
 * leave indices handed out earlier pointing elsewhere.
 */
#include "tools/cargen/generator/TrussMaker.h"

#include <algorithm>
#include <utility>

using Platform::Vec3;

TrussMaker::TrussMaker(std::string _name) : m_truss(std::make_shared<KvTruss>()), m_designer(m_truss) {
    m_truss->name = std::move(_name);
}

int32_t TrussMaker::Node(Vec3 _position, float _mass) { return m_designer.CreateNode(_position, _mass).index; }

// The pair is stored smaller index first, so 3-1 finds the link made as 1-3. A repeated call keeps
// the first spring and ignores the new one. The place in m_linkPairs doubles as the link's index,
// which holds only while links are created here and nowhere else.
int32_t TrussMaker::Link(int32_t _node0, int32_t _node1, const CarDescription::Spring& _spring) {
    const std::pair<int32_t, int32_t> key{std::min(_node0, _node1), std::max(_node0, _node1)};
    const auto found = std::find(m_linkPairs.begin(), m_linkPairs.end(), key);
    if (found != m_linkPairs.end()) return static_cast<int32_t>(found - m_linkPairs.begin());
    KvLinkHandle& link = m_designer.CreateLink(_node0, _node1);
    link.stiffness = _spring.stiffness;
    link.damping = _spring.damping;
    link.elastic = _spring.elastic;
    link.stretching = _spring.stretching;
    m_linkPairs.push_back(key);
    return link.index;
}

void TrussMaker::Face(int32_t _node0, int32_t _node1, int32_t _node2, float _envelope) {
    m_designer.CreateFace(_node0, _node1, _node2).envelope = _envelope;
}

void TrussMaker::Quad(int32_t _node0, int32_t _node1, int32_t _node2, int32_t _node3, float _envelope) {
    // Both splits keep the corners' winding, and equal diagonals take the one from the first node
    // to the third.
    if (Distance(Position(_node0), Position(_node2)) <= Distance(Position(_node1), Position(_node3))) {
        Face(_node0, _node1, _node2, _envelope);
        Face(_node0, _node2, _node3, _envelope);
    } else {
        Face(_node0, _node1, _node3, _envelope);
        Face(_node1, _node2, _node3, _envelope);
    }
}

void TrussMaker::NodeSet(std::string _name, std::vector<int32_t> _nodes) {
    m_truss->nodesSet.push_back({std::move(_name), std::move(_nodes)});
}

void TrussMaker::LinkSet(std::string _name, std::vector<int32_t> _links) {
    m_truss->linksSet.push_back({std::move(_name), std::move(_links)});
}

Vec3 TrussMaker::Position(int32_t _node) const { return m_designer.nodes[static_cast<std::size_t>(_node)]->position; }

int32_t TrussMaker::NodeCount() const { return static_cast<int32_t>(m_designer.nodes.size()); }

std::shared_ptr<KvTruss> TrussMaker::Finish() {
    // Each term is six times the signed volume of the tetrahedron from the origin to a face. Only
    // the sign of the sum is used, so it isn't divided. The faces must already wind alike, because
    // they are flipped all together or not at all.
    double volume = 0.0;
    for (const auto& face : m_designer.faces) {
        const Vec3 a = Position(face->node0), b = Position(face->node1), c = Position(face->node2);
        volume += static_cast<double>(Dot(a, Cross(b, c)));
    }
    if (volume < 0.0)
        for (auto& face : m_designer.faces) std::swap(face->node1, face->node2);
    m_designer.Optimize();
    return m_truss;
}
