/*
 * Reads a surface material's two frictions from JSON and forwards later changes to its engine
 * matter while that exists.
 */
#include "runtime/assets/KvMatter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "platform/base/Log.h"
#include "runtime/native/KvNative.h"

std::shared_ptr<KvMatter> KvMatter::FromSource(const Platform::AssetSource& _source) {
    const nlohmann::json json = nlohmann::json::parse(_source.text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Platform::Log::Warning("[Matter] " + _source.file + " is not a JSON object");
        return nullptr;
    }
    auto matter = std::make_shared<KvMatter>();
    for (auto [key, field] : {std::pair{"m_staticFriction", &matter->m_staticFriction},
                              std::pair{"m_slidingFriction", &matter->m_slidingFriction}}) {
        // An absent key keeps the member's default, 0.7 static or 0.5 sliding.
        auto it = json.find(key);
        if (it == json.end()) continue;
        if (!it->is_number()) {
            Platform::Log::Warning("[Matter] " + _source.file + ": '" + key + "' is not a number");
            return nullptr;
        }
        *field = static_cast<float>(it->get<double>());
    }
    return matter;
}

// The stored id may outlast the engine's record, so the engine is asked each time.
bool KvMatter::EngineMatterLives() const { return m_matterID != -1 && KvNative::MatterExists(m_matterID); }

void KvMatter::PushSliding() const {
    // With static 0.7 and sliding 0.9 the engine gets 0.7.
    KvNative::MatterSetSlidingFriction(m_matterID, std::min(m_slidingFriction, m_staticFriction));
}

void KvMatter::setStaticFriction(float _friction) {
    m_staticFriction = _friction;
    if (!EngineMatterLives()) return;
    KvNative::MatterSetStaticFriction(m_matterID, m_staticFriction);
    // The cap moves with static friction: lowering it from 0.7 to 0.3 with sliding 0.5 must send
    // 0.3, and raising it again brings back 0.5.
    PushSliding();
}

void KvMatter::setSlidingFriction(float _friction) {
    m_slidingFriction = _friction;
    if (EngineMatterLives()) PushSliding();
}
