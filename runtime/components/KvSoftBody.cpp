/*
 * Builds a deformable body from a truss and keeps its render mesh on the simulated nodes.
 * CreateSoftBody clamps the settings, then makes the world object and truss instance and, where
 * asked for, a collision shape and a skin; DestroySoftBody takes them all down. Each frame
 * OnAfterUpdate places the scene object and lets Skin deform the mesh, through a vertex stream if
 * that works and through computed vertices otherwise. The accessors go to the native core through
 * the ids that creation stores, and Validate sends some edited settings to a live body.
 */
#include "runtime/components/KvSoftBody.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/assets/Resources.h"
#include "platform/base/Log.h"
#include "platform/render/DebugDraw.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "runtime/components/KvBodyShape.h"
#include "runtime/native/KvNative.h"

using Platform::Vec3;

namespace {

// `_value` raised to `_minimum` (not a number too).
float AtLeast(float _value, float _minimum) { return _value >= _minimum ? _value : _minimum; }

} // namespace

// --- Properties ---

Vec3 KvSoftBody::linearVelocity() const {
    return exists() ? KvNative::WorldObjectGetLinearVelocity(m_worldID, m_objectID) : Vec3{0.0f, 0.0f, 0.0f};
}

Vec3 KvSoftBody::angularVelocity() const {
    return exists() ? KvNative::WorldObjectGetAngularVelocity(m_worldID, m_objectID) : Vec3{0.0f, 0.0f, 0.0f};
}

void KvSoftBody::setMassScale(float _massScale) {
    m_massScale = _massScale;
    // The core gets the raised value while the field keeps what was written, until Validate or the
    // next creation clamps it too.
    KvNative::TrussInstanceSetMassScale(m_worldID, m_trussInstanceID, AtLeast(_massScale, MinimumMassScale));
}

int32_t KvSoftBody::nodeCount() const { return KvNative::TrussGetNodeCount(m_trussID); }

int32_t KvSoftBody::linkCount() const { return KvNative::TrussGetLinkCount(m_trussID); }

KvComponent::PropertyArrayRO<Vec3> KvSoftBody::nodePosition() const {
    // The count is taken now, but an element is fetched by the lambda when asked for. It holds
    // `this`, so the view must not outlive the body.
    return {nodeCount(), [this](int32_t _i) {
                return KvNative::TrussInstanceGetNodePosition(m_worldID, m_trussInstanceID, _i) +
                       transform().position();
            }};
}

KvComponent::PropertyArrayRO<Vec3> KvSoftBody::nodeLocalPosition() const {
    return {nodeCount(),
            [this](int32_t _i) { return KvNative::TrussInstanceGetNodePosition(m_worldID, m_trussInstanceID, _i); }};
}

KvComponent::PropertyArrayRO<Vec3> KvSoftBody::nodeVelocity() const {
    return {nodeCount(),
            [this](int32_t _i) { return KvNative::TrussInstanceGetNodeVelocity(m_worldID, m_trussInstanceID, _i); }};
}

KvComponent::PropertyArrayRO<float> KvSoftBody::linkLength() const {
    // Asked of the truss record and not of the instance, so this isn't the link's present stretch
    // in this body.
    return {linkCount(), [this](int32_t _i) { return KvNative::TrussGetLinkLength(m_trussID, _i); }};
}

KvComponent::PropertyArrayRW<float> KvSoftBody::linkPlastic() const {
    return {linkCount(),
            [this](int32_t _i) { return KvNative::TrussInstanceGetLinkPlastic(m_worldID, m_trussInstanceID, _i); },
            [this](int32_t _i, float _plastic) {
                KvNative::TrussInstanceSetLinkPlastic(m_worldID, m_trussInstanceID, _i, _plastic);
            }};
}

bool KvSoftBody::isActive() const { return exists() && KvNative::WorldObjectGetActive(m_worldID, m_objectID); }

