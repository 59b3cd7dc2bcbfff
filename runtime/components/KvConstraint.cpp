#include "runtime/components/KvConstraint.h"

#include <algorithm>
#include <string>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "runtime/components/KvBodyShape.h"
#include "runtime/components/KvSoftBody.h"
#include "runtime/native/KvNative.h"

namespace {

// `_value` raised to `_minimum` (not a number too).
float AtLeast(float _value, float _minimum) { return _value >= _minimum ? _value : _minimum; }

// "LATTIX: Soft body '<body>'. Nodes set '<set>'<ending>": the constraint's
// messages about a node set, all in the error log.
void SetError(const KvSoftBody& _body, const std::string& _set, const std::string& _ending) {
    Platform::Log::Error("LATTIX: Soft body '" + _body.name() + "'. Nodes set '" + _set + "'" + _ending);
}

void BaseError(const std::string& _name, const char* _what) {
    Platform::Log::Error("LATTIX: Soft body '" + _name + "' " + _what + ". Base body isn't soft body.");
}

// The set `_name` of the body's truss, or null.
const std::vector<int32_t>* FindSet(const KvSoftBody& _body, const std::string& _name) {
    return _body.truss() ? _body.truss()->FindNodeSet(_name) : nullptr;
}

// Node sets come from truss files: an index the body's truss does not have
// must never reach the core, which reads node arrays unchecked. False, with
// the constraint's message, when one is outside.
int32_t NodeCount(const KvSoftBody& _body) {
    return std::min(_body.truss() ? _body.truss()->nodeCount() : 0, _body.nodeCount());
}

bool InTruss(const KvSoftBody& _body, const std::string& _set, const std::vector<int32_t>& _nodes) {
    const int32_t count = NodeCount(_body);
    for (int32_t node : _nodes) {
        if (node >= 0 && node < count) continue;
        SetError(_body, _set, " holds node " + std::to_string(node) + " outside the truss.");
        return false;
    }
    return true;
}

// A base's set of exactly `_size` nodes, all in its truss; null with the
// constraint's message otherwise.
const std::vector<int32_t>* BaseSet(const KvSoftBody& _base, const std::string& _name, std::size_t _size) {
    const std::vector<int32_t>* set = FindSet(_base, _name);
    if (!set) {
        SetError(_base, _name, " not found.");
        return nullptr;
    }
    if (set->size() != _size) {
        SetError(_base, _name, _size == 1 ? " should contain one node." : " should contain two nodes.");
        return nullptr;
    }
    return InTruss(_base, _name, *set) ? set : nullptr;
}

} // namespace

// --- Properties ---

void KvConstraint::setMotorRate(float _rate) {
    m_targetRate = _rate;
    if (MotorLives()) KvNative::MotorInstanceSetRate(m_attachedBody->worldID(), m_motorInstanceID, _rate);
}

void KvConstraint::setMotorTorque(float _torque) {
    m_maxTorque = _torque;
    if (MotorLives()) KvNative::MotorInstanceSetTorque(m_attachedBody->worldID(), m_motorInstanceID, _torque);
}

bool KvConstraint::isBroken() const {
    return !JointLives() || KvNative::JointInstanceIsBroken(m_attachedBody->worldID(), m_jointInstanceID);
}

void KvConstraint::Break() {
    if (JointLives()) KvNative::JointInstanceBreak(m_attachedBody->worldID(), m_jointInstanceID);
}

// The instances go with the attached body's engine object, so a body taken
// down (or a world gone) counts as no joint and no motor.
bool KvConstraint::JointLives() const {
    return m_attachedBody && m_attachedBody->exists() && KvNative::JointExists(m_jointID);
}

bool KvConstraint::MotorLives() const {
    return m_attachedBody && m_attachedBody->exists() && KvNative::MotorExists(m_motorID) && m_motorInstanceID != -1;
}

void KvConstraint::Setup(KvBody* _baseBody, std::vector<Snap> _snaps, bool _disableCollision, bool _enableMotor,
                         std::string _axisNodeSet, float _maxTorque) {
    m_baseBody = _baseBody;
    m_snaps = std::move(_snaps);
    m_disableCollision = _disableCollision;
    m_enableMotor = _enableMotor;
    m_axisNodeSet = std::move(_axisNodeSet);
    m_maxTorque = _maxTorque;
}

