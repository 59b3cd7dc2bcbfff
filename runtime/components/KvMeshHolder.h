#pragma once

#include <memory>

#include "platform/base/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Ptr.h"

// The component of a scene object that holds its render mesh: a skinned mesh
// renderer when there is one, else a mesh filter.
class KvMeshHolder {
public:
    // The holder on `_object`; an empty one when it has neither.
    static KvMeshHolder On(Platform::GameObject& _object);

    explicit operator bool() const { return m_skinned || m_filter; }
    std::shared_ptr<Platform::Mesh> sharedMesh() const;
    void setSharedMesh(std::shared_ptr<Platform::Mesh> _mesh) const;
    // The object's own copy of the mesh, which it may change alone.
    std::shared_ptr<Platform::Mesh> ownMesh() const;

private:
    Platform::Ptr<Platform::SkinnedMeshRenderer> m_skinned;
    Platform::Ptr<Platform::MeshFilter> m_filter;
};