KvComponent::PropertyArrayRW<std::shared_ptr<KvMatter>> KvSoftBody::matters() {
    // Sized by the native ids, so the view is empty before creation and for a body without a
    // collision shape, even when m_matters has entries.
    return {static_cast<int32_t>(m_matterIDs.size()),
            [this](int32_t _i) { return m_matters[static_cast<std::size_t>(_i)]; },
            [this](int32_t _i, std::shared_ptr<KvMatter> _matter) {
                // The asset list, the id list and the shape are passed together, since all three
                // describe the same surface and have to agree.
                KvBodyShape::WriteMatter(m_matters, m_matterIDs, m_shapeID, _i, std::move(_matter));
            }};
}

void KvSoftBody::setFastRotation(bool _fastRotation) {
    m_fastRotation = _fastRotation;
    // Before creation the field alone is enough, because CreateSoftBody sends it.
    if (isValid()) KvNative::TrussInstanceSetFastRotation(m_worldID, m_trussInstanceID, _fastRotation);
}

// --- Methods ---

void KvSoftBody::Setup(std::shared_ptr<KvTruss> _truss, Matters _matters, bool _collision, float _margin,
                       bool _skinning, bool _filling, float _internalPressure, float _adiabaticIndex,
                       bool _fastRotation, float _massScale, bool _deactivation, float _deactivationSpeed,
                       float _deactivationTime) {
    // Values are kept as given, and ClampSettings brings them into range at creation. On a live
    // body this changes what getters such as massScale() return, but not the simulated instance.
    m_truss = std::move(_truss);
    m_matters = std::move(_matters);
    m_collision = _collision;
    m_margin = _margin;
    m_skinning = _skinning;
    m_filling = _filling;
    m_internalPressure = _internalPressure;
    m_adiabaticIndex = _adiabaticIndex;
    m_fastRotation = _fastRotation;
    m_massScale = _massScale;
    m_deactivation = _deactivation;
    m_deactivationSpeed = _deactivationSpeed;
    m_deactivationTime = _deactivationTime;
}

void KvSoftBody::Activate() {
    if (exists()) KvNative::WorldObjectSetActive(m_worldID, m_objectID, true);
}

void KvSoftBody::ResetGroup() { KvNative::WorldObjectSetGroup(m_worldID, m_objectID, -1); }

void KvSoftBody::ApplyImpulse(Vec3 _impulse) {
    KvNative::TrussInstanceApplyImpulse(m_worldID, m_trussInstanceID, _impulse);
}

void KvSoftBody::ApplyImpulse(Vec3 _impulse, int32_t _node) {
    KvNative::TrussInstanceApplyImpulse(m_worldID, m_trussInstanceID, _impulse, _node);
}

void KvSoftBody::ApplyImpulse(Vec3 _impulse, Vec3 _point, int32_t _face) {
    KvNative::TrussInstanceApplyImpulse(m_worldID, m_trussInstanceID, _impulse, _point, _face);
}

void KvSoftBody::AddRigidVelocity(Vec3 _linear, Vec3 _angular, Vec3 _center) {
    if (exists()) KvNative::TrussInstanceAddRigidVelocity(m_worldID, m_trussInstanceID, _linear, _angular, _center);
}

void KvSoftBody::SetNodeWorldPositions(std::vector<Vec3>& _positions, int32_t _offset, int32_t _count) {
    if (!exists()) return;
    const Vec3 origin = transform().position();
    // The negative case is removed before the cast, which would otherwise turn it into a huge
    // number. With _count 10 and 4 entries, 4 are shifted.
    const auto count = std::min(static_cast<std::size_t>(std::max(_count, 0)), _positions.size());
    // With the origin at (10, 0, 0), the point (12, 1, 0) becomes (2, 1, 0). The caller's vector
    // is changed, so passing it again without refilling it would subtract the origin twice.
    for (std::size_t i = 0; i < count; ++i) _positions[i] -= origin;
    KvNative::TrussInstanceSetNodePositions(m_worldID, m_trussInstanceID, _positions, _offset, _count);
}

