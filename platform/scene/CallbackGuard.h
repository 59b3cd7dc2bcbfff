#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <typeindex>

namespace Platform {

class Component;

// Logs an exception that escaped a callback of _component, naming the
// component's type, the callback and the object.
void LogCallbackException(const Component& _component, std::string_view _callback, std::exception_ptr _exception);

// The demangled name of a type, for messages.
std::string TypeName(std::type_index _type);

// Logs an exception that escaped the work _what names ("[Scene] a load").
void LogException(std::string_view _what, std::exception_ptr _exception);

// Runs _call; whatever it throws is logged against _component and goes no further.
template <class F> void GuardCallback(const Component& _component, std::string_view _callback, F&& _call) {
    try {
        _call();
    } catch (...) {
        LogCallbackException(_component, _callback, std::current_exception());
    }
}

} // namespace Platform
