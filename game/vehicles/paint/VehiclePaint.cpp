/*
 * Colours a car by handing its renderers private material copies made from one finish. Settings or
 * Setup fill the slots and the default paint, and Start applies that default unless a paint with a
 * finish is already current. Apply settles which finish to use, brings the private copies up to
 * date and only then puts them into the renderers' material lists. The copies stay in the members
 * between calls, so a repaint with the same shader rewrites materials the renderers already hold.
 */
#include "game/vehicles/paint/VehiclePaint.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/scene/SettingsReader.h"

namespace Bentfold::Vehicles {

namespace {

// Indices outside the material list are skipped: with three materials, {0, 3, -1} replaces only
// the first.
void PaintIndices(std::vector<std::shared_ptr<Platform::Material>>& _materials, const std::vector<int>& _indices,
                  const std::shared_ptr<Platform::Material>& _paint) {
    for (int index : _indices) {
        if (index >= 0 && static_cast<size_t>(index) < _materials.size()) _materials[size_t(index)] = _paint;
    }
}

} // namespace

int VehiclePaint::BaseColor() {
    // A static inside the function puts the lookup off until the first call instead of running it
    // during program start-up.
    static const int s_id = Platform::Shader::PropertyToID("_BaseColor");
    return s_id;
}

int VehiclePaint::Cull() {
    static const int s_id = Platform::Shader::PropertyToID("_Cull");
    return s_id;
}

// Only stores the data; the renderers change at Start or at the next Apply.
void VehiclePaint::Setup(std::vector<PaintSlot> _slots, const PaintSpec& _default) {
    m_slots = std::move(_slots);
    m_default = _default;
}

void VehiclePaint::Apply(const PaintSpec& _paint) {
    // A copy, so a missing finish can be filled in without touching the caller's paint.
    PaintSpec paint = _paint;
    if (!paint.finish) paint.finish = m_default.finish;
    if (!paint.finish) return;
    // Stored with the finish filled in, since Start takes a current finish as the sign that the
    // car is painted.
    m_current = paint;

    Rebuild(m_primary, *paint.finish, paint.primary, false);
    Rebuild(m_secondary, *paint.finish, paint.secondary, false);
    // Without a two-sided slot these two copies are not built, and the loop below does not read
    // them.
    const bool twoSided = std::any_of(m_slots.begin(), m_slots.end(), [](const PaintSlot& _s) { return _s.doubleSided; });
    if (twoSided) {
        Rebuild(m_primaryTwoSided, *paint.finish, paint.primary, true);
        Rebuild(m_secondaryTwoSided, *paint.finish, paint.secondary, true);
    }

    for (const PaintSlot& slot : m_slots) {
        Platform::Renderer* renderer = slot.renderer.get();
        if (!renderer) continue;
        // The list is copied, edited and put back, so materials at indices no slot names stay as
        // they were. An index in both lists ends up with the secondary paint, which is written
        // last.
        std::vector<std::shared_ptr<Platform::Material>> materials = renderer->sharedMaterials;
        PaintIndices(materials, slot.primary, slot.doubleSided ? m_primaryTwoSided : m_primary);
        PaintIndices(materials, slot.secondary, slot.doubleSided ? m_secondaryTwoSided : m_secondary);
        renderer->sharedMaterials = std::move(materials);
    }
}

void VehiclePaint::Rebuild(std::shared_ptr<Platform::Material>& _private, const Platform::Material& _finish,
                           Platform::Color _color, bool _twoSided) {
    // Properties are copied over only between materials of one shader; the first paint or a change
    // of shader needs a new material.
    if (!_private || _private->shader() != _finish.shader()) {
        _private = std::make_shared<Platform::Material>(_finish);
        _private->name = _finish.name + (_twoSided ? " (paint, 2-sided)" : " (paint)");
    } else {
        _private->CopyPropertiesFromMaterial(_finish);
    }
    // Colour and culling are set after the copy, which brings in the finish's own values.
    _private->SetColor(BaseColor(), _color);
    if (_twoSided) _private->SetFloat(Cull(), 0.0f);
}

void VehiclePaint::ReadSettings(const Platform::SettingsReader& _settings) {
    std::vector<Platform::Ptr<Platform::Renderer>> renderers;
    _settings.Read("m_slotRenderers", renderers);
    std::vector<std::vector<int>> primary, secondary;
    std::vector<bool> doubleSided;
    _settings.Read("m_slotPrimary", primary);
    _settings.Read("m_slotSecondary", secondary);
    _settings.Read("m_slotDoubleSided", doubleSided);
    m_slots.clear();
    // The renderers decide the number of slots and the other lists run parallel to them. With
    // three renderers and two primary lists, the third slot gets no primary indices; surplus
    // entries are ignored.
    for (size_t i = 0; i < renderers.size(); ++i) {
        PaintSlot slot;
        slot.renderer = renderers[i];
        if (i < primary.size()) slot.primary = primary[i];
        if (i < secondary.size()) slot.secondary = secondary[i];
        slot.doubleSided = i < doubleSided.size() && doubleSided[i];
        m_slots.push_back(std::move(slot));
    }

    const Platform::SettingsReader::Json& entry = _settings.entry();
    auto it = entry.find("m_default");
    if (it == entry.end()) return;
    Platform::SettingsReader own(*it, _settings.source(), "m_default");
    std::string shader = "Bentfold/Lit";
    std::map<std::string, float> properties;
    own.Read("shader", shader);
    own.Read("properties", properties);
    Platform::Vec4 primaryColor{1.0f, 1.0f, 1.0f, 1.0f}, secondaryColor{1.0f, 1.0f, 1.0f, 1.0f};
    own.Read("primary", primaryColor);
    own.Read("secondary", secondaryColor);
    auto finish = std::make_shared<Platform::Material>(Platform::Shader::Find(shader), name() + " paint");
    for (const auto& [property, value] : properties) finish->SetFloat(property, value);
    m_default.finish = std::move(finish);
    m_default.primary = {primaryColor.x, primaryColor.y, primaryColor.z, primaryColor.w};
    m_default.secondary = {secondaryColor.x, secondaryColor.y, secondaryColor.z, secondaryColor.w};
}

void VehiclePaint::Start() {
    // A paint the factory applied before the car ran keeps.
    if (!m_current.finish) Apply(m_default);
}

// A copy still in a renderer's list lives on until that reference goes too.
void VehiclePaint::OnDestroy() {
    m_primary.reset();
    m_secondary.reset();
    m_primaryTwoSided.reset();
    m_secondaryTwoSided.reset();
}

} // namespace Bentfold::Vehicles