// --- Tools' hooks ---

void KvSoftBody::Reset() { KvBody::Reset(); }

void KvSoftBody::Validate() {
    KvBody::Validate();
    m_margin = AtLeast(m_margin, MinimumMargin);
    m_massScale = AtLeast(m_massScale, MinimumMassScale);
    // Clamped here even without gas, so the default index of 1 becomes 1.1.
    m_adiabaticIndex = std::min(AtLeast(m_adiabaticIndex, MinimumAdiabaticIndex), MaximumAdiabaticIndex);
    // A live body takes over mass scale, gas, sleep limits and fast rotation; margin, collision
    // and skinning wait for the next creation.
    if (isValid() && exists()) {
        KvNative::TrussInstanceSetMassScale(m_worldID, m_trussInstanceID, m_massScale);
        SendGas();
        SendSleep();
        KvNative::TrussInstanceSetFastRotation(m_worldID, m_trussInstanceID, m_fastRotation);
    }
    // A body that doesn't spawn enabled can't spawn active either.
    m_spawnActive = spawnEnabled && m_spawnActive;
}

void KvSoftBody::DrawSelected() const {
    if (!isValid() || !m_truss) return;
    const Platform::Color colour{0.9f, 0.7f, 0.0f, 1.0f};
    const std::vector<int32_t>& links = m_truss->linkNodes;
    const auto nodes = nodePosition();
    // linkNodes is a flat list of node pairs. Testing i + 1 drops an unpaired last entry: five
    // entries draw two links.
    for (std::size_t i = 0; i + 1 < links.size(); i += 2) {
        const int32_t a = links[i], b = links[i + 1];
        // The indices come from the asset while the node count comes from the core, so a pair that
        // doesn't fit is skipped.
        if (a < 0 || b < 0 || a >= nodes.Count() || b >= nodes.Count()) continue;
        Platform::DebugDraw::DrawLine(nodes[a], nodes[b], colour);
    }
}

// --- Lifecycle ---

void KvSoftBody::Create() {
    // DestroySoftBody serves as the undo step, so it has to cope with any subset of the records
    // existing.
    CreateOrUndo([this] { CreateSoftBody(); }, [this] { DestroySoftBody(); });
}

void KvSoftBody::Destroy() {
    DestroySoftBody();
    KvComponent::Destroy();
}

// Values from code and mods arrive unclamped: the tools' lower bounds hold
// here too, and a gas-filled body's index stays where its gas pushes back.
void KvSoftBody::ClampSettings() {
    m_massScale = AtLeast(m_massScale, MinimumMassScale);
    m_margin = AtLeast(m_margin, MinimumMargin);
    // Without gas the index isn't used: SendGas sends 0 in its place.
    if (m_filling) m_adiabaticIndex = std::min(AtLeast(m_adiabaticIndex, MinimumAdiabaticIndex), MaximumAdiabaticIndex);
}