void KvConstraint::ClampLimits(Snap& _snap) {
    _snap.minLimit = AtLeast(_snap.minLimit, 0.0f);
    _snap.maxLimit = AtLeast(_snap.maxLimit, _snap.minLimit);
}

void KvConstraint::Validate() {
    for (Snap& snap : m_snaps) ClampLimits(snap);
    setMotorRate(m_targetRate);
    setMotorTorque(m_maxTorque);
}

// --- Lifecycle ---

KvComponent* KvConstraint::GetComponentMaster() { return gameObject().GetComponent<KvSoftBody>(); }

void KvConstraint::RegisterDependencies() {
    if (KvSoftBody* body = gameObject().GetComponent<KvSoftBody>()) AddDependency(*body);
    if (KvBody* base = m_baseBody.get()) AddDependency(*base);
}

void KvConstraint::Create() {
    // It needs a soft body on its own object; without one it stays uncreated.
    if (!gameObject().GetComponent<KvSoftBody>()) {
        Platform::Log::Error("LATTIX: Constraint on '" + name() + "' has no soft body.");
        return;
    }
    CreateOrUndo([this] { CreateConstraint(); }, [this] { DestroyConstraint(); });
}

void KvConstraint::Destroy() {
    DestroyConstraint();
    KvComponent::Destroy();
}

void KvConstraint::OnAfterStep() {
    if (!m_wasBroken && isBroken()) {
        m_wasBroken = true;
        onBreak.Raise();
    }
    KvComponent::OnAfterStep();
}

void KvConstraint::CreateConstraint() {
    KvBody* base = m_baseBody.get();
    m_startMatrix = base ? base->transform().worldToLocalMatrix() * transform().localToWorldMatrix()
                         : transform().localToWorldMatrix();
    m_attachedBody = gameObject().GetComponent<KvSoftBody>();
    m_jointID = KvNative::CreateJoint();
    KvNative::JointSetFlags(m_jointID, m_disableCollision ? 1 : 0);
    for (const Snap& snap : m_snaps) AddSnap(snap);
    KvSoftBody& body = *m_attachedBody;
    m_jointInstanceID =
        KvNative::WorldObjectAttachJoint(body.worldID(), body.objectID(), base ? base->objectID() : -1, m_jointID);
    if (m_enableMotor) CreateMotor();
}

void KvConstraint::AddSnap(const Snap& _snap) {
    const KvSoftBody& body = *m_attachedBody;
    const std::vector<int32_t>* nodes = FindSet(body, _snap.node);
    if (!nodes || !InTruss(body, _snap.node, *nodes)) return;
    switch (_snap.type) {
    case SnapType::Point:
        AddPointSnaps(_snap, *nodes);
        break;
    case SnapType::Node:
    case SnapType::Edge:
        if (nodes->size() == 1) AddBaseSnap(_snap, nodes->front());
        break;
    }
}

// Each node held at its rest spot: in the base's frame, or in the world without a base.
void KvConstraint::AddPointSnaps(const Snap& _snap, const std::vector<int32_t>& _nodes) {
    const KvTruss& truss = *m_attachedBody->truss();
    const Platform::Mat4 toWorld = transform().localToWorldMatrix();
    const KvBody* base = m_baseBody.get();
    for (int32_t node : _nodes) {
        Platform::Vec3 p = Platform::TransformPoint(toWorld, truss.nodePosition[static_cast<std::size_t>(node)]);
        if (base) p = Platform::TransformPoint(base->transform().worldToLocalMatrix(), p);
        KvNative::JointSnapToPoint(m_jointID, node, _snap.minLimit, _snap.maxLimit, _snap.strength, _snap.flags(), p);
    }
}

void KvConstraint::AddBaseSnap(const Snap& _snap, int32_t _node) {
    KvBody* base = m_baseBody.get();
    auto* softBase = dynamic_cast<KvSoftBody*>(base);
    if (!softBase) {
        // An edge snap names the base it lacks; without any base the message
        // names the attached body, as a node snap's does.
        if (_snap.type == SnapType::Edge && base)
            BaseError(base->name(), "joint");
        else
            BaseError(m_attachedBody->name(), "constraint");
        return;
    }
    if (_snap.type == SnapType::Node) {
        if (const std::vector<int32_t>* b = BaseSet(*softBase, _snap.featureB, 1))
            KvNative::JointSnapToNode(m_jointID, _node, _snap.minLimit, _snap.maxLimit, _snap.strength, _snap.flags(),
                                      (*b)[0]);
    } else if (const std::vector<int32_t>* b = BaseSet(*softBase, _snap.featureB, 2)) {
        KvNative::JointSnapToEdge(m_jointID, _node, _snap.minLimit, _snap.maxLimit, _snap.strength, _snap.flags(),
                                  (*b)[0], (*b)[1]);
    }
}

