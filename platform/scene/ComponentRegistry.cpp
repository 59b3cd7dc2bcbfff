/*
 * Maps type names to functions that add a component to an object, with one table shared by
 * registration and lookup.
 */
#include "platform/scene/ComponentRegistry.h"

#include <map>

namespace Platform {

namespace {

std::map<std::string, Component& (*)(GameObject&), std::less<>>& Factories() {
    // Built on first use, so registering during static initialisation works whatever order the
    // files are initialised in.
    static std::map<std::string, Component& (*)(GameObject&), std::less<>> s_factories;
    return s_factories;
}

} // namespace

void ComponentRegistry::Add(std::string _typeName, Factory _factory) { Factories()[std::move(_typeName)] = _factory; }

bool ComponentRegistry::Has(std::string_view _typeName) { return Factories().contains(_typeName); }

Component* ComponentRegistry::Create(std::string_view _typeName, GameObject& _object) {
    auto it = Factories().find(_typeName);
    return it == Factories().end() ? nullptr : &it->second(_object);
}

} // namespace Platform