void KvSoftBody::CreateSoftBody() {
    // Comes first because the fields are sent to the core as they stand from here on.
    ClampSettings();
    // A mod part or wheel whose truss file is missing: the shared empty truss
    // keeps the body inert (no nodes, nothing to collide or skin), and the game goes on.
    if (!m_truss) Platform::Log::Warning("LATTIX: Soft body '" + name() + "' has no truss; it stays inert.");
    CreateBody();
    m_trussID = KvNative::CreateTruss(m_truss.get());
    // The instance joins the world object and the truss record, so both have to exist by now; the
    // later calls address it by this id.
    m_trussInstanceID = KvNative::WorldObjectAttachTruss(m_worldID, m_objectID, m_trussID);
    KvNative::TrussInstanceSetMassScale(m_worldID, m_trussInstanceID, m_massScale);

    if (m_collision) {
        // These ids are holds on matter records, which DestroySoftBody releases one by one.
        m_matterIDs = KvBodyShape::CreateMatters(m_matters);
        m_shapeID = KvNative::CreateShape();
        KvNative::ShapeSetTruss(m_shapeID, m_trussID);
        KvBodyShape::SetMatterTable(m_shapeID, m_matterIDs);
        KvNative::ShapeSetMargin(m_shapeID, m_margin);
        // Attached last, once truss, matters and margin are set, so the object doesn't get a
        // half-configured shape.
        KvNative::WorldObjectAttachShape(m_worldID, m_objectID, m_shapeID);
    }

    if (m_skinning) {
        KvMeshHolder holder = KvMeshHolder::On(gameObject());
        std::shared_ptr<Platform::Mesh> shared = holder ? holder.sharedMesh() : nullptr;
        // Without a mesh to deform, m_sharedMesh stays null, which makes Skin return at once; the
        // body still simulates.
        if (shared) {
            m_meshFilter = holder;
            // Kept so that DestroySoftBody can give it back to the holder.
            m_sharedMesh = shared;
            m_meshID = KvNative::CreateMesh(*shared);
            m_skinID = KvNative::CreateSkin();
            KvNative::SkinSetup(m_skinID, m_trussID, m_meshID, true);
            KvNative::WorldObjectAttachSkin(m_worldID, m_objectID, m_skinID);
            m_positions = shared->GetVertices();
            m_normals = shared->GetNormals();
            // Skinning runs over as many normals as positions, so missing ones are filled with
            // zero: 100 vertices without normals get 100 zero vectors. Tangents aren't padded;
            // Skin checks their count before writing them.
            m_normals.resize(m_positions.size(), Vec3{0.0f, 0.0f, 0.0f});
            m_tangents = shared->GetTangents();
            m_skinStreamTried = false;
        }
    }

    SendGas();
    if (m_spawnActive) KvNative::WorldObjectSetActive(m_worldID, m_objectID, true);
    SendSleep();
    if (m_fastRotation) KvNative::TrussInstanceSetFastRotation(m_worldID, m_trussInstanceID, true);
}

void KvSoftBody::SendGas() const {
    // Zeros are sent when filling is off, so switching it off in Validate also empties a live
    // body.
    KvNative::TrussInstanceSetInternalPressure(m_worldID, m_trussInstanceID, m_filling ? m_internalPressure : 0.0f);
    KvNative::TrussInstanceSetAdiabaticIndex(m_worldID, m_trussInstanceID, m_filling ? m_adiabaticIndex : 0.0f);
}

void KvSoftBody::SendSleep() const {
    // With deactivation off, a speed limit of 0 and the longest time keep the body from going to
    // sleep by itself.
    KvNative::TrussInstanceSetDeactivationSpeed(m_worldID, m_trussInstanceID,
                                                m_deactivation ? m_deactivationSpeed : 0.0f);
    KvNative::TrussInstanceSetDeactivationTime(m_worldID, m_trussInstanceID,
                                               m_deactivation ? m_deactivationTime : std::numeric_limits<float>::max());
}

// What uses the shared records goes first (shape, skin, the object with its
// instance), then the holds on them; each handle is let go once.
void KvSoftBody::DestroySoftBody() {
    // The checks let this run after a creation that stopped early or made no shape or skin.
    if (KvNative::ShapeExists(m_shapeID)) KvNative::DestroyShape(m_shapeID);
    if (KvNative::SkinExists(m_skinID)) KvNative::DestroySkin(m_skinID);
    // The holder gets back the mesh it had at creation, so the next creation starts from
    // undeformed vertices. This has to precede the clearing of m_sharedMesh and m_meshFilter.
    if (m_sharedMesh) m_meshFilter.setSharedMesh(m_sharedMesh);
    m_sharedMesh = nullptr;
    m_meshFilter = KvMeshHolder();
    m_skinStream = false;
    m_skinStreamTried = false;
    m_skinMesh = nullptr;
    DestroyBody();

    // The exchange leaves -1 behind, so a second run can't release the old id again while another
    // body may still use that record.
    KvNative::ReleaseTruss(std::exchange(m_trussID, -1));
    for (int32_t matter : m_matterIDs) KvNative::ReleaseMatter(matter);
    m_matterIDs.clear();
    KvNative::ReleaseMesh(std::exchange(m_meshID, -1));
}

