/*
 * Finds the first thing that makes a truss unfit for upload and words it for the log. Problem
 * takes the node, link and face counts from the position and index arrays, then measures
 * everything else against them. The helpers each return a sentence, or an empty string when they
 * find nothing, and Problem passes on the first that is not empty. Array lengths are settled
 * before the per-node loop, which relies on them.
 */
#include "runtime/assets/KvTrussCheck.h"

#include <cmath>
#include <vector>

namespace {

std::string Entries(std::size_t _n) { return std::to_string(_n) + (_n == 1 ? " entry" : " entries"); }

// Empty when `_array` holds `_count` entries (or none, if `_optional`).
template <class T>
std::string Length(const std::vector<T>& _array, const char* _name, std::size_t _count, const char* _what,
                   bool _optional = false) {
    // With 3 links, an optional array passes with 0 or 3 entries; 2 entries give "linkFlags has 2
    // entries for 3 links".
    if (_array.size() == _count || (_optional && _array.empty())) return {};
    return std::string(_name) + " has " + Entries(_array.size()) + " for " + std::to_string(_count) + " " + _what;
}

std::string Finite(const std::vector<float>& _array, const char* _name) {
    // Catches both NaN and the infinities; an empty array passes, which suits the optional ones.
    for (std::size_t i = 0; i < _array.size(); ++i)
        if (!std::isfinite(_array[i]))
            return std::string(_name) + " entry " + std::to_string(i) + " is not a finite number";
    return {};
}

// Empty when the first `_used` entries are indices below `_count`.
std::string InRange(const std::vector<int32_t>& _indices, std::size_t _used, const std::string& _name,
                    std::size_t _count, const char* _what) {
    // Both bounds are needed: `_used` can be smaller than the array, and the size test keeps the
    // loop inside it in any case.
    for (std::size_t i = 0; i < _used && i < _indices.size(); ++i)
        if (_indices[i] < 0 || static_cast<std::size_t>(_indices[i]) >= _count)
            return _name + " entry " + std::to_string(i) + " is " + std::to_string(_indices[i]) + ", outside the " +
                   std::to_string(_count) + " " + _what;
    return {};
}

std::string SetsInRange(const std::vector<KvTruss::NamedSet>& _sets, const char* _list, std::size_t _count,
                        const char* _what) {
    for (const KvTruss::NamedSet& set : _sets) {
        // The set's name goes into the message, so that a bad index can be traced to its set; an
        // empty set passes.
        std::string problem =
            InRange(set.indices, set.indices.size(), std::string(_list) + " '" + set.name + "'", _count, _what);
        if (!problem.empty()) return problem;
    }
    return {};
}

} // namespace

std::string KvTrussCheck::Problem(const KvTruss& _truss) {
    const std::size_t nodes = _truss.nodePosition.size();
    // The counts round down: 5 linkNodes entries make 2 links, so 4 entries are checked below and
    // the fifth belongs to no link.
    const std::size_t links = static_cast<std::size_t>(_truss.linkCount());
    const std::size_t faces = static_cast<std::size_t>(_truss.faceCount());
    // Tested first, so that an oversized truss is turned away before its arrays are scanned.
    if (nodes > static_cast<std::size_t>(MaxNodes))
        return "it has " + std::to_string(nodes) + " nodes, more than the " + std::to_string(MaxNodes) + " allowed";

    // All of these run while the array is being built, even after one has failed, so none may rely
    // on an earlier one having passed. Their order only decides which problem is reported.
    const std::string checks[] = {
        Length(_truss.nodeMass, "nodeMass", nodes, "nodes"),
        Length(_truss.linkLength, "linkLength", links, "links"),
        Length(_truss.linkStiffness, "linkStiffness", links, "links"),
        Length(_truss.linkDamping, "linkDamping", links, "links"),
        Length(_truss.linkElastic, "linkElastic", links, "links"),
        Length(_truss.linkBreaking, "linkBreaking", links, "links", true),
        Length(_truss.linkStretching, "linkStretching", links, "links", true),
        Length(_truss.linkFlags, "linkFlags", links, "links", true),
        Length(_truss.faceFlags, "faceFlags", faces, "faces", true),
        Length(_truss.faceMatter, "faceMatter", faces, "faces", true),
        Length(_truss.faceEnvelope, "faceEnvelope", faces, "faces"),
        InRange(_truss.linkNodes, 2 * links, "linkNodes", nodes, "nodes"),
        InRange(_truss.faceNodes, 3 * faces, "faceNodes", nodes, "nodes"),
        SetsInRange(_truss.nodesSet, "nodesSet", nodes, "nodes"),
        SetsInRange(_truss.linksSet, "linksSet", links, "links"),
        SetsInRange(_truss.facesSet, "facesSet", faces, "faces"),
    };
    for (const std::string& problem : checks)
        if (!problem.empty()) return problem;

    for (std::size_t i = 0; i < nodes; ++i) {
        const Platform::Vec3& p = _truss.nodePosition[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "nodePosition entry " + std::to_string(i) + " is not finite";
        // Indexing nodeMass by node is valid because its length was matched above. A mass of 0 is
        // refused as well as a negative one, since the upload divides by it.
        if (!std::isfinite(_truss.nodeMass[i]) || !(_truss.nodeMass[i] > 0.0f))
            return "nodeMass entry " + std::to_string(i) + " is not a finite mass above 0";
    }
    const std::pair<const std::vector<float>*, const char*> floats[] = {
        {&_truss.linkLength, "linkLength"},     {&_truss.linkStiffness, "linkStiffness"},
        {&_truss.linkDamping, "linkDamping"},   {&_truss.linkElastic, "linkElastic"},
        {&_truss.linkBreaking, "linkBreaking"}, {&_truss.linkStretching, "linkStretching"},
        {&_truss.faceEnvelope, "faceEnvelope"},
    };
    for (const auto& [array, name] : floats) {
        std::string problem = Finite(*array, name);
        if (!problem.empty()) return problem;
    }
    // Only the lower bound is checked, as the index is taken modulo the length of the body's
    // matter list, which the truss does not hold.
    for (std::size_t i = 0; i < _truss.faceMatter.size(); ++i)
        if (_truss.faceMatter[i] < 0)
            return "faceMatter entry " + std::to_string(i) + " is " + std::to_string(_truss.faceMatter[i]) +
                   ", below 0";
    return {};
}
