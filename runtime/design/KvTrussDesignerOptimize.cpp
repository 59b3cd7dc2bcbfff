#include <cstddef>
#include <unordered_set>

#include "runtime/design/KvTrussDesigner.h"

// The engine solves the leading links four at a time while no two links of a
// group share a node, up to the first group that does; so the order groups the
// links greedily, preferring links on the previous group's nodes (they are warm
// in the cache).

namespace {

using NodeSet = std::unordered_set<int32_t>;

// The place in `_remaining` of the next link of a group, or -1 when none fits:
// links on a node of `_current` do not fit; one with both nodes in `_previous`
// is taken at once, else the first with one node there, else the first.
std::ptrdiff_t FindLink(const std::vector<std::unique_ptr<KvLinkHandle>>& _links,
                        const std::vector<int32_t>& _remaining, const NodeSet& _previous, const NodeSet& _current) {
    std::ptrdiff_t touching = -1;
    std::ptrdiff_t first = -1;
    for (std::size_t i = 0; i < _remaining.size(); ++i) {
        const KvLinkHandle& link = *_links[_remaining[i]];
        if (_current.contains(link.node0) || _current.contains(link.node1)) continue;
        const bool in0 = _previous.contains(link.node0);
        const bool in1 = _previous.contains(link.node1);
        const auto place = static_cast<std::ptrdiff_t>(i);
        if (in0 && in1) return place;
        if ((in0 || in1) && touching < 0) touching = place;
        if (first < 0) first = place;
    }
    return touching >= 0 ? touching : first;
}

// The old link indices in their new order: groups of four that share no node
// for as long as they can be formed, then the rest in index order.
std::vector<int32_t> RemapLinks(const std::vector<std::unique_ptr<KvLinkHandle>>& _links) {
    std::vector<int32_t> remaining;
    for (std::size_t i = 0; i < _links.size(); ++i) remaining.push_back(static_cast<int32_t>(i));
    std::vector<int32_t> order;
    NodeSet previous;
    NodeSet current;
    while (!remaining.empty()) {
        for (int slot = 0; slot < 4; ++slot) {
            const std::ptrdiff_t place = FindLink(_links, remaining, previous, current);
            if (place < 0) {
                order.insert(order.end(), remaining.begin(), remaining.end());
                return order;
            }
            const KvLinkHandle& link = *_links[remaining[static_cast<std::size_t>(place)]];
            order.push_back(remaining[static_cast<std::size_t>(place)]);
            remaining.erase(remaining.begin() + place);
            for (int32_t node : {link.node0, link.node1}) {
                current.insert(node);
                previous.erase(node);
            }
        }
        previous = std::move(current);
        current.clear();
    }
    return order;
}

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
    const std::vector<int32_t> order = RemapLinks(links);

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
