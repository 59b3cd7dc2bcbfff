#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Platform {

// A small key-value store kept in one file ("prefs.json" in the data folder by
// default). Changes stay in memory until Save; a damaged file reads as empty.
class Preferences {
public:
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
