#pragma once

#include <cstdint>
#include <memory>

#include "platform/assets/Asset.h"
#include "platform/assets/AssetSource.h"

// A surface material shared by every face that refers to it. Writing a friction
// while the engine matter made from this asset lives sends it there at once
// (through KvNative, so it waits for an advance in flight); the engine's sliding
// friction is capped by the static one, the asset keeps what was written.
class KvMatter final : public Platform::Asset {
public:
    // Reads "m_staticFriction" and "m_slidingFriction" of a JSON object; the
    // engine handle is never read from a file (it names a record of this run).
    static std::shared_ptr<KvMatter> FromSource(const Platform::AssetSource& _source);

    // The engine matter last created from this asset; -1 none.
    int32_t matterID() const { return m_matterID; }
    void setMatterID(int32_t _id) { m_matterID = _id; }

    float staticFriction() const { return m_staticFriction; }
    void setStaticFriction(float _friction);
    float slidingFriction() const { return m_slidingFriction; }
    void setSlidingFriction(float _friction);

private:
    bool EngineMatterLives() const;
    void PushSliding() const;

    float m_staticFriction = 0.7f;
    float m_slidingFriction = 0.5f;
    int32_t m_matterID = -1;
};
