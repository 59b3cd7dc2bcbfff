/*
 * Gets the object's own mesh and marks it dynamic on each call.
 */
#include "platform/render/SkinnedMeshRenderer.h"

namespace Platform {

std::shared_ptr<Mesh> SkinnedMeshRenderer::mesh() {
    std::shared_ptr<Mesh> own = m_slot.own();
    own->MarkDynamic();
    return own;
}

} // namespace Platform
