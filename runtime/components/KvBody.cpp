/*
 * Ties a component to one engine object: CreateBody makes the object, records it in the static map
 * sm_bodies, settles its collision group and sets its layers, and DestroyBody takes it down again.
 * The map leads from engine handles back to components, which ReportCollisions uses to name the
 * two sides of a contact. Bodies nest: the nearest ancestor body is both the dependency that must
 * be created first and the master whose step events this one hears. Without such an ancestor the
 * world component is the master.
 */
#include "runtime/components/KvBody.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "runtime/components/KvWorld.h"
#include "runtime/native/KvNative.h"

// Keyed by the object handle alone and holding plain pointers, so an entry must be gone before its
// body is.
std::unordered_map<int32_t, KvBody*> KvBody::sm_bodies;

KvBody::~KvBody() { Unregister(); }

bool KvBody::exists() const {
    return KvNative::WorldExists(m_worldID) && KvNative::WorldObjectExists(m_worldID, m_objectID);
}

bool KvBody::isEnabled() const { return exists() && KvNative::WorldObjectGetEnabled(m_worldID, m_objectID); }

Platform::Mat4 KvBody::currentTransform() const { return KvNative::WorldObjectGetTransform(m_worldID, m_objectID); }

// Has no effect without a live object. Like Disable it leaves spawnEnabled alone, so a body
// created again starts from that field, not from the last call here.
void KvBody::Enable() {
    if (exists()) KvNative::WorldObjectSetEnabled(m_worldID, m_objectID, true);
}

void KvBody::Disable() {
    if (exists()) KvNative::WorldObjectSetEnabled(m_worldID, m_objectID, false);
}

KvBody* KvBody::FindParentBody() const {
    for (Platform::GameObject* object = gameObject().parent(); object; object = object->parent())
        if (KvBody* body = object->GetComponent<KvBody>()) return body;
    return nullptr;
}

KvBody* KvBody::Find(int32_t _objectID) {
    auto it = sm_bodies.find(_objectID);
    return it == sm_bodies.end() ? nullptr : it->second;
}

void KvBody::Reset() {
    m_groupRoot = false;
    groupLayer = 0;
    m_groupLayers.clear();
    m_groupCollision.clear();
}

// A list of the wrong length is replaced whole, not padded: seven layer names become "Default" and
// seven empty ones. 36 is the number of pairs among 8 layers, a layer with itself included (8 + 7
// + ... + 1), and the new flags let no pair collide.
void KvBody::Validate() {
    if (!m_groupRoot) {
        m_groupLayers.clear();
        m_groupCollision.clear();
        return;
    }
    if (m_groupLayers.size() != 8) {
        m_groupLayers.assign(8, std::string());
        m_groupLayers[0] = "Default";
    }
    if (m_groupCollision.size() != 36) m_groupCollision.assign(36, false);
}

// Stores the lists as given, without the length rules of Validate; JoinGroup takes a flag past the
// end as false.
void KvBody::SetGroup(bool _root, std::vector<std::string> _layers, std::vector<bool> _collision) {
    m_groupRoot = _root;
    m_groupLayers = std::move(_layers);
    m_groupCollision = std::move(_collision);
}

KvComponent* KvBody::GetComponentMaster() {
    if (KvBody* parent = FindParentBody()) return parent;
    return &KvWorld::instance();
}

void KvBody::RegisterDependencies() {
    if (KvBody* parent = FindParentBody()) AddDependency(*parent);
}

void KvBody::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_spawnEnabled", spawnEnabled);
    _settings.Read("m_groupRoot", m_groupRoot);
    _settings.Read("m_groupLayer", groupLayer);
    _settings.Read("m_groupLayers", m_groupLayers);
    _settings.Read("m_groupCollision", m_groupCollision);
}

void KvBody::CreateBody() {
    m_worldID = KvWorld::instance().worldID();
    // A live engine object is not made twice.
    if (KvNative::WorldObjectExists(m_worldID, m_objectID)) return;
    // The handle has to be stored before JoinGroup runs, which uses it to put the object in a
    // group.
    m_objectID = KvNative::WorldCreateObject(m_worldID, transform().localToWorldMatrix());
    // A recycled handle takes over the entry of the body it last named.
    if (m_objectID != -1) sm_bodies[m_objectID] = this;
    KvNative::WorldObjectSetEnabled(m_worldID, m_objectID, spawnEnabled);
    JoinGroup();
    KvNative::WorldObjectSetWorldLayer(m_worldID, m_objectID, gameObject().layer());
    KvNative::WorldObjectSetGroupLayer(m_worldID, m_objectID, groupLayer);
}

