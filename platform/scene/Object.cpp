/*
 * Keeps the shared alive flag through which weak pointers learn that their target is gone, and
 * passes destruction requests on to the scene runtime.
 */
#include "platform/scene/Object.h"

#include "platform/scene/SceneRuntime.h"

namespace Platform {

Object::~Object() {
    // The anchor can outlive the object, so an object deleted without MarkDestroyed must still
    // clear the flag.
    if (m_anchor) m_anchor->alive = false;
}

void Object::Destroy(Object* _object) { SceneRuntime::Get().Destroy(_object); }
void Object::DestroyImmediate(Object* _object) { SceneRuntime::Get().DestroyImmediate(_object); }

void Object::MarkDestroyed() {
    m_destroyed = true;
    if (m_anchor) m_anchor->alive = false;
}

std::shared_ptr<Object::Anchor> Object::AnchorForPtr() const {
    // An anchor first made after destruction starts out dead.
    if (!m_anchor) m_anchor = std::make_shared<Anchor>(Anchor{!m_destroyed});
    return m_anchor;
}

} // namespace Platform
