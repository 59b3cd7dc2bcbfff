#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Platform {

// A small key-value store kept in one file ("prefs.json" in the data folder by
// default). Changes stay in memory until Save, which writes through a temporary
// file and a rename and keeps the file it replaces, when that was good, as
// path + ".bak". A damaged, unreadable or missing file falls back to that copy
// with a warning; without a good copy the store starts empty. A damaged file is
// moved aside to path + ".bad" before a save replaces it. Nothing here throws.
class Preferences {
public:
    static constexpr const char* PreviousSuffix = ".bak";
    static constexpr const char* BadSuffix = ".bad";

    explicit Preferences(std::string _path);

    // The store of the app's data folder.
    static Preferences& Shared();

    bool Has(const std::string& _key) const;
    std::string GetString(const std::string& _key, const std::string& _fallback = "") const;
    int64_t GetInt(const std::string& _key, int64_t _fallback = 0) const;
    void SetString(const std::string& _key, const std::string& _value);
    void SetInt(const std::string& _key, int64_t _value);
    void Delete(const std::string& _key);
    bool Save() const;
    // Reads the file again, dropping unsaved changes.
    void Reload();

    const std::string& path() const { return m_path; }

private:
    struct Value {
        bool isInt;
        int64_t integer;
        std::string text;
    };

    std::string m_path;
    std::map<std::string, Value> m_values;
};

} // namespace Platform
