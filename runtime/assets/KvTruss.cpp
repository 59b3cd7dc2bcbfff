/*
 * Resizes the parallel arrays of a truss together, so that each keeps one entry, pair or triple
 * per element, and hands file reading to KvTrussText.
 */
#include "runtime/assets/KvTruss.h"

#include "runtime/assets/KvTrussText.h"

namespace {

// A negative count becomes 0; cast directly, -1 would be an enormous size.
std::size_t Size(int32_t _count) { return _count > 0 ? static_cast<std::size_t>(_count) : 0; }

} // namespace

std::shared_ptr<KvTruss> KvTruss::FromSource(const Platform::AssetSource& _source) {
    return KvTrussText::Read(_source.text, _source.file);
}

void KvTruss::setNodeCount(int32_t _count) {
    nodePosition.resize(Size(_count), Platform::Vec3{0.0f, 0.0f, 0.0f});
    nodeMass.resize(Size(_count), 0.0f);
}

void KvTruss::setLinkCount(int32_t _count) {
    const std::size_t n = Size(_count);
    linkNodes.resize(2 * n, 0);
    // New links get a linkStretching of 0, not the 1 that an empty array stands for.
    for (std::vector<float>* array :
         {&linkLength, &linkStiffness, &linkDamping, &linkElastic, &linkBreaking, &linkStretching})
        array->resize(n, 0.0f);
    linkFlags.resize(n, 0);
}

void KvTruss::setFaceCount(int32_t _count) {
    const std::size_t n = Size(_count);
    faceNodes.resize(3 * n, 0);
    faceFlags.resize(n, 0);
    faceMatter.resize(n, 0);
    faceEnvelope.resize(n, 0.0f);
}
