/*
 * Builds the markers of a stage as scene objects under one root and restyles them as the race goes
 * on. AddGate stores each gate and its recolourable parts under the same index in two lists, which
 * SetNext walks to hide, show and highlight gates and to move the beam. Gates must therefore be
 * added in the order they are passed. The materials are made once in the constructor and shared by
 * the parts, and a role without a valid colour has a null material. Once the root is gone, AddGate
 * and AddZone do nothing.
 */
#include "features/scenarios/course/CourseView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "features/scenarios/data/ScenarioCatalog.h"
#include "platform/base/HtmlColor.h"
#include "platform/base/Log.h"
#include "platform/base/Quat.h"
#include "platform/base/Scalar.h"
#include "platform/base/Vec2.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Bentfold::Scenarios {

namespace {

// No material asset reads from files, so a course material is its colour text
// ("#RRGGBB", "#RRGGBBAA" or a colour name) drawn with the role's shader; an
// empty text leaves the role without a material.
std::shared_ptr<Platform::Material> CourseMaterial(const std::string& _text, const char* _shader, const char* _role) {
    if (_text.empty()) return nullptr;
    const auto color = Platform::HtmlColor::Parse(_text);
    if (!color) {
        Platform::Log::Warning("[Scenarios] Course material " + std::string(_role) + " is not a colour: " + _text);
        return nullptr;
    }
    auto material = std::make_shared<Platform::Material>(Platform::Shader::Find(_shader), _role);
    material->setColor(*color);
    return material;
}

// Built on first use and shared by all parts, so a part's size must come from its transform and
// the mesh itself must not be changed.
const std::shared_ptr<Platform::Mesh>& UnitMesh(CourseView::PrimitiveType _type) {
    // One metre across and tall, so a part's scale is its size.
    static const std::shared_ptr<Platform::Mesh> s_cylinder = Platform::MeshPrimitives::Cylinder(0.5f, 1.0f);
    static const std::shared_ptr<Platform::Mesh> s_box = Platform::MeshPrimitives::Cube(1.0f);
    return _type == CourseView::PrimitiveType::Cylinder ? s_cylinder : s_box;
}

Platform::GameObject& Child(Platform::GameObject& _parent, std::string _name) {
    Platform::GameObject& object = Platform::GameObject::Create(std::move(_name), _parent.scene());
    object.SetParent(&_parent, false);
    return object;
}

void Show(const Platform::Ptr<Platform::GameObject>& _object, bool _shown) {
    if (_object && _object->activeSelf() != _shown) _object->SetActive(_shown);
}

} // namespace

CourseView::CourseView(const ScenarioCatalog& _catalog)
    : m_gateMaterial(CourseMaterial(_catalog.gateMaterial, "Bentfold/Lit", "gateMaterial")),
      m_gateNextMaterial(CourseMaterial(_catalog.gateNextMaterial, "Bentfold/Emissive", "gateNextMaterial")),
      m_finishMaterial(CourseMaterial(_catalog.finishMaterial, "Bentfold/Lit", "finishMaterial")),
      m_beamMaterial(CourseMaterial(_catalog.beamMaterial, "Bentfold/Emissive", "beamMaterial")),
      m_zoneMaterial(CourseMaterial(_catalog.zoneMaterial, "Bentfold/LitTwoSided", "zoneMaterial")),
      m_root(Platform::GameObject::Create("ScenarioCourse")) {}

// _local is the part's centre: a 7 m post placed at 3.5 m spans 0 to 7 m above the gate's origin.
Platform::MeshRenderer& CourseView::Part(Platform::GameObject& _parent, PrimitiveType _type, Platform::Vec3 _local,
                                         Platform::Vec3 _scale) {
    Platform::GameObject& part = Child(_parent, _type == PrimitiveType::Cylinder ? "Cylinder" : "Cube");
    part.transform().localPosition = _local;
    part.transform().localScale = _scale;
    part.AddComponent<Platform::MeshFilter>().setSharedMesh(UnitMesh(_type));
    Platform::MeshRenderer& renderer = part.AddComponent<Platform::MeshRenderer>();
    renderer.shadowCastingMode = Platform::ShadowCastingMode::Off;
    renderer.receiveShadows = false;
    return renderer;
}

void CourseView::AddGate(Platform::Vec3 _position, Platform::Vec3 _direction, float _radius, bool _finish) {
    if (!m_root) return;
    Platform::Vec3 heading{_direction.x, 0.0f, _direction.z};
    // Below about 3 cm of horizontal length there is no usable direction, and normalizing would
    // divide by almost zero.
    heading =
        Platform::LengthSquared(heading) < 0.001f ? Platform::Vec3{0.0f, 0.0f, 1.0f} : Platform::Normalized(heading);
    Platform::GameObject& gate = Child(*m_root, _finish ? "Finish" : "Gate" + std::to_string(m_gates.size()));
    gate.transform().localPosition = _position;
    gate.transform().localRotation = Platform::Quat::LookRotation(heading, {0.0f, 1.0f, 0.0f});

    // The distance from the centre to each post: a radius of 10 gives 8 m and a bar of 16.8 m,
    // while a radius of 3 gives the 4 m minimum and a bar of 8.8 m.
    const float w = std::max(4.0f, _radius * 0.8f);
    std::vector<Platform::Ptr<Platform::MeshRenderer>> highlight;
    for (const float side : {-w, w}) {
        highlight.emplace_back(Part(gate, PrimitiveType::Cylinder, {side, PostHeight * 0.5f, 0.0f},
                                    {PostThickness, PostHeight, PostThickness}));
    }
    Platform::MeshRenderer& bar =
        Part(gate, PrimitiveType::Box, {0.0f, BarLift, 0.0f}, {2.0f * w + 0.8f, BarHeight, BarDepth});
    // The finish bar keeps its own colour; every other bar follows the highlight.
    if (_finish && m_finishMaterial) {
        bar.setSharedMaterial(m_finishMaterial);
    } else {
        highlight.emplace_back(bar);
    }
    for (const auto& part : highlight) part->setSharedMaterial(m_gateMaterial);
    m_gates.emplace_back(gate);
    m_gateRenderers.push_back(std::move(highlight));
}

