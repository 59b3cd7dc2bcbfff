/*
 * Loads a file into memory in chunks under a byte cap, leaving Result with either bytes or a
 * problem; an empty file gives an empty string, not a problem.
 */
#include "features/mods/assets/ModFile.h"

#include <filesystem>
#include <fstream>

namespace Bentfold::Mods {

ModFile::Result ModFile::Read(const std::string& _path, int64_t _maxBytes) {
    Result result;
    const std::string tooLarge = "the file is larger than " + std::to_string(_maxBytes) + " bytes";
    std::error_code error;
    if (!std::filesystem::is_regular_file(_path, error)) {
        result.problem = "the file is missing";
        return result;
    }
    const auto size = std::filesystem::file_size(_path, error);
    if (!error && size > uint64_t(_maxBytes)) {
        result.problem = tooLarge;
        return result;
    }
    std::ifstream in(_path, std::ios::binary);
    if (error || !in) {
        result.problem = "the file is not readable";
        return result;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    char chunk[1 << 16];
    // The last short read sets the fail bit yet still delivers bytes, hence the gcount test:
    // 70,000 bytes arrive as 65,536, then 4,464, and the loop ends at 0.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Tested per chunk, so the buffer overshoots the cap by 65,536 bytes at most.
        if (bytes.size() > static_cast<std::size_t>(_maxBytes)) {
            result.problem = tooLarge;
            return result;
        }
    }
    if (in.bad()) {
        result.problem = "the file is not readable";
        return result;
    }
    result.bytes = std::move(bytes);
    return result;
}

} // namespace Bentfold::Mods
