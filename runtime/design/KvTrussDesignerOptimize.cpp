#include <algorithm>
#include <cstddef>
#include <map>
#include <set>

#include "runtime/design/KvTrussDesigner.h"

// The engine solves the leading links four at a time while no two links of a
// group share a node, up to the first group that does; so the order groups the
// links greedily, preferring links on the previous group's nodes (they are warm
// in the cache).

namespace {

using Links = std::vector<std::unique_ptr<KvLinkHandle>>;

// The nodes of one group of four links: eight at the most.
class GroupNodes {
public:
    bool Contains(int32_t _node) const { return std::find(m_nodes.begin(), m_nodes.end(), _node) != m_nodes.end(); }
    void Insert(int32_t _node) {
        if (!Contains(_node)) m_nodes.push_back(_node);
    }
    void Erase(int32_t _node) { std::erase(m_nodes, _node); }
    void Clear() { m_nodes.clear(); }
    const std::vector<int32_t>& nodes() const { return m_nodes; }

private:
    std::vector<int32_t> m_nodes;
};

// The new link order. Each slot of a group takes, among the remaining links
// that use no node of the current group, the first whose two nodes are both in
// the previous group, else the first with one node there, else the first; as
// soon as no link fits, the rest follow in index order. Candidates on the
// previous group's nodes are found through each node's remaining links, so a
// slot costs the few links at sixteen nodes, not a walk over all links.
class LinkGrouping {
public:
    explicit LinkGrouping(const Links& _links) : m_links(_links) {
        for (std::size_t i = 0; i < _links.size(); ++i) {
            const auto link = static_cast<int32_t>(i);
            m_remaining.insert(m_remaining.end(), link);
            m_atNode[_links[i]->node0].insert(link);
            m_atNode[_links[i]->node1].insert(link);
        }
    }

    // The old link indices in their new order.
    std::vector<int32_t> Order() {
        std::vector<int32_t> order;
        while (!m_remaining.empty()) {
            for (int slot = 0; slot < 4; ++slot) {
                const int32_t link = FindLink();
                if (link < 0) {
                    order.insert(order.end(), m_remaining.begin(), m_remaining.end());
                    return order;
                }
                order.push_back(link);
                Take(link);
            }
            m_previous = m_current;
            m_current.Clear();
        }
        return order;
    }

private:
    const KvLinkHandle& At(int32_t _link) const { return *m_links[static_cast<std::size_t>(_link)]; }

    bool Fits(int32_t _link) const {
        return !m_current.Contains(At(_link).node0) && !m_current.Contains(At(_link).node1);
    }

    // The next link of the group, or -1 when none fits.
    int32_t FindLink() const {
        int32_t both = -1;
        int32_t touching = -1;
        for (int32_t node : m_previous.nodes()) {
            auto at = m_atNode.find(node);
            if (at == m_atNode.end()) continue;
            for (int32_t link : at->second) {
                if (both >= 0 && link >= both) break;
                if (!Fits(link)) continue;
                if (touching < 0 || link < touching) touching = link;
                const KvLinkHandle& l = At(link);
                if (m_previous.Contains(l.node0 == node ? l.node1 : l.node0)) {
                    both = link;
                    break;
                }
            }
        }
        if (both >= 0) return both;
        if (touching >= 0) return touching;
        for (int32_t link : m_remaining)
            if (Fits(link)) return link;
        return -1;
    }

    void Take(int32_t _link) {
        m_remaining.erase(_link);
        for (int32_t node : {At(_link).node0, At(_link).node1}) {
            m_atNode[node].erase(_link);
            m_current.Insert(node);
            m_previous.Erase(node);
        }
    }

    const Links& m_links;
    std::set<int32_t> m_remaining;
    // The remaining links at each node, in index order.
    std::map<int32_t, std::set<int32_t>> m_atNode;
    GroupNodes m_previous;
    GroupNodes m_current;
};

// Old index to new index for indices in range; others stay as they are.
struct Renumbering {
    std::vector<int32_t> to;

    int32_t operator()(int32_t _old) const {
        return _old >= 0 && static_cast<std::size_t>(_old) < to.size() ? to[_old] : _old;
    }
    void Apply(std::vector<KvTruss::NamedSet>& _sets) const {
        for (KvTruss::NamedSet& set : _sets)
            for (int32_t& i : set.indices) i = (*this)(i);
    }
};

} // namespace

void KvTrussDesigner::Optimize() {
    const std::vector<int32_t> order = LinkGrouping(links).Order();

    Renumbering newLink{std::vector<int32_t>(links.size())};
    for (std::size_t i = 0; i < order.size(); ++i) newLink.to[order[i]] = static_cast<int32_t>(i);

    // Nodes in the order the reordered links first use them, then the unused ones.
    Renumbering newNode{std::vector<int32_t>(nodes.size(), -1)};
    int32_t next = 0;
    auto number = [&](int32_t _node) {
        if (_node >= 0 && static_cast<std::size_t>(_node) < nodes.size() && newNode.to[_node] < 0)
            newNode.to[_node] = next++;
    };
    for (int32_t link : order) {
        number(links[link]->node0);
        number(links[link]->node1);
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) number(static_cast<int32_t>(i));

    std::vector<std::unique_ptr<KvLinkHandle>> reordered(links.size());
    for (std::size_t i = 0; i < links.size(); ++i) reordered[newLink.to[i]] = std::move(links[i]);
    links = std::move(reordered);
    for (std::size_t i = 0; i < links.size(); ++i) {
        links[i]->index = static_cast<int32_t>(i);
        links[i]->node0 = newNode(links[i]->node0);
        links[i]->node1 = newNode(links[i]->node1);
    }

    std::vector<std::unique_ptr<KvNodeHandle>> renumbered(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) renumbered[newNode.to[i]] = std::move(nodes[i]);
    nodes = std::move(renumbered);
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->index = static_cast<int32_t>(i);

    for (const auto& face : faces) {
        face->node0 = newNode(face->node0);
        face->node1 = newNode(face->node1);
        face->node2 = newNode(face->node2);
    }

    if (!m_truss) return;
    newNode.Apply(m_truss->nodesSet);
    newLink.Apply(m_truss->linksSet);
    UpdateHandles();
    CreateHandles();
}
