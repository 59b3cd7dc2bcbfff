/*
 * Turns one of several possible shape sources into render components on its own object.
 * ReadSettings fills the members, and Awake then takes the first source it finds: inline vertices,
 * then a truss resource, then the object's first collider. Triangle shapes go through ShowMesh,
 * which splits shared vertices to get flat faces, while terrain goes through ShowTerrain, which
 * works on a copy of the height data. Both paths get their material from the same helper, so
 * colour and alpha act alike on each.
 */
#include "game/gameplay/world/ColliderVisual.h"

#include <array>
#include <memory>

#include "platform/assets/Resources.h"
#include "platform/base/Log.h"
#include "platform/base/Mesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Terrain.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "runtime/assets/KvTruss.h"

namespace Bentfold::Gameplay {

namespace {

// Alpha picks the shader: 1.0 gives the lit one, and anything below, even 0.99, the transparent
// one. Smoothness is set on the lit material alone, so it has no effect on a see-through colour.
std::shared_ptr<Platform::Material> Paint(const std::string& _name, Platform::Color _color, float _smoothness) {
    const bool clear = _color.a < 1.0f;
    auto material = std::make_shared<Platform::Material>(
        Platform::Shader::Find(clear ? "Bentfold/VertexColorTransparent" : "Bentfold/Lit"), _name);
    material->setColor(_color);
    if (!clear) material->SetFloat("_Smoothness", _smoothness);
    return material;
}

// The twelve triangles of a box, by corner index (bit 0 x, bit 1 y, bit 2 z), facing out.
constexpr std::array<int, 36> BoxTriangles = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 4, 6, 0, 6, 2,
                                              1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4, 2, 6, 7, 2, 7, 3};

// Of several colliders the first one counts, and the result is null when there are none.
const Platform::Collider* FirstCollider(const Platform::GameObject& _object) {
    const auto colliders = _object.GetComponents<Platform::Collider>();
    return colliders.empty() ? nullptr : colliders.front();
}

} // namespace

void ColliderVisual::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_color", m_color);
    _settings.Read("m_smoothness", m_smoothness);
    std::vector<std::array<float, 3>> points;
    // The stored vertices are replaced only when the read succeeds; otherwise the list keeps what
    // it had.
    if (_settings.Read("m_vertices", points)) {
        m_vertices.clear();
        for (const auto& p : points) m_vertices.push_back({p[0], p[1], p[2]});
    }
    _settings.Read("m_indices", m_indices);
    _settings.Read("m_truss", m_truss);
    _settings.Read("m_grass", m_grass);
    _settings.Read("m_grassColor", m_grassColor);
}

void ColliderVisual::Awake() {
    // Inline vertices win even if a truss or collider is present. Indices without vertices are
    // ignored, because this test looks at the vertices.
    if (!m_vertices.empty()) {
        ShowMesh(m_vertices, m_indices);
        return;
    }
    if (!m_truss.empty()) {
        std::shared_ptr<KvTruss> truss = Platform::Resources::Load<KvTruss>(m_truss);
        // A truss name that does not load ends here with a warning; there is no fall back to the
        // collider.
        if (!truss) {
            Platform::Log::Warning("[ColliderVisual] " + gameObject().name + ": no truss \"" + m_truss + "\"");
            return;
        }
        // The face nodes are indices into nodePosition, copied to int because that is the index
        // type ShowMesh takes.
        ShowMesh(truss->nodePosition, std::vector<int>(truss->faceNodes.begin(), truss->faceNodes.end()));
        return;
    }
    const Platform::Collider* collider = FirstCollider(gameObject());
    // A dynamic_cast of a null pointer gives null, so an object without a collider passes all
    // three tests and reaches the warning.
    if (auto* box = dynamic_cast<const Platform::BoxCollider*>(collider)) {
        std::vector<Platform::Vec3> corners;
        // Corners lie half the size from the centre. With size (2, 4, 6), half is (1, 2, 3), and
        // corner 5 (bits 101) is the centre plus (1, -2, 3). This bit order must stay the one
        // BoxTriangles is written for.
        const Platform::Vec3 half = box->size() * 0.5f;
        for (int i = 0; i < 8; ++i)
            corners.push_back(box->center() + Platform::Vec3{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                                             (i & 4) ? half.z : -half.z});
        ShowMesh(corners, std::vector<int>(BoxTriangles.begin(), BoxTriangles.end()));
    } else if (auto* mesh = dynamic_cast<const Platform::MeshCollider*>(collider)) {
        ShowMesh(mesh->vertices(), mesh->indices());
    } else if (dynamic_cast<const Platform::TerrainCollider*>(collider)) {
        ShowTerrain();
    } else {
        Platform::Log::Warning("[ColliderVisual] " + gameObject().name + " has nothing to show");
    }
}

