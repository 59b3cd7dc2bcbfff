/*
 * Gives callers one way to read or replace an object's render mesh, whichever of two components
 * carries it; every accessor tries the skinned renderer first, then the filter.
 */
#include "runtime/components/KvMeshHolder.h"

#include "platform/scene/GameObject.h"

KvMeshHolder KvMeshHolder::On(Platform::GameObject& _object) {
    KvMeshHolder holder;
    holder.m_skinned = _object.GetComponent<Platform::SkinnedMeshRenderer>();
    // The filter is looked up only when no skinned renderer was found, so at most one pointer is
    // set.
    if (!holder.m_skinned) holder.m_filter = _object.GetComponent<Platform::MeshFilter>();
    return holder;
}

std::shared_ptr<Platform::Mesh> KvMeshHolder::sharedMesh() const {
    if (auto* skinned = m_skinned.get()) return skinned->sharedMesh();
    if (auto* filter = m_filter.get()) return filter->sharedMesh();
    return nullptr;
}

void KvMeshHolder::setSharedMesh(std::shared_ptr<Platform::Mesh> _mesh) const {
    // An empty holder ignores the call.
    if (auto* skinned = m_skinned.get())
        skinned->setSharedMesh(std::move(_mesh));
    else if (auto* filter = m_filter.get())
        filter->setSharedMesh(std::move(_mesh));
}

std::shared_ptr<Platform::Mesh> KvMeshHolder::ownMesh() const {
    if (auto* skinned = m_skinned.get()) return skinned->mesh();
    if (auto* filter = m_filter.get()) return filter->mesh();
    return nullptr;
}
