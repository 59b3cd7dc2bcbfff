#pragma once

#include <memory>
#include <type_traits>

#include "platform/scene/Object.h"

namespace Platform {

// A weak reference to a scene object, transform or component (or to an interface
// one of them implements): it reads as null once its target is destroyed.
template <class T> class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(T* _target) { Reset(_target); }
    Ptr(T& _target) { Reset(&_target); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ptr(const Ptr<U>& _other)
        : m_target(_other.m_target), m_anchor(_other.m_anchor) {}

    T* get() const { return m_anchor && m_anchor->alive ? m_target : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    template <class U> bool operator==(const Ptr<U>& _other) const { return get() == _other.get(); }
    bool operator==(const T* _other) const { return get() == _other; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    template <class U> friend class Ptr;

    void Reset(T* _target) {
        if (!_target) return;
        const Object* object;
        if constexpr (std::is_base_of_v<Object, T>) {
            object = _target;
        } else {
            object = dynamic_cast<const Object*>(_target);
        }
        if (!object || object->destroyed()) return;
        m_target = _target;
        m_anchor = object->AnchorForPtr();
    }

    T* m_target = nullptr;
    std::shared_ptr<Object::Anchor> m_anchor;
};

} // namespace Platform
