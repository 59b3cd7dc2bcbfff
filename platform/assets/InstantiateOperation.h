#pragma once

#include "platform/scene/AsyncOperation.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ptr.h"

namespace Platform {

// An instantiation of a template by key (Assets::InstantiateAsync).
class InstantiateOperation final : public AsyncOperation {
public:
    // The new instance once done; none after a failure and once it is destroyed.
    GameObject* instance() const { return m_instance.get(); }

private:
    friend class Assets;

    Ptr<GameObject> m_instance;
};

} // namespace Platform
