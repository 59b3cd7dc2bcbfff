#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/Asset.h"
#include "platform/assets/AssetSource.h"
#include "platform/base/Mesh.h"

namespace Platform {

// A render mesh from a Wavefront OBJ file of the content folder (a built-in
// resource such as "Vehicles/direda_zizi/hatchback/Body"), as it stands in the
// file: one vertex per face corner with its normal and texture coordinate, one
// sub-mesh per group (in file order) that has faces. The text is bounded and
// every index checked, so a damaged file gives no mesh rather than a bad one.
class MeshAsset final : public Asset {
public:
    static constexpr std::size_t MaxBytes = std::size_t{16} << 20;
    static constexpr std::size_t MaxCorners = std::size_t{1} << 20;

    explicit MeshAsset(std::shared_ptr<Mesh> _mesh) : m_mesh(std::move(_mesh)) {}

    // Shared by everything that draws it; skinned bodies draw copies of their own.
    const std::shared_ptr<Mesh>& mesh() const { return m_mesh; }

    // None, with an error naming the file, when the text is not such a mesh.
    static std::shared_ptr<MeshAsset> FromSource(const AssetSource& _source);
    // The mesh of _text; none, with _error set to one sentence, when it is too
    // long, does not parse, has too many corners, a value that is not finite or a
    // face corner that names a position, normal or texture coordinate not in the file.
    static std::optional<Mesh> ReadObj(std::string_view _text, std::string& _error);

private:
    std::shared_ptr<Mesh> m_mesh;
};

} // namespace Platform
