/*
 * Keeps enabled volumes in one shared live list and scans it on each request for the bloom that
 * applies.
 */
#include "platform/render/Volume.h"

#include "platform/render/ComponentList.h"

namespace Platform {

const std::vector<Volume*>& Volume::all() { return ComponentList<Volume>::Live().items(); }

const Bloom* Volume::ActiveBloom() {
    const Volume* winner = nullptr;
    for (const Volume* volume : ComponentList<Volume>::Live().items()) {
        if (!volume->profile || !volume->profile->bloom || !volume->profile->bloom->active) continue;
        if (!winner || volume->priority > winner->priority) winner = volume;
    }
    // The pointer does not own the bloom: it is valid only while something, such as the profile,
    // still holds it.
    return winner ? winner->profile->bloom.get() : nullptr;
}

void Volume::OnEnable() { ComponentList<Volume>::Live().Add(this); }
void Volume::OnDisable() { ComponentList<Volume>::Live().Remove(this); }

} // namespace Platform
