/*
 * Turns caught exceptions into error log lines. Both loggers get the message text from Describe,
 * and the component one adds the demangled type, the callback and the object's name.
 */
#include "platform/scene/CallbackGuard.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/base/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace Platform {

namespace {

std::string Describe(std::exception_ptr _exception) {
    try {
        // An exception_ptr can't be read directly, so it is thrown again and caught by type; it
        // must not be null.
        std::rethrow_exception(_exception);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

} // namespace

std::string TypeName(std::type_index _type) {
    int status = 0;
    // The demangler allocates with malloc, hence std::free as the deleter; if it fails, the raw
    // name is returned.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(_type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(_type.name());
}

void LogException(std::string_view _what, std::exception_ptr _exception) {
    Log::Error(std::string(_what) + " threw: " + Describe(_exception));
}

void LogCallbackException(const Component& _component, std::string_view _callback, std::exception_ptr _exception) {
    Log::Error("[" + TypeName(typeid(_component)) + "] " + std::string(_callback) + " threw on '" +
               _component.gameObject().name + "': " + Describe(_exception));
}

} // namespace Platform
