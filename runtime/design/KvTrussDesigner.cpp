/*
 * Edits a truss through handle objects: CreateHandles copies the asset's flat arrays into node,
 * link and face handles, and UpdateHandles resizes those arrays and writes the handles back. A
 * handle's index is its position in its list, and links and faces refer to nodes by that number,
 * so deletions renumber whatever follows. Deletions also change the asset's named sets at once,
 * while its other arrays wait for UpdateHandles.
 */
#include "runtime/design/KvTrussDesigner.h"

#include <algorithm>

namespace {

// The entry `_i` of an asset array, or `_fallback` where the array is short.
template <class T> T Entry(const std::vector<T>& _array, std::size_t _i, T _fallback) {
    return _i < _array.size() ? _array[_i] : _fallback;
}

// Keeps list order; the pointers are borrowed and end with their handles.
template <class Handle> std::vector<Handle*> Selected(const std::vector<std::unique_ptr<Handle>>& _handles) {
    std::vector<Handle*> selected;
    for (const auto& handle : _handles)
        if (handle->selected) selected.push_back(handle.get());
    return selected;
}

// Collects the node handles of `_indices` once each, in order of first use.
class NodeCollector {
public:
    explicit NodeCollector(const std::vector<std::unique_ptr<KvNodeHandle>>& _nodes)
        : m_nodes(_nodes), m_seen(_nodes.size(), false) {}

    void Add(int32_t _node) {
        // Unset or out-of-range nodes and repeats are passed over: links (0,1) and (1,-1) yield
        // nodes 0 and 1.
        if (_node < 0 || static_cast<std::size_t>(_node) >= m_nodes.size() || m_seen[_node]) return;
        m_seen[_node] = true;
        result.push_back(m_nodes[_node].get());
    }

    std::vector<KvNodeHandle*> result;

private:
    const std::vector<std::unique_ptr<KvNodeHandle>>& m_nodes;
    // One flag per node, sized once at construction, so the node list must not change while a
    // collector is in use.
    std::vector<bool> m_seen;
};

// Takes handle `_index` out of its array, moves the later ones down and hands it on.
template <class Handle>
void Release(std::vector<std::unique_ptr<Handle>>& _handles, int32_t _index,
             const KvTrussDesigner::DestroyFn& _destroyFn) {
    // Moved out before the erase so that the handle outlives its slot; without a callback it is
    // freed on return.
    std::unique_ptr<KvTrussHandle> handle = std::move(_handles[_index]);
    _handles.erase(_handles.begin() + _index);
    for (std::size_t i = static_cast<std::size_t>(_index); i < _handles.size(); ++i)
        _handles[i]->index = static_cast<int32_t>(i);
    // The callback sees this list already closed up and renumbered. During a node deletion,
    // however, the links, faces and named sets still hold the old node numbers at this point.
    if (_destroyFn) _destroyFn(std::move(handle));
}

// Element `_index` is gone: every set drops it and lowers the indices above it.
void RemapSets(std::vector<KvTruss::NamedSet>& _sets, int32_t _index) {
    for (KvTruss::NamedSet& set : _sets) {
        // Erasing has to come before lowering, or an index just lowered to _index would be erased
        // as well. Removing 2 from {1, 2, 4} leaves {1, 3}.
        std::erase(set.indices, _index);
        for (int32_t& i : set.indices)
            if (i > _index) --i;
    }
}

// Guards Release, which uses its index without a check.
template <class Handle> bool Names(const std::vector<std::unique_ptr<Handle>>& _handles, int32_t _index) {
    return _index >= 0 && static_cast<std::size_t>(_index) < _handles.size();
}

} // namespace

KvTrussDesigner::KvTrussDesigner(std::shared_ptr<KvTruss> _truss) : m_truss(std::move(_truss)) { CreateHandles(); }

std::vector<KvNodeHandle*> KvTrussDesigner::selectedNodes() const { return Selected(nodes); }
std::vector<KvLinkHandle*> KvTrussDesigner::selectedLinks() const { return Selected(links); }
std::vector<KvFaceHandle*> KvTrussDesigner::selectedFaces() const { return Selected(faces); }

std::vector<KvNodeHandle*> KvTrussDesigner::selectedLinksNodes() const {
    NodeCollector collector(nodes);
    for (const KvLinkHandle* link : selectedLinks()) {
        collector.Add(link->node0);
        collector.Add(link->node1);
    }
    // A member is not moved implicitly on return, so the explicit move avoids copying the list.
    return std::move(collector.result);
}

