/*
 * Forwards component calls to the owning object or to SceneRuntime, which holds the routines.
 * transform and name dereference the owner, so they need a component already attached to an
 * object; a constructor can't use them.
 */
#include "platform/scene/Component.h"

#include <string>

#include "platform/scene/GameObject.h"
#include "platform/scene/SceneRuntime.h"

namespace Platform {

Transform& Component::transform() const { return m_gameObject->transform(); }
const std::string& Component::name() const { return m_gameObject->name; }

void Component::setEnabled(bool _enabled) { SceneRuntime::Get().SetEnabled(*this, _enabled); }

RoutineHandle Component::StartRoutine(Routine _routine) {
    return SceneRuntime::Get().StartRoutine(*this, std::move(_routine));
}

void Component::StopRoutine(RoutineHandle _handle) { SceneRuntime::Get().routines().Stop(_handle); }
void Component::StopAllRoutines() { SceneRuntime::Get().routines().StopAll(*this); }

} // namespace Platform