void KvBody::JoinGroup() {
    if (m_groupRoot) {
        m_groupID = KvNative::WorldCreateGroup(m_worldID);
        KvNative::WorldObjectSetGroup(m_worldID, m_objectID, m_groupID);
        for (int32_t a = 0; a < 8; ++a)
            for (int32_t b = a; b < 8; ++b) {
                // With a <= b the pairs fill 0 to 35 without gaps: (0, 7) gives 7, (1, 1) gives 8
                // + 1 - 1 = 8 and (7, 7) gives 56 + 7 - 28 = 35.
                const auto index = static_cast<std::size_t>(GroupFlagIndex(a, b));
                const bool yes = index < m_groupCollision.size() && m_groupCollision[index];
                KvNative::WorldGroupSetColliding(m_worldID, m_groupID, a, b, yes);
            }
        return;
    }
    // A body that is no root takes the group of the nearest root above it; -1 stays when there is
    // none or when that root is not created.
    m_groupID = -1;
    for (Platform::GameObject* object = &gameObject(); object; object = object->parent()) {
        KvBody* body = object->GetComponent<KvBody>();
        if (!body || !body->m_groupRoot) continue;
        // A root that waits for its own dependencies is made now; one that is
        // not enabled makes nothing (it would never be destroyed).
        if (!body->isValid() && body->isActiveAndEnabled()) body->CreateOnce();
        if (body->isValid()) m_groupID = body->m_groupID;
        // The search ends at the nearest root even when it gave no group; a root further up is not
        // tried.
        break;
    }
    KvNative::WorldObjectSetGroup(m_worldID, m_objectID, m_groupID);
}

// Only a body whose object is still its own takes it down: the handles it keeps
// after a destruction must never reach an object or group made since.
void KvBody::DestroyBody() {
    // m_objectID keeps its number after a destruction, so the number alone proves nothing. If this
    // body once had object 5 and 5 now belongs to another body, Find(5) gives that other one and
    // nothing is destroyed here.
    const bool own = m_objectID != -1 && Find(m_objectID) == this;
    if (own && m_groupRoot && KvNative::WorldExists(m_worldID) && KvNative::WorldGroupExists(m_worldID, m_groupID))
        KvNative::WorldDestroyGroup(m_worldID, m_groupID);
    if (own && exists()) KvNative::WorldDestroyObject(m_worldID, m_objectID);
    Unregister();
}

// Always, even when the world went first: a dead entry would hand a recycled
// handle to a component that no longer owns it.
void KvBody::Unregister() {
    auto it = sm_bodies.find(m_objectID);
    if (it != sm_bodies.end() && it->second == this) sm_bodies.erase(it);
}

void KvBody::OnAfterStep() {
    // Contacts go out before the base raises onAfterStep, so listeners here hear of them before
    // the child bodies run their own OnAfterStep.
    ReportCollisions();
    KvComponent::OnAfterStep();
}

void KvBody::ReportCollisions() {
    if (onCollision.empty()) return;
    for (int32_t c = KvNative::WorldObjectFirstContact(m_worldID, m_objectID);
         KvNative::WorldContactExists(m_worldID, c); c = KvNative::WorldObjectNextContact(m_worldID, m_objectID, c)) {
        auto contact = std::make_shared<Contact>();
        int32_t objectA = -1, objectB = -1;
        if (!KvNative::WorldContactGetInfo(m_worldID, c, objectA, objectB, contact->averagePosition,
                                           contact->averageNormal, contact->minimumDistance, contact->totalImpulse,
                                           contact->relativeVelocity))
            continue;
        // Find gives null for a handle without a registered body, so a listener has to check both
        // sides.
        contact->bodyA = Find(objectA);
        contact->bodyB = Find(objectB);
        onCollision.Raise(contact);
    }
}