std::vector<KvNodeHandle*> KvTrussDesigner::selectedFacesNodes() const {
    NodeCollector collector(nodes);
    for (const KvFaceHandle* face : selectedFaces()) {
        collector.Add(face->node0);
        collector.Add(face->node1);
        collector.Add(face->node2);
    }
    return std::move(collector.result);
}

void KvTrussDesigner::CreateHandles() {
    if (!m_truss) return;
    // Starting from empty lists makes the new indices match the asset's. Edits not yet written
    // back are lost, and handle pointers obtained earlier become invalid.
    DestroyHandles();
    const KvTruss& t = *m_truss;
    const KvLinkHandle linkDefaults;
    const KvFaceHandle faceDefaults;

    for (std::size_t i = 0; i < t.nodePosition.size(); ++i)
        CreateNode(t.nodePosition[i], Entry(t.nodeMass, i, KvNodeHandle().mass));

    for (std::size_t i = 0; i < static_cast<std::size_t>(t.linkCount()); ++i) {
        KvLinkHandle& link = CreateLink(t.linkNodes[2 * i], t.linkNodes[2 * i + 1]);
        link.stiffness = Entry(t.linkStiffness, i, linkDefaults.stiffness);
        link.damping = Entry(t.linkDamping, i, linkDefaults.damping);
        link.elastic = Entry(t.linkElastic, i, linkDefaults.elastic);
        link.breaking = Entry(t.linkBreaking, i, linkDefaults.breaking);
        // An empty linkStretching stands for 1, the handle default.
        link.stretching = Entry(t.linkStretching, i, linkDefaults.stretching);
        // Only bits 0 and 1 are kept: a flag value of 7 gives 3, Any. Higher bits are not carried
        // by the handle, so UpdateHandles writes the value back without them.
        link.resist =
            static_cast<KvLinkHandle::Resist>(Entry(t.linkFlags, i, static_cast<int32_t>(linkDefaults.resist)) & 3);
    }

    // Packs the defaults as the asset does, collision in bit 0 and skinning in bit 1; with both
    // on, a missing entry reads as 3.
    const int32_t faceFlagDefaults = (faceDefaults.skinning ? 2 : 0) | (faceDefaults.collision ? 1 : 0);
    for (std::size_t i = 0; i < static_cast<std::size_t>(t.faceCount()); ++i) {
        KvFaceHandle& face = CreateFace(t.faceNodes[3 * i], t.faceNodes[3 * i + 1], t.faceNodes[3 * i + 2]);
        const int32_t flags = Entry(t.faceFlags, i, faceFlagDefaults);
        face.collision = (flags & 1) != 0;
        face.skinning = (flags & 2) != 0;
        // An empty faceMatter stands for 0, the handle default.
        face.matter = Entry(t.faceMatter, i, faceDefaults.matter);
        face.envelope = Entry(t.faceEnvelope, i, faceDefaults.envelope);
    }
}

void KvTrussDesigner::UpdateHandles() {
    if (!m_truss) return;
    KvTruss& t = *m_truss;

    // Sized before the loop because the entries are then written by index; the link and face
    // arrays follow the same order.
    t.setNodeCount(static_cast<int32_t>(nodes.size()));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        t.nodePosition[i] = nodes[i]->position;
        t.nodeMass[i] = nodes[i]->mass;
    }

    // Looks up positions in the truss, so the nodes must be written back before the links are
    // measured. An unset node such as -1 gives null.
    auto position = [&t](int32_t _node) {
        return _node >= 0 && static_cast<std::size_t>(_node) < t.nodePosition.size() ? &t.nodePosition[_node] : nullptr;
    };
    t.setLinkCount(static_cast<int32_t>(links.size()));
    for (std::size_t i = 0; i < links.size(); ++i) {
        const KvLinkHandle& link = *links[i];
        t.linkNodes[2 * i] = link.node0;
        t.linkNodes[2 * i + 1] = link.node1;
        const Platform::Vec3* p0 = position(link.node0);
        const Platform::Vec3* p1 = position(link.node1);
        // Measured afresh at every write: ends at (0, 0, 0) and (3, 4, 0) give 5, and a missing
        // end gives 0.
        t.linkLength[i] = p0 && p1 ? Platform::Distance(*p0, *p1) : 0.0f;
        t.linkStiffness[i] = link.stiffness;
        t.linkDamping[i] = link.damping;
        t.linkElastic[i] = link.elastic;
        t.linkBreaking[i] = link.breaking;
        t.linkStretching[i] = link.stretching;
        t.linkFlags[i] = static_cast<int32_t>(link.resist);
    }

    t.setFaceCount(static_cast<int32_t>(faces.size()));
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const KvFaceHandle& face = *faces[i];
        t.faceNodes[3 * i] = face.node0;
        t.faceNodes[3 * i + 1] = face.node1;
        t.faceNodes[3 * i + 2] = face.node2;
        t.faceFlags[i] = (face.skinning ? 2 : 0) | (face.collision ? 1 : 0);
        t.faceMatter[i] = face.matter;
        t.faceEnvelope[i] = face.envelope;
    }
}

