#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <typeindex>

namespace Bentfold {

// The registry of the long-lived services the boot object creates, keyed by
// type. Each service type names itself with `static constexpr const char*
// TypeName`. The registry does not own the services.
class GameServices {
public:
    template <typename T>
    static void Register(T* _service) {
        Entries()[std::type_index(typeid(T))] = _service;
    }

    // The service stored under T (null when null was stored); throws
    // std::logic_error when nothing is, a programming error.
    template <typename T>
    static T* Get() {
        auto it = Entries().find(std::type_index(typeid(T)));
        if (it == Entries().end()) {
            throw std::logic_error(std::string("Service ") + T::TypeName +
                                   " is not registered (start from the Boot scene).");
        }
        return static_cast<T*>(it->second);
    }

    template <typename T>
    static bool TryGet(T*& _service) {
        auto it = Entries().find(std::type_index(typeid(T)));
        _service = it == Entries().end() ? nullptr : static_cast<T*>(it->second);
        return _service != nullptr;
    }

    static void Clear() { Entries().clear(); }

private:
    static std::map<std::type_index, void*>& Entries() {
        static std::map<std::type_index, void*> s_services;
        return s_services;
    }
};

} // namespace Bentfold
