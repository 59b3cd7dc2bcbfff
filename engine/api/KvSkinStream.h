#pragma once

#include <cstdint>

#include "engine/api/IKvSkinMesh.h"

namespace Lattix {

struct KvSkinInstance;

// The bridge between an object's skin and an engine mesh: Attach copies the
// mesh's position stream into the skin, whose blends then write skinned
// positions, normals and tangents into that copy in the stream's own layout;
// Upload writes the copy back in one piece and sets the bounds from the blend's
// box. Called between advances, after interpolation.
struct KvSkinStream {
    // The write of Upload skips index validation, bone-bounds reset and bounds recalculation.
    static constexpr uint32_t UploadFlags =
        IKvSkinMesh::DontValidateIndices | IKvSkinMesh::DontResetBoneBounds | IKvSkinMesh::DontRecalculateBounds;

    // The object's skin instance; null when the world, the object or its skin is missing.
    static KvSkinInstance* Skin(int32_t _worldID, int32_t _objectID);
    // Whether the mesh has the attribute as 32-bit floats of at least
    // `_minDimension` components in stream `_stream`.
    static bool Float32(const IKvSkinMesh& _mesh, IKvSkinMesh::Attribute _a, int32_t _minDimension, int32_t _stream);
    // Copies the mesh's position stream into the skin; false, changing nothing,
    // when the mesh's layout or size does not suit the skin.
    [[nodiscard]] static bool Attach(int32_t _worldID, int32_t _objectID, const IKvSkinMesh* _mesh);
    // Writes the stream copy into the mesh once the skin has been blended;
    // false when there is no skin, no copy or no mesh.
    [[nodiscard]] static bool Upload(int32_t _worldID, int32_t _objectID, IKvSkinMesh* _mesh);
};

} // namespace Lattix
