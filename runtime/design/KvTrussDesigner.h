#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Vec3.h"
#include "runtime/assets/KvTruss.h"
#include "runtime/design/KvFaceHandle.h"
#include "runtime/design/KvLinkHandle.h"
#include "runtime/design/KvNodeHandle.h"

namespace Platform {
class Mesh;
}

// Edits a truss asset through one handle per node, link and face. Tools and
// content generators change the handles, create and delete elements, and write
// the handles back with UpdateHandles; deleting keeps the asset's named sets
// pointing at the same elements. Each handle's `index` is its place in its array.
//
//     KvTrussDesigner designer(truss);
//     designer.CreateFromMesh(mesh);
//     designer.Optimize();   // or designer.UpdateHandles();
class KvTrussDesigner {
public:
    // Receives a handle the designer lets go of (an undo list may keep it).
    using DestroyFn = std::function<void(std::unique_ptr<KvTrussHandle>)>;

    // Handles from `_truss` (none without one), as when the designer is first added.
    explicit KvTrussDesigner(std::shared_ptr<KvTruss> _truss = nullptr);

    // The asset being edited, or null.
    KvTruss* trussData() const { return m_truss.get(); }

    // Kept with the designer's data; nothing reads it.
    int32_t subObjects = 0;
    std::vector<std::unique_ptr<KvNodeHandle>> nodes;
    std::vector<std::unique_ptr<KvLinkHandle>> links;
    std::vector<std::unique_ptr<KvFaceHandle>> faces;

    // The handles whose `selected` is set, in array order.
    std::vector<KvNodeHandle*> selectedNodes() const;
    std::vector<KvLinkHandle*> selectedLinks() const;
    std::vector<KvFaceHandle*> selectedFaces() const;
    // The distinct nodes of the selected links or faces, in order of first use;
    // node indices outside the node array are left out.
    std::vector<KvNodeHandle*> selectedLinksNodes() const;
    std::vector<KvNodeHandle*> selectedFacesNodes() const;

    // Replaces the handles by the asset's elements (nothing without an asset).
    // Arrays shorter than their element count give the handle defaults.
    void CreateHandles();
    // Writes the handles into the asset (nothing without one): counts, then
    // every element at its index; each link's rest length is measured between
    // its nodes' new positions. The named sets are not touched.
    void UpdateHandles();
    void DestroyHandles();

    // Appended with index = the old count and the handle defaults otherwise.
    KvNodeHandle& CreateNode(Platform::Vec3 _position, float _mass);
    KvLinkHandle& CreateLink(int32_t _node0, int32_t _node1);
    KvFaceHandle& CreateFace(int32_t _node0, int32_t _node1, int32_t _node2);

    // Removes one element; later handles move down by one, and the asset's
    // named sets of that kind drop `_index` and lower the indices above it.
    // Deleting a node also deletes the links and faces that use it and lowers
    // the node indices above it in the others. The handle goes to `_destroyFn`
    // or, without one, is destroyed at once. False (nothing changed) when
    // `_index` names no element.
    bool DeleteNode(int32_t _index, const DestroyFn& _destroyFn = nullptr);
    bool DeleteLink(int32_t _index, const DestroyFn& _destroyFn = nullptr);
    bool DeleteFace(int32_t _index, const DestroyFn& _destroyFn = nullptr);

    // Reorders the links so that they start with groups of four that share no
    // node (the engine solves such a group side by side), renumbers the nodes in
    // the order the links first use them, follows with faces and sets, writes
    // the asset and makes the handles again from it. Without an asset only the
    // handles are reordered.
    void Optimize();

    // Adds the mesh's triangles: vertices closer than 1e-5 m weld into one new
    // node (mass 1), each welded edge gets one link (a shared edge of two
    // consistently wound triangles one link), each triangle one face. A
    // triangle whose corners weld into fewer than three nodes is no face and
    // adds no links. The asset changes at the next UpdateHandles.
    void CreateFromMesh(const Platform::Mesh& _mesh);

private:
    std::shared_ptr<KvTruss> m_truss;
};