// A motor whose axis set is missing or wrong keeps the record's axis (nodes 0
// and 0: coincident, so it never drives). Only a truss without node 0 gets no
// motor instance at all: the core would read past its nodes.
void KvConstraint::CreateMotor() {
    KvSoftBody& body = *m_attachedBody;
    m_motorID = KvNative::CreateMotor();
    const std::vector<int32_t>* axis = FindSet(body, m_axisNodeSet);
    if (!axis)
        SetError(body, m_axisNodeSet, " not found.");
    else if (axis->size() != 2)
        SetError(body, m_axisNodeSet, " should contain two nodes.");
    else if (InTruss(body, m_axisNodeSet, *axis))
        KvNative::MotorSetAxis(m_motorID, (*axis)[0], (*axis)[1]);
    if (NodeCount(body) < 1) return;
    KvBody* base = m_baseBody.get();
    m_motorInstanceID =
        KvNative::WorldObjectAttachMotor(body.worldID(), body.objectID(), base ? base->objectID() : -1, m_motorID);
    KvNative::MotorInstanceSetRate(body.worldID(), m_motorInstanceID, m_targetRate);
    KvNative::MotorInstanceSetTorque(body.worldID(), m_motorInstanceID, m_maxTorque);
}

// The instances go with their object: detached only while it lives; the
// records are this component's own.
void KvConstraint::DestroyConstraint() {
    KvSoftBody* body = m_attachedBody.get();
    if (!body) return;
    const bool lives = body->exists();
    if (lives) KvNative::WorldObjectDetachJoint(body->worldID(), body->objectID(), m_jointInstanceID);
    if (KvNative::JointExists(m_jointID)) KvNative::DestroyJoint(m_jointID);
    if (lives && m_motorInstanceID != -1)
        KvNative::WorldObjectDetachMotor(body->worldID(), body->objectID(), m_motorInstanceID);
    if (KvNative::MotorExists(m_motorID)) KvNative::DestroyMotor(m_motorID);
    m_jointID = m_jointInstanceID = m_motorID = m_motorInstanceID = -1;
}

// --- Stored settings ---

void KvConstraint::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_baseBody", m_baseBody);
    _settings.Read("m_disableCollision", m_disableCollision);
    _settings.Read("m_showSnaps", m_showSnaps);
    _settings.Read("m_enableMotor", m_enableMotor);
    _settings.Read("m_axisNodeSet", m_axisNodeSet);
    _settings.Read("m_targetRate", m_targetRate);
    _settings.Read("m_maxTorque", m_maxTorque);
    if (!_settings.Has("m_snaps")) return;
    const Platform::SettingsReader::Json& snaps = _settings.entry()["m_snaps"];
    if (!snaps.is_array()) {
        _settings.Warn("m_snaps", "should be an array of snaps");
        return;
    }
    m_snaps.clear();
    for (std::size_t i = 0; i < snaps.size(); ++i) {
        const std::string label = "m_snaps[" + std::to_string(i) + "]";
        if (!snaps[i].is_object()) {
            _settings.Warn(label, "should be an object");
            continue;
        }
        const Platform::SettingsReader snap(snaps[i], _settings.source(), name() + " (KvConstraint) " + label);
        Snap& s = m_snaps.emplace_back();
        auto type = static_cast<int32_t>(s.type);
        KvBodyShape::ReadEnum(snap, "type", type, static_cast<int32_t>(SnapType::Edge));
        s.type = static_cast<SnapType>(type);
        snap.Read("node", s.node);
        snap.Read("featureB", s.featureB);
        snap.Read("minLimit", s.minLimit);
        snap.Read("maxLimit", s.maxLimit);
        snap.Read("strength", s.strength);
        snap.Read("master", s.master);
        snap.Read("show", s.show);
    }
}