// --- Per frame ---

void KvSoftBody::OnAfterUpdate() {
    // Frames needn't coincide with physics steps, so the pose is interpolated and not simply that
    // of the last step.
    KvNative::WorldObjectGetInterpolatedTransform(m_worldID, m_objectID, transform());
    Skin();
    KvComponent::OnAfterUpdate();
}

void KvSoftBody::Skin() {
    // A sleeping body doesn't deform, so its mesh stays as last written and costs nothing.
    if (!m_sharedMesh || !KvNative::SkinExists(m_skinID) || !isActive()) return;
    // The stream is attached at most once per creation; a refusal is remembered in m_skinStream
    // and not tried again each frame.
    if (!m_skinStreamTried) {
        m_skinStreamTried = true;
        m_skinMesh = m_meshFilter.ownMesh();
        m_skinStream = KvNative::WorldObjectAttachSkinStream(m_worldID, m_objectID, m_skinMesh.get());
    }
    // A failed upload falls through to the computed path for this frame only. m_skinStream stays
    // true, so the next frame tries the stream again.
    if (m_skinStream && KvNative::WorldObjectUploadSkinStream(m_worldID, m_objectID, m_skinMesh.get())) return;
    if (m_positions.empty() || !m_skinMesh) return;
    const auto count = static_cast<int32_t>(m_positions.size());
    // The three arrays are working buffers: they are filled from the shared mesh at creation and
    // overwritten here with the deformed values.
    KvNative::WorldObjectComputeSkinning(m_worldID, m_objectID, m_positions, m_normals, m_tangents, 0, count);
    m_skinMesh->SetVertices(m_positions);
    m_skinMesh->SetNormals(m_normals);
    // A mesh without a full set of tangents keeps its own.
    if (m_tangents.size() == m_positions.size()) m_skinMesh->SetTangents(m_tangents);
    // The vertices have moved, and bounds left from the old shape could get the mesh culled while
    // it is in view.
    m_skinMesh->RecalculateBounds();
}

// --- Stored settings ---

void KvSoftBody::ReadSettings(const Platform::SettingsReader& _settings) {
    KvBody::ReadSettings(_settings);
    std::string truss;
    // An absent or empty name leaves the present truss in place. A name that can't be loaded
    // leaves it null, and the body is then created inert.
    if (_settings.Read("m_truss", truss) && !truss.empty()) {
        m_truss = Platform::Resources::Load<KvTruss>(truss);
        if (!m_truss) _settings.Warn("m_truss", "names no truss resource");
    }
    // From here on values are stored unchecked; creation clamps mass scale, margin and, with gas,
    // the adiabatic index.
    KvBodyShape::ReadMatters(_settings, m_matters);
    _settings.Read("m_collision", m_collision);
    _settings.Read("m_margin", m_margin);
    _settings.Read("m_skinning", m_skinning);
    _settings.Read("m_filling", m_filling);
    _settings.Read("m_internalPressure", m_internalPressure);
    _settings.Read("m_adiabaticIndex", m_adiabaticIndex);
    _settings.Read("m_deactivation", m_deactivation);
    _settings.Read("m_deactivationSpeed", m_deactivationSpeed);
    _settings.Read("m_deactivationTime", m_deactivationTime);
    _settings.Read("m_spawnActive", m_spawnActive);
    _settings.Read("m_massScale", m_massScale);
    _settings.Read("m_fastRotation", m_fastRotation);
}
