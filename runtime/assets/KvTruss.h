#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/assets/AssetSource.h"
#include "platform/base/Vec3.h"

// The description of one soft body: nodes with masses, links between node pairs,
// triangular faces, and named sets of node, link and face indices. Its text form
// (KvTrussText) is the truss file format of the whole game; mods ship files in
// it, so everything read from one is checked (KvTrussCheck) before it reaches
// the engine. SI units: metres, kilograms, seconds.
class KvTruss final : public Platform::Asset {
public:
    // A named list of indices; what they point at depends on the list holding it.
    struct NamedSet {
        std::string name;
        std::vector<int32_t> indices;

        bool operator==(const NamedSet&) const = default;
    };

    // Rest position of each node in the body's own frame; its length is the node count.
    std::vector<Platform::Vec3> nodePosition;
    // Mass of each node (kg).
    std::vector<float> nodeMass;
    std::vector<NamedSet> nodesSet;
    // Node index pairs: entries 2i and 2i + 1 join the nodes of link i.
    std::vector<int32_t> linkNodes;
    // Rest length of each link (m).
    std::vector<float> linkLength;
    // Force per metre beyond the rest length plus the plastic offset.
    std::vector<float> linkStiffness;
    // Force per metre per second of relative speed along the link.
    std::vector<float> linkDamping;
    // Elastic range (m) beyond which the link deforms for good.
    std::vector<float> linkElastic;
    // Designer data; no run-time part reads it.
    std::vector<float> linkBreaking;
    // Cap of the plastic lengthening as a fraction of the rest length; empty means 1 for every link.
    std::vector<float> linkStretching;
    // Bits 0-1: the designer's resist mode; no run-time part reads them.
    std::vector<int32_t> linkFlags;
    std::vector<NamedSet> linksSet;
    // Node index triples: entries 3i to 3i + 2 are face i.
    std::vector<int32_t> faceNodes;
    // Bit 0 collision, bit 1 skinning, as the designer edits them; no run-time part reads them.
    std::vector<int32_t> faceFlags;
    // Index into the body's matter list (taken modulo its length); empty means 0 for every face.
    std::vector<int32_t> faceMatter;
    // Skin envelope of each face (m); 0: the face is no skin bone.
    std::vector<float> faceEnvelope;
    std::vector<NamedSet> facesSet;

    // The truss of a truss file, named after the file; none (with a warning) when
    // the text is not a truss. Lets the asset registry load trusses by key.
    static std::shared_ptr<KvTruss> FromSource(const Platform::AssetSource& _source);

    int32_t nodeCount() const { return static_cast<int32_t>(nodePosition.size()); }
    // Resizes the per-node arrays, keeping leading entries and zero-filling new ones.
    void setNodeCount(int32_t _count);
    int32_t linkCount() const { return static_cast<int32_t>(linkNodes.size() / 2); }
    // Resizes linkNodes to twice the count and the seven per-link arrays to it.
    void setLinkCount(int32_t _count);
    int32_t faceCount() const { return static_cast<int32_t>(faceNodes.size() / 3); }
    // Resizes faceNodes to three times the count and the three per-face arrays to it.
    void setFaceCount(int32_t _count);

    // The indices of the first set named exactly `_name` (the set's own list), or null.
    std::vector<int32_t>* FindNodeSet(std::string_view _name) { return Find(nodesSet, _name); }
    std::vector<int32_t>* FindLinkSet(std::string_view _name) { return Find(linksSet, _name); }
    std::vector<int32_t>* FindFaceSet(std::string_view _name) { return Find(facesSet, _name); }
    const std::vector<int32_t>* FindNodeSet(std::string_view _name) const { return Find(nodesSet, _name); }
    const std::vector<int32_t>* FindLinkSet(std::string_view _name) const { return Find(linksSet, _name); }
    const std::vector<int32_t>* FindFaceSet(std::string_view _name) const { return Find(facesSet, _name); }

private:
    template <class Sets> static auto Find(Sets& _sets, std::string_view _name) -> decltype(&_sets[0].indices) {
        for (auto& set : _sets)
            if (set.name == _name) return &set.indices;
        return nullptr;
    }
};
