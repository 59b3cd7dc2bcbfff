/*
 * Converts OBJ text into a render mesh whose corners are unshared vertices, plus a material list
 * that runs parallel to its sub-meshes. Read loads the file through ModFile, lets tinyobj parse it
 * with FolderMaterialReader answering for the material libraries, then walks the first mesh's
 * triangles and sorts them into slots by material. MakeMaterial runs at the end, once per slot, so
 * a refused model loads no textures. A bad mesh ends with a problem and no mesh, while a bad
 * material library or texture costs just the look.
 */
#include "features/mods/assets/ModModel.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "features/mods/assets/ModFile.h"
#include "features/mods/assets/ModPath.h"
#include "features/mods/assets/ModTexture.h"
#include "platform/base/Log.h"
#include "platform/base/Vec2.h"
#include "platform/base/Vec3.h"
#include "platform/files/Files.h"
#include "platform/render/Shader.h"

namespace Bentfold::Mods {

namespace fs = std::filesystem;

namespace {

// Material libraries only from the model's folder, each at most a megabyte;
// one that is refused leaves its materials out (the faces take the default).
class FolderMaterialReader final : public tinyobj::MaterialReader {
public:
    explicit FolderMaterialReader(std::string _folder) : m_folder(std::move(_folder)) {}

    bool operator()(const std::string& _name, std::vector<tinyobj::material_t>* _materials,
                    std::map<std::string, int>* _map, std::string* _warn, std::string* _err) override {
        (void)_err;
        const std::optional<std::string> path = ModPath::File(m_folder, _name);
        // A refused name and an unreadable file both arrive as a Result without bytes, so one
        // branch handles them; returning false lets tinyobj go on with the model.
        const ModFile::Result file = path ? ModFile::Read(*path, ModModel::MaxMaterialBytes) : ModFile::Result{};
        if (!file.bytes) {
            if (_warn) *_warn += "material library " + _name + " is missing or refused\n";
            return false;
        }
        std::istringstream stream(*file.bytes);
        tinyobj::LoadMtl(_map, _materials, &stream, _warn, _err);
        return true;
    }

private:
    std::string m_folder;
};

// Works on a copy, so setting name, colour and texture leaves the template as it was; a null
// template gives a new material with the Lit shader. A texture that cannot be used is logged and
// the material goes on without it.
std::shared_ptr<Platform::Material> MakeMaterial(const tinyobj::material_t& _source,
                                                 const Platform::Material* _template, const std::string& _folder) {
    std::shared_ptr<Platform::Material> material =
        _template ? std::make_shared<Platform::Material>(*_template)
                  : std::make_shared<Platform::Material>(Platform::Shader::Find("Bentfold/Lit"));
    material->name = _source.name.empty() ? "material" : _source.name;
    // Clamps a channel to 0..1 and turns a non-finite one into 1: 1.7 becomes 1, -0.2 becomes 0.
    const auto channel = [](tinyobj::real_t _value) {
        return std::isfinite(_value) ? std::clamp(float(_value), 0.0f, 1.0f) : 1.0f;
    };
    material->setColor({channel(_source.diffuse[0]), channel(_source.diffuse[1]), channel(_source.diffuse[2]),
                        channel(_source.dissolve)});
    if (!_source.diffuse_texname.empty()) {
        const std::optional<std::string> path = ModPath::File(_folder, _source.diffuse_texname);
        ModTexture::Result texture = path ? ModTexture::Read(*path) : ModTexture::Result{};
        if (texture.texture) {
            material->setMainTexture(texture.texture);
        } else {
            Platform::Log::Warning("[Mods] " + _folder + ": texture " + _source.diffuse_texname + ": " +
                                   (path ? texture.problem : "not a plain file name in the model's folder"));
        }
    }
    return material;
}

} // namespace

ModModel::Result ModModel::Read(const std::string& _path, const Platform::Material* _template) {
    Result result;
    const ModFile::Result file = ModFile::Read(_path, MaxBytes);
    if (!file.bytes) {
        result.problem = file.problem;
        return result;
    }
    const std::optional<std::string>& text = file.bytes;
    const std::string folder = fs::path(_path).parent_path().string();
    FolderMaterialReader materialReader(folder);
    std::istringstream stream(*text);
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> sourceMaterials;
    std::string warnings, errors;
    // The last two arguments ask tinyobj to split polygons into triangles and not to fill in
    // default vertex colours.
    if (!tinyobj::LoadObj(&attrib, &shapes, &sourceMaterials, &warnings, &errors, &stream, &materialReader, true,
                          false)) {
        result.problem = "it is not an OBJ model";
        return result;
    }
    // Shapes that hold just lines or points have no mesh indices and are passed over.
    const tinyobj::shape_t* first = nullptr;
    for (const tinyobj::shape_t& shape : shapes) {
        if (!shape.mesh.indices.empty()) {
            first = &shape;
            break;
        }
    }
    if (!first) {
        result.problem = "it holds no mesh";
        return result;
    }
    const tinyobj::mesh_t& mesh = first->mesh;
    // Tested before the copies below are made; as a kept corner becomes one vertex, this caps the
    // vertex count too.
    if (mesh.indices.size() > MaxCorners) {
        result.problem = "its first mesh has more than " + std::to_string(MaxCorners) + " face corners";
        return result;
    }
    const std::size_t positions = attrib.vertices.size() / 3, normals = attrib.normals.size() / 3,
                      uvs = attrib.texcoords.size() / 2;

    // One sub-mesh per material, in the order the faces first use them; a
    // face without a known material takes the default one.
    std::map<int, int> slotOf;
    // The reverse of slotOf: faces using materials 2, 0, 2 get slots 0, 1, 0, and slotMaterial
    // holds {2, 0}. The triangles list grows in step with it.
    std::vector<int> slotMaterial;
    std::vector<Platform::Vec3> vertices, vertexNormals;
    std::vector<Platform::Vec2> vertexUvs;
    std::vector<std::vector<uint32_t>> triangles;
    std::size_t corner = 0;
    for (std::size_t face = 0; face < mesh.num_face_vertices.size(); ++face) {
        const std::size_t count = mesh.num_face_vertices[face];
        // A face that claims more corners than are left ends the walk instead of reading past the
        // indices.
        if (corner + count > mesh.indices.size()) break;
        // A face that is still no triangle is left out, but its corners must be stepped over or
        // the next faces would read the wrong indices.
        if (count != 3) {
            corner += count;
            continue;
        }
        int material = face < mesh.material_ids.size() ? mesh.material_ids[face] : -1;
        // Out-of-range ids fold into -1 here, so the lookup that builds the materials has to test
        // for nothing else.
        if (material < 0 || std::size_t(material) >= sourceMaterials.size()) material = -1;
        auto [slot, added] = slotOf.try_emplace(material, int(slotMaterial.size()));
        if (added) {
            if (slotMaterial.size() == MaxMaterials) {
                result.problem = "its first mesh uses more than " + std::to_string(MaxMaterials) + " materials";
                return result;
            }
            slotMaterial.push_back(material);
            triangles.emplace_back();
        }
        Platform::Vec3 corners[3];
        for (std::size_t c = 0; c < 3; ++c) {
            const tinyobj::index_t index = mesh.indices[corner + c];
            if (index.vertex_index < 0 || std::size_t(index.vertex_index) >= positions) {
                result.problem = "a face uses a vertex that does not exist";
                return result;
            }
            const float* p = &attrib.vertices[3 * std::size_t(index.vertex_index)];
            corners[c] = {p[0], p[1], p[2]};
            if (!std::isfinite(corners[c].x) || !std::isfinite(corners[c].y) || !std::isfinite(corners[c].z)) {
                result.problem = "a vertex is not a finite position";
                return result;
            }
        }
        // Stands in for corners without a normal of their own; its direction follows the order of
        // the corners.
        const Platform::Vec3 faceNormal =
            Platform::Normalized(Platform::Cross(corners[1] - corners[0], corners[2] - corners[0]));
        for (std::size_t c = 0; c < 3; ++c) {
            const tinyobj::index_t index = mesh.indices[corner + c];
            Platform::Vec3 normal = faceNormal;
            if (index.normal_index >= 0 && std::size_t(index.normal_index) < normals) {
                const float* n = &attrib.normals[3 * std::size_t(index.normal_index)];
                normal = {n[0], n[1], n[2]};
            }
            Platform::Vec2 uv{0.0f, 0.0f};
            if (index.texcoord_index >= 0 && std::size_t(index.texcoord_index) < uvs) {
                const float* t = &attrib.texcoords[2 * std::size_t(index.texcoord_index)];
                uv = {t[0], t[1]};
            }
            // Taken before the push_back, so the index is the place the new vertex is about to
            // get.
            triangles[std::size_t(slot->second)].push_back(uint32_t(vertices.size()));
            vertices.push_back(corners[c]);
            // A broken normal points up and a broken UV becomes 0; unlike a broken position,
            // neither refuses the model.
            vertexNormals.push_back(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z)
                                        ? normal
                                        : Platform::Vec3{0.0f, 1.0f, 0.0f});
            vertexUvs.push_back({std::isfinite(uv.x) ? uv.x : 0.0f, std::isfinite(uv.y) ? uv.y : 0.0f});
        }
        corner += count;
    }
    if (vertices.empty()) {
        result.problem = "its first mesh has no triangle";
        return result;
    }

    auto built = std::make_shared<Platform::Mesh>(first->name.empty() ? fs::path(_path).stem().string() : first->name);
    // MaxCorners lets 300,000 vertices through, far past what 16-bit indices reach.
    built->setIndexFormat(Platform::IndexFormat::UInt32);
    built->SetVertices(vertices);
    built->SetNormals(vertexNormals);
    built->SetUVs(0, vertexUvs);
    built->setSubMeshCount(int(triangles.size()));
    // Sub-mesh s gets the faces of slotMaterial[s]; the materials below are pushed in that same
    // order, which is what pairs them.
    for (std::size_t s = 0; s < triangles.size(); ++s) built->SetTriangles(triangles[s], int(s));
    built->RecalculateBounds();
    result.mesh = std::move(built);
    // White and opaque, for the slot of faces without a known material.
    tinyobj::material_t fallback;
    fallback.name = "default";
    fallback.diffuse[0] = fallback.diffuse[1] = fallback.diffuse[2] = 1.0f;
    fallback.dissolve = 1.0f;
    for (const int material : slotMaterial)
        result.materials.push_back(
            MakeMaterial(material >= 0 ? sourceMaterials[std::size_t(material)] : fallback, _template, folder));
    return result;
}

} // namespace Bentfold::Mods
