/*
 * Holds a file's whole content in one string and shows it either as text or as raw bytes.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/assets/Asset.h"
#include "platform/assets/AssetSource.h"

namespace Platform {

// A file's content as it stands: text (UTF-8) or bytes.
class TextAsset final : public Asset {
public:
    explicit TextAsset(std::string _text) : m_text(std::move(_text)) {}

    static std::shared_ptr<TextAsset> FromSource(const AssetSource& _source) {
        return std::make_shared<TextAsset>(_source.text);
    }

    const std::string& text() const { return m_text; }
    // The span points into m_text without copying, so it must not outlive this asset.
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(m_text.data()), m_text.size()};
    }

private:
    std::string m_text;
};

} // namespace Platform