// Handles freed here do not pass through a DestroyFn, and the truss with its named sets is left as
// it is.
void KvTrussDesigner::DestroyHandles() {
    nodes.clear();
    links.clear();
    faces.clear();
}

KvNodeHandle& KvTrussDesigner::CreateNode(Platform::Vec3 _position, float _mass) {
    std::unique_ptr<KvNodeHandle> node = KvNodeHandle::CreateInstance();
    // The size before the append is the slot the handle will take: with three nodes present, the
    // new index is 3.
    node->index = static_cast<int32_t>(nodes.size());
    node->position = _position;
    node->mass = _mass;
    // The list holds pointers, so the returned reference stays valid when the list grows, until
    // the handle itself is destroyed.
    return *nodes.emplace_back(std::move(node));
}

// The node numbers are stored unchecked; NodeCollector and UpdateHandles do their own range tests
// when they follow them.
KvLinkHandle& KvTrussDesigner::CreateLink(int32_t _node0, int32_t _node1) {
    std::unique_ptr<KvLinkHandle> link = KvLinkHandle::CreateInstance();
    link->index = static_cast<int32_t>(links.size());
    link->node0 = _node0;
    link->node1 = _node1;
    return *links.emplace_back(std::move(link));
}

KvFaceHandle& KvTrussDesigner::CreateFace(int32_t _node0, int32_t _node1, int32_t _node2) {
    std::unique_ptr<KvFaceHandle> face = KvFaceHandle::CreateInstance();
    face->index = static_cast<int32_t>(faces.size());
    face->node0 = _node0;
    face->node1 = _node1;
    face->node2 = _node2;
    return *faces.emplace_back(std::move(face));
}

// Takes every link and face that uses the node along with it and renumbers the others: deleting
// node 1 removes link (1,3) and turns link (0,2) into (0,1).
bool KvTrussDesigner::DeleteNode(int32_t _index, const DestroyFn& _destroyFn) {
    if (!Names(nodes, _index)) return false;
    Release(nodes, _index, _destroyFn);
    if (m_truss) RemapSets(m_truss->nodesSet, _index);

    auto lower = [_index](int32_t& _node) {
        if (_node > _index) --_node;
    };
    // Walks from the end so that a deletion shifts only links already visited: with links 0 to 3,
    // deleting 2 moves 3 into its slot and the walk goes on at 1.
    for (int32_t i = static_cast<int32_t>(links.size()) - 1; i >= 0; --i) {
        KvLinkHandle& link = *links[i];
        if (link.node0 == _index || link.node1 == _index) {
            // Goes through DeleteLink so that the callback and the link sets are served for this
            // link too.
            DeleteLink(i, _destroyFn);
        } else {
            lower(link.node0);
            lower(link.node1);
        }
    }
    for (int32_t i = static_cast<int32_t>(faces.size()) - 1; i >= 0; --i) {
        KvFaceHandle& face = *faces[i];
        // Compared in the old numbering; each face is then either deleted or lowered once, never
        // both.
        if (face.node0 == _index || face.node1 == _index || face.node2 == _index) {
            DeleteFace(i, _destroyFn);
        } else {
            lower(face.node0);
            lower(face.node1);
            lower(face.node2);
        }
    }
    return true;
}

// The end nodes stay, even when nothing else uses them.
bool KvTrussDesigner::DeleteLink(int32_t _index, const DestroyFn& _destroyFn) {
    if (!Names(links, _index)) return false;
    Release(links, _index, _destroyFn);
    if (m_truss) RemapSets(m_truss->linksSet, _index);
    return true;
}

// An index outside the list returns false with nothing changed and no callback made.
bool KvTrussDesigner::DeleteFace(int32_t _index, const DestroyFn& _destroyFn) {
    if (!Names(faces, _index)) return false;
    Release(faces, _index, _destroyFn);
    if (m_truss) RemapSets(m_truss->facesSet, _index);
    return true;
}
