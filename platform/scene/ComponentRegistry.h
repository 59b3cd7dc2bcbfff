#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include "platform/scene/GameObject.h"

namespace Platform {

// The component types that scene and template files name, by the type name the
// files use. Each layer registers its types at start-up.
class ComponentRegistry {
public:
    // Files name T by _typeName from now on; registering a name again replaces it.
    template <class T>
    requires(std::derived_from<T, Component>&& std::default_initializable<T>) static void Register(
        std::string _typeName) {
        Add(std::move(_typeName), [](GameObject& _object) -> Component& { return _object.AddComponent<T>(); });
    }

    static bool Has(std::string_view _typeName);
    // Adds a new component of the type registered as _typeName to _object; null
    // for a name nothing registered.
    static Component* Create(std::string_view _typeName, GameObject& _object);

private:
    using Factory = Component& (*)(GameObject&);
    static void Add(std::string _typeName, Factory _factory);
};

} // namespace Platform
