#pragma once

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec2.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"
#include "platform/json/Json.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ptr.h"

namespace Platform {

// Reads the stored settings of one entry of a scene or template file: the
// fields of an object, or the settings of a component. Each Read sets its value
// from the key when the key holds a value of the right kind and tells whether
// it did: a missing key keeps the value (its default), a key nothing reads is
// ignored, and a value of the wrong kind keeps the value too and logs a warning
// naming the file, the entry and the key.
class SettingsReader {
public:
    using Json = nlohmann::ordered_json;

    // _owner is the object whose entry this is, and _fileRoots the root objects
    // the same file built: references by path start from them. Without them
    // (an object's own fields, read before anything is built) no reference reads.
    SettingsReader(const Json& _entry, std::string_view _source, std::string_view _label, GameObject* _owner = nullptr,
                   const std::vector<GameObject*>* _fileRoots = nullptr);

    // The file, as "scenes/Garage.json".
    std::string_view source() const { return m_source; }
    // The entry itself, for settings of a shape of their own.
    const Json& entry() const { return m_entry; }
    bool Has(std::string_view _key) const { return Find(_key) != nullptr; }

    bool Read(std::string_view _key, bool& _value) const;
    bool Read(std::string_view _key, std::string& _value) const;
    // A whole number within the range of T.
    template <class T>
    requires(std::integral<T> && !std::same_as<T, bool>) bool Read(std::string_view _key, T& _value) const;
    template <std::floating_point T> bool Read(std::string_view _key, T& _value) const;
    // Arrays of 2, 3 and 4 numbers.
    bool Read(std::string_view _key, Vec2& _value) const;
    bool Read(std::string_view _key, Vec3& _value) const;
    bool Read(std::string_view _key, Vec4& _value) const;
    // A colour as [r, g, b, a].
    bool Read(std::string_view _key, Color& _value) const;
    // [x, y, z] Euler angles in degrees (as Quat::Euler) or [x, y, z, w].
    bool Read(std::string_view _key, Quat& _value) const;

    // A reference to an object of the same file, by its path from this entry's
    // object: child names separated by "/", ".." for the parent; above the
    // file's root objects the path continues among them, so a scene's root
    // reaches its sibling "Camera" by "../Camera". Names match the first child
    // of that name. Ptr<GameObject> takes the object, Ptr<Transform> its
    // transform, any other type the object's first component of that type. An
    // empty path or null sets none; a path that finds nothing is a warning.
    template <class T> bool Read(std::string_view _key, Ptr<T>& _value) const;
    // An array of such paths.
    template <class T> bool Read(std::string_view _key, std::vector<Ptr<T>>& _value) const;

    // Anything else that nlohmann-json converts: records declared with
    // BENTFOLD_JSON_RECORD (missing keys keep the current values), lists, enums
    // as numbers.
    template <class T> bool Read(std::string_view _key, T& _value) const;

    // Logs "[Scene] <file>: <entry>: "<key>" <problem>".
    void Warn(std::string_view _key, std::string_view _problem) const;

private:
    const Json* Find(std::string_view _key) const;
    bool ReadNumbers(std::string_view _key, float* _out, std::size_t _count, std::string_view _expected) const;
    // Finds the object at the path held by _value; none, with a warning, when there is none.
    GameObject* Resolve(std::string_view _key, const Json& _value) const;
    template <class T> T* Target(std::string_view _key, const Json& _value) const;

    const Json& m_entry;
    std::string m_source;
    std::string m_label;
    GameObject* m_owner;
    const std::vector<GameObject*>* m_fileRoots;
};

template <class T>
requires(std::integral<T> && !std::same_as<T, bool>) bool SettingsReader::Read(std::string_view _key, T& _value) const {
    const Json* value = Find(_key);
    if (!value) return false;
    if (!value->is_number_integer()) {
        Warn(_key, "should be a whole number");
        return false;
    }
    const std::optional<T> number = ::Platform::Json::Integer<T>(*value);
    if (!number) {
        Warn(_key, "is out of range");
        return false;
    }
    _value = *number;
    return true;
}

template <std::floating_point T> bool SettingsReader::Read(std::string_view _key, T& _value) const {
    const Json* value = Find(_key);
    if (!value) return false;
    if (!value->is_number()) {
        Warn(_key, "should be a number");
        return false;
    }
    const std::optional<T> number = ::Platform::Json::Floating<T>(*value);
    if (!number) {
        Warn(_key, "is out of range");
        return false;
    }
    _value = *number;
    return true;
}

template <class T> T* SettingsReader::Target(std::string_view _key, const Json& _value) const {
    GameObject* object = Resolve(_key, _value);
    if (!object) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
        return object;
    } else if constexpr (std::is_same_v<T, Transform>) {
        return &object->transform();
    } else {
        T* found = object->GetComponent<T>();
        if (!found) Warn(_key, "names an object without a " + TypeName(typeid(T)));
        return found;
    }
}

template <class T> bool SettingsReader::Read(std::string_view _key, Ptr<T>& _value) const {
    const Json* value = Find(_key);
    if (!value) return false;
    if (value->is_null() || (value->is_string() && value->get_ref<const std::string&>().empty())) {
        _value = nullptr;
        return true;
    }
    T* target = Target<T>(_key, *value);
    if (!target) return false;
    _value = Ptr<T>(target);
    return true;
}

template <class T> bool SettingsReader::Read(std::string_view _key, std::vector<Ptr<T>>& _value) const {
    const Json* value = Find(_key);
    if (!value) return false;
    if (!value->is_array()) {
        Warn(_key, "should be an array of object paths");
        return false;
    }
    std::vector<Ptr<T>> targets;
    for (const Json& path : *value) {
        T* target = Target<T>(_key, path);
        if (!target) return false;
        targets.emplace_back(target);
    }
    _value = std::move(targets);
    return true;
}

template <class T> bool SettingsReader::Read(std::string_view _key, T& _value) const {
    const Json* value = Find(_key);
    if (!value) return false;
    try {
        T read = _value;
        value->get_to(read);
        _value = std::move(read);
        return true;
    } catch (const nlohmann::json::exception& _error) {
        Warn(_key, std::string("could not be read: ") + _error.what());
        return false;
    }
}

} // namespace Platform
