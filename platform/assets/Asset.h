#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// The base of every asset: data loaded from the content folder (by key through
// Assets, or as a built-in resource) or made at run time. Each asset object
// has an identity of its own that no other asset ever gets, not even after this
// one is gone, so records built from an asset (the physics layer's shared
// resources) can be keyed by it. A copy is another asset, with a new identity.
class Asset {
public:
    Asset() : m_identity(NextIdentity()) {}
    virtual ~Asset() = default;
    Asset(const Asset& _other) : name(_other.name), m_identity(NextIdentity()) {}
    // Takes the fields, keeps this asset's identity.
    Asset& operator=(const Asset& _other) {
        name = _other.name;
        return *this;
    }

    // 1 and up; never 0 or negative.
    std::int64_t identity() const { return m_identity; }

    // The file's name less its extension, or what the code that made it chose.
    std::string name;

private:
    static std::int64_t NextIdentity();

    std::int64_t m_identity;
};

} // namespace Platform