void CourseView::SetNext(int _next) {
    for (int i = 0; i < gateCount(); ++i) {
        // With _next = 2 of 5 gates, gates 0 and 1 are hidden, gate 2 gets the next material and
        // gates 3 and 4 show the plain one.
        Show(m_gates[static_cast<size_t>(i)], i >= _next || _next < 0);
        for (const auto& part : m_gateRenderers[static_cast<size_t>(i)]) {
            if (part) part->setSharedMaterial(i == _next ? m_gateNextMaterial : m_gateMaterial);
        }
    }
    if (_next >= 0 && _next < gateCount() && m_gates[static_cast<size_t>(_next)] && m_root) {
        // Made the first time a gate is highlighted, then moved from gate to gate. Its centre is
        // raised 60 m, half its height, so that it starts at the gate's origin.
        if (!m_beam) {
            Platform::GameObject& beam = Child(*m_root, "Beam");
            beam.transform().localScale = {BeamThickness, BeamHeight, BeamThickness};
            beam.AddComponent<Platform::MeshFilter>().setSharedMesh(UnitMesh(PrimitiveType::Cylinder));
            Platform::MeshRenderer& renderer = beam.AddComponent<Platform::MeshRenderer>();
            renderer.setSharedMaterial(m_beamMaterial);
            renderer.shadowCastingMode = Platform::ShadowCastingMode::Off;
            m_beam = beam;
        }
        // It stands on the gate.
        m_beam->transform().localPosition = m_gates[static_cast<size_t>(_next)]->transform().localPosition +
                                            Platform::Vec3{0.0f, BeamHeight * 0.5f, 0.0f};
        Show(m_beam, true);
    } else {
        Show(m_beam, false);
    }
}

void CourseView::ShowAll() {
    // Changes visibility only: the highlight and the beam stay as SetNext left them.
    for (const auto& gate : m_gates) Show(gate, true);
}

std::shared_ptr<Platform::Mesh> CourseView::ZoneRing(float _radius, float _height) {
    std::vector<Platform::Vec3> vertices;
    std::vector<Platform::Vec2> uvs;
    vertices.reserve(2 * RingColumns);
    uvs.reserve(2 * RingColumns);
    // 49 columns bound 48 quads. The last column lies on the first but has texture coordinate 8
    // instead of 0, so the texture runs on round the ring instead of jumping back in the closing
    // quad.
    const int quads = RingColumns - 1;
    for (int k = 0; k < RingColumns; ++k) {
        const float share = static_cast<float>(k) / static_cast<float>(quads);
        const float t = share * 2.0f * Platform::Pi;
        const float x = std::cos(t) * _radius, z = std::sin(t) * _radius;
        // Each column adds its bottom vertex at an even index and its top at the next odd one; the
        // quads below rely on that order. Column 12 is a quarter turn: x = 0, z = _radius, texture
        // coordinate 2.
        vertices.push_back({x, -RingDepth, z});
        vertices.push_back({x, _height, z});
        uvs.push_back({RingTextureRepeats * share, 0.0f});
        uvs.push_back({RingTextureRepeats * share, 1.0f});
    }
    std::vector<uint32_t> indices;
    indices.reserve(12 * static_cast<size_t>(quads));
    for (int k = 0; k < quads; ++k) {
        // Vertices n and n + 1 are this column's bottom and top, n + 2 and n + 3 the next one's; k
        // = 1 uses 2 to 5.
        const auto n = static_cast<uint32_t>(2 * k);
        // Both faces, so the wall shows from inside and out.
        for (const uint32_t index : {n, n + 1, n + 2, n + 2, n + 1, n + 3, n, n + 2, n + 1, n + 2, n + 3, n + 1})
            indices.push_back(index);
    }
    auto mesh = std::make_shared<Platform::Mesh>("ZoneRing");
    mesh->SetVertices(vertices);
    mesh->SetUVs(0, uvs);
    mesh->SetTriangles(indices);
    mesh->RecalculateBounds();
    return mesh;
}

void CourseView::AddZone(Platform::Vec3 _center, float _radius, float _height) {
    if (!m_root) return;
    Platform::GameObject& zone = Child(*m_root, "Zone");
    zone.transform().localPosition = _center;
    // The size is in the mesh, not the scale, so each zone gets its own. The zone is in no list:
    // SetNext leaves it alone and it goes with the root.
    zone.AddComponent<Platform::MeshFilter>().setSharedMesh(ZoneRing(_radius, _height));
    Platform::MeshRenderer& renderer = zone.AddComponent<Platform::MeshRenderer>();
    renderer.setSharedMaterial(m_zoneMaterial);
    renderer.shadowCastingMode = Platform::ShadowCastingMode::Off;
}

void CourseView::Destroy() {
    // Gates, beam and zone are children of the root and go with it; clearing both lists brings
    // gateCount back to 0.
    if (m_root) Platform::Object::Destroy(m_root.get());
    m_gates.clear();
    m_gateRenderers.clear();
}

} // namespace Bentfold::Scenarios
