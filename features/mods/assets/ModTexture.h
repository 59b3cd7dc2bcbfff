#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/Texture2D.h"

namespace Bentfold::Mods {

// A PNG texture of a mod, read only when its file and its stated size are
// small enough: a stranger's picture of 30,000 x 30,000 pixels is a few bytes
// of file and gigabytes decoded.
class ModTexture {
public:
    static constexpr int64_t MaxBytes = 8ll * 1024 * 1024;
    static constexpr uint32_t MaxSide = 4096;

    struct Result {
        std::shared_ptr<Platform::Texture2D> texture;
        std::string problem;
    };

    static Result Read(const std::string& _path);
};

} // namespace Bentfold::Mods
