/*
 * Turns the JSON values of one entry into typed values. Each Read looks its key up with Find,
 * checks the kind and writes the caller's value only once the check has passed, so a failed read
 * leaves the default in place. Vectors, colours and rotations share ReadNumbers, while Resolve
 * walks an object path for the reference reads in the header.
 */
#include "platform/scene/SettingsReader.h"

#include <algorithm>

#include "platform/base/Log.h"

namespace Platform {

// Source and label are copied, but the entry and the list of file roots are only referred to, so
// both must outlive the reader.
SettingsReader::SettingsReader(const Json& _entry, std::string_view _source, std::string_view _label,
                               GameObject* _owner, const std::vector<GameObject*>* _fileRoots)
    : m_entry(_entry), m_source(_source), m_label(_label), m_owner(_owner), m_fileRoots(_fileRoots) {}

const SettingsReader::Json* SettingsReader::Find(std::string_view _key) const {
    // An entry that is no object has no keys: each read then keeps its default without a warning.
    if (!m_entry.is_object()) return nullptr;
    auto it = m_entry.find(_key);
    // The pointer leads into the entry itself. A key that holds null is still found, so it counts
    // as present and not as missing.
    return it == m_entry.end() ? nullptr : &*it;
}

void SettingsReader::Warn(std::string_view _key, std::string_view _problem) const {
    Log::Warning("[Scene] " + m_source + ": " + m_label + ": \"" + std::string(_key) + "\" " + std::string(_problem));
}

bool SettingsReader::Read(std::string_view _key, bool& _value) const {
    const Json* value = Find(_key);
    if (!value) return false;
    if (!value->is_boolean()) {
        Warn(_key, "should be true or false");
        return false;
    }
    _value = value->get<bool>();
    return true;
}

bool SettingsReader::Read(std::string_view _key, std::string& _value) const {
    const Json* value = Find(_key);
    if (!value) return false;
    if (!value->is_string()) {
        Warn(_key, "should be a text");
        return false;
    }
    _value = value->get<std::string>();
    return true;
}

bool SettingsReader::ReadNumbers(std::string_view _key, float* _out, std::size_t _count,
                                 std::string_view _expected) const {
    const Json* value = Find(_key);
    if (!value) return false;
    // The length and every element are checked before the first write, so [1, "x", 3] leaves _out
    // untouched instead of half filled.
    bool numbers = value->is_array() && value->size() == _count &&
                   std::all_of(value->begin(), value->end(),
                               [](const Json& _n) { return ::Platform::Json::Floating<float>(_n).has_value(); });
    if (!numbers) {
        Warn(_key, std::string("should be ") + std::string(_expected));
        return false;
    }
    // The check above proved that each of these conversions holds a value, so the optional needs
    // no second test.
    for (std::size_t i = 0; i < _count; ++i) _out[i] = *::Platform::Json::Floating<float>((*value)[i]);
    return true;
}

bool SettingsReader::Read(std::string_view _key, Vec2& _value) const {
    float v[2];
    if (!ReadNumbers(_key, v, 2, "an array of 2 numbers")) return false;
    _value = {v[0], v[1]};
    return true;
}

bool SettingsReader::Read(std::string_view _key, Vec3& _value) const {
    float v[3];
    if (!ReadNumbers(_key, v, 3, "an array of 3 numbers")) return false;
    _value = {v[0], v[1], v[2]};
    return true;
}

bool SettingsReader::Read(std::string_view _key, Vec4& _value) const {
    float v[4];
    if (!ReadNumbers(_key, v, 4, "an array of 4 numbers")) return false;
    _value = {v[0], v[1], v[2], v[3]};
    return true;
}

bool SettingsReader::Read(std::string_view _key, Color& _value) const {
    // Goes through the Vec4 read, so all four channels are required: an array of three numbers
    // logs a warning and keeps the old colour.
    Vec4 value{_value.r, _value.g, _value.b, _value.a};
    if (!Read(_key, value)) return false;
    _value = {value.x, value.y, value.z, value.w};
    return true;
}

bool SettingsReader::Read(std::string_view _key, Quat& _value) const {
    const Json* value = Find(_key);
    if (!value) return false;
    constexpr std::string_view Expected = "an array of 3 Euler angles or 4 quaternion numbers";
    float v[4];
    // Only a length of 3 selects Euler angles: [0, 90, 0] goes through Quat::Euler, while [0, 0,
    // 0, 1] is stored component by component. Other shapes and lengths fall through to the read of
    // 4, which rejects them with the same message.
    if (value->is_array() && value->size() == 3) {
        if (!ReadNumbers(_key, v, 3, Expected)) return false;
        _value = Quat::Euler(v[0], v[1], v[2]);
        return true;
    }
    if (!ReadNumbers(_key, v, 4, Expected)) return false;
    _value = {v[0], v[1], v[2], v[3]};
    return true;
}

GameObject* SettingsReader::Resolve(std::string_view _key, const Json& _value) const {
    if (!_value.is_string()) {
        Warn(_key, "should be an object path");
        return nullptr;
    }
    const std::string& path = _value.get_ref<const std::string&>();
    if (!m_owner || !m_fileRoots) {
        Warn(_key, "cannot name an object here");
        return nullptr;
    }
    auto notFound = [&] {
        Warn(_key, "names no object of the file at \"" + path + "\"");
        return nullptr;
    };
    // Example: for "../Camera" from a file root, ".." sets this to null and "Camera" is then
    // looked up among the file roots.
    GameObject* at = m_owner; // null: above the file's roots
    std::size_t start = 0;
    // The bound is <= so that the part after the last "/" is visited even when it is empty. For
    // "A/B" the parts start at 0 and 2, then start becomes 4 and the loop ends.
    while (start <= path.size()) {
        std::size_t end = std::min(path.find('/', start), path.size());
        std::string_view part = std::string_view(path).substr(start, end - start);
        start = end + 1;
        if (part == ".") continue;
        if (part == "..") {
            if (!at) return notFound();
            // File roots are tested before parent() is asked, so a root that has a parent outside
            // the file still counts as the top.
            bool fileRoot = std::find(m_fileRoots->begin(), m_fileRoots->end(), at) != m_fileRoots->end();
            at = fileRoot ? nullptr : at->parent();
            continue;
        }
        const std::vector<GameObject*>& children = at ? at->children() : *m_fileRoots;
        // An empty part matches nothing, not even a child with an empty name, so a leading,
        // doubled or trailing "/" makes the path fail.
        auto found = std::find_if(children.begin(), children.end(),
                                  [&](const GameObject* _child) { return !part.empty() && _child->name == part; });
        if (found == children.end()) return notFound();
        at = *found;
    }
    // A path may end above the roots, as ".." from a file root does; that level is no object, so
    // it is reported as not found.
    return at ? at : notFound();
}

} // namespace Platform