void ColliderVisual::ShowTerrain() {
    // Awake comes here after finding that the first collider is a terrain collider, so the pointer
    // is used without a null test.
    auto* collider = gameObject().GetComponent<Platform::TerrainCollider>();
    if (!collider->terrainData()) return;
    // The renderer's own copy, so that grass is not written into the collision data.
    auto data = std::make_shared<Platform::TerrainData>(*collider->terrainData());
    // Grass that does not fit costs a warning, and the terrain is still shown.
    if (!m_grass.empty() && !data->SetDetailDensity(m_grass))
        Platform::Log::Warning("[ColliderVisual] " + gameObject().name + ": the grass does not fit the terrain");
    Platform::Terrain& terrain = gameObject().AddComponent<Platform::Terrain>();
    terrain.materialTemplate = Paint(gameObject().name, m_color, m_smoothness);
    terrain.grass.color = m_grassColor;
    terrain.terrainData = std::move(data);
}

void ColliderVisual::ShowMesh(const std::vector<Platform::Vec3>& _vertices, const std::vector<int>& _indices) {
    // Faceted: every triangle has vertices of its own with its face's normal.
    std::vector<Platform::Vec3> positions, normals;
    std::vector<uint32_t> triangles;
    // Written as i + 2 < size because size() - 2 would wrap round to a huge number for an empty
    // list. One or two leftover indices are dropped: 7 indices give two triangles.
    for (std::size_t i = 0; i + 2 < _indices.size(); i += 3) {
        const int a = _indices[i], b = _indices[i + 1], c = _indices[i + 2];
        const int count = static_cast<int>(_vertices.size());
        // One bad index gives up the whole mesh. The return comes before any component is added,
        // so the object stays without a renderer instead of being half drawn.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            Platform::Log::Warning("[ColliderVisual] " + gameObject().name + ": a triangle names a missing vertex");
            return;
        }
        const Platform::Vec3 pa = _vertices[a], pb = _vertices[b], pc = _vertices[c];
        // The cross product of two edges is perpendicular to the face, and the order of a, b and c
        // decides to which side it points.
        const Platform::Vec3 face = Platform::Cross(pb - pa, pc - pa);
        const float length = Platform::Length(face);
        // A triangle with no area has a zero cross product; it gets an upward normal instead of a
        // division by zero.
        const Platform::Vec3 normal = length > 0.0f ? face / length : Platform::Vec3{0.0f, 1.0f, 0.0f};
        for (Platform::Vec3 p : {pa, pb, pc}) {
            // The index is taken before the push, so it is the position the new vertex is about to
            // get.
            triangles.push_back(static_cast<uint32_t>(positions.size()));
            positions.push_back(p);
            normals.push_back(normal);
        }
    }
    auto mesh = std::make_shared<Platform::Mesh>(gameObject().name);
    // 16-bit indices reach 65535 vertices here, which is 21845 triangles; one triangle more
    // switches to 32-bit.
    if (positions.size() > 65535) mesh->setIndexFormat(Platform::IndexFormat::UInt32);
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetColors(std::vector<Platform::Color>(positions.size(), Platform::Color::White()));
    mesh->SetTriangles(triangles);
    gameObject().AddComponent<Platform::MeshFilter>().setSharedMesh(mesh);
    Platform::MeshRenderer& renderer = gameObject().AddComponent<Platform::MeshRenderer>();
    renderer.setSharedMaterial(Paint(gameObject().name, m_color, m_smoothness));
    // This is the same alpha test as in Paint, so the transparent shader and the missing shadow go
    // together.
    if (m_color.a < 1.0f) renderer.shadowCastingMode = Platform::ShadowCastingMode::Off;
}

} // namespace Bentfold::Gameplay
