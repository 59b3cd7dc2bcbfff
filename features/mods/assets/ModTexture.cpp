/*
 * Refuses a picture by its file size, signature and stated width and height before the decoder
 * sees it, then decodes those same bytes.
 */
#include "features/mods/assets/ModTexture.h"

#include <filesystem>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "features/mods/assets/ModFile.h"
#include "platform/files/Files.h"

namespace Bentfold::Mods {

namespace {

// Joins four bytes, highest first: 00 00 10 00 gives 4096. The uint8_t casts keep a byte above
// 0x7F from being sign-extended where char is signed. The caller must have made sure that _at + 3
// is inside.
uint32_t BigEndian(const std::string& _bytes, std::size_t _at) {
    return (uint32_t(uint8_t(_bytes[_at])) << 24) | (uint32_t(uint8_t(_bytes[_at + 1])) << 16) |
           (uint32_t(uint8_t(_bytes[_at + 2])) << 8) | uint32_t(uint8_t(_bytes[_at + 3]));
}

} // namespace

ModTexture::Result ModTexture::Read(const std::string& _path) {
    Result result;
    const ModFile::Result file = ModFile::Read(_path, MaxBytes);
    if (!file.bytes) {
        result.problem = file.problem;
        return result;
    }
    const std::optional<std::string>& bytes = file.bytes;
    static const char Signature[] = "\x89PNG\r\n\x1a\n";
    // The signature, then the header chunk: length, "IHDR", width, height.
    if (!bytes || bytes->size() < 24 || bytes->compare(0, 8, Signature, 8) != 0 || bytes->compare(12, 4, "IHDR") != 0) {
        result.problem = "the file is not a PNG picture";
        return result;
    }
    // The 24-byte minimum above covers these reads: width takes bytes 16 to 19, height 20 to 23.
    const uint32_t width = BigEndian(*bytes, 16), height = BigEndian(*bytes, 20);
    // A side of 4096 passes, 4097 does not.
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide) {
        result.problem = "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels; at most " + std::to_string(MaxSide) + " a side are allowed";
        return result;
    }
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    result.texture = Platform::Texture2D::LoadFromBytes(data, std::filesystem::path(_path).filename().string());
    if (!result.texture) result.problem = "the picture does not decode";
    return result;
}

} // namespace Bentfold::Mods
