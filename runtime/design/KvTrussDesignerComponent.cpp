/*
 * Looks the truss up afresh through the soft body on each call and caches nothing.
 */
#include "runtime/design/KvTrussDesignerComponent.h"

#include "platform/scene/GameObject.h"
#include "runtime/components/KvSoftBody.h"

KvTruss* KvTrussDesignerComponent::trussData() const {
    const KvSoftBody* body = gameObject().GetComponent<KvSoftBody>();
    // The raw pointer gives the caller no ownership.
    return body ? body->truss().get() : nullptr;
}

void KvTrussDesignerComponent::Start() { DestroyImmediate(this); }
