/*
 * Parses an asset's source text into an object tree and wraps that in a shared ObjectTemplate, or
 * gives null.
 */
#include "platform/assets/ObjectTemplate.h"

namespace Platform {

std::shared_ptr<ObjectTemplate> ObjectTemplate::FromSource(const AssetSource& _source) {
    std::optional<ObjectTree> tree = ObjectTree::ParseTemplate(_source.text, _source.file);
    if (!tree) return nullptr;
    return std::make_shared<ObjectTemplate>(std::move(*tree));
}

} // namespace Platform
