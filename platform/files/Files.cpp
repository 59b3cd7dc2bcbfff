/*
 * Wraps whole-file reading, writing and housekeeping so that failures come back as return values
 * instead of exceptions. Filesystem calls take an error_code for this, and the stream read is
 * guarded by a catch. The write functions share WriteRaw and differ in the target: WriteText and
 * WriteBytes truncate the file itself, while ReplaceText fills a neighbour first and swaps it in.
 */
#include "platform/files/Files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/base/Log.h"

namespace Platform {

namespace {

bool WriteRaw(const std::string& _path, const char* _data, size_t _size) {
    std::ofstream out(_path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(_data, std::streamsize(_size));
    // Flushing here pushes buffered bytes out, so a failure such as a full disk shows in the
    // stream state tested next and not unseen in the destructor.
    out.flush();
    return bool(out);
}

} // namespace

std::optional<std::string> Files::ReadText(const std::string& _path) {
    // A folder opens like a file and fails only on the first read, which the
    // stream buffer answers with an exception.
    try {
        std::ifstream in(_path, std::ios::binary);
        if (!in) return std::nullopt;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> Files::ReadBytes(const std::string& _path) {
    std::optional<std::string> text = ReadText(_path);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

bool Files::WriteText(const std::string& _path, std::string_view _text) {
    if (WriteRaw(_path, _text.data(), _text.size())) return true;
    Log::Warning("[Files] could not write " + _path);
    return false;
}

bool Files::WriteBytes(const std::string& _path, const std::vector<uint8_t>& _bytes) {
    if (WriteRaw(_path, reinterpret_cast<const char*>(_bytes.data()), _bytes.size())) return true;
    Log::Warning("[Files] could not write " + _path);
    return false;
}

bool Files::ReplaceText(const std::string& _path, std::string_view _text) {
    const std::string temporary = _path + ".tmp";
    if (!WriteRaw(temporary, _text.data(), _text.size())) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        Log::Warning("[Files] could not write " + temporary);
        return false;
    }
    std::error_code error;
    // The temporary sits beside its target, so both are normally on one filesystem, which a rename
    // needs.
    std::filesystem::rename(temporary, _path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        Log::Warning("[Files] could not replace " + _path);
        return false;
    }
    return true;
}

bool Files::Exists(const std::string& _path) {
    std::error_code error;
    return std::filesystem::exists(_path, error);
}

std::optional<std::uintmax_t> Files::Size(const std::string& _path) {
    std::error_code error;
    // Asked first because the result of file_size on a folder is left to the implementation.
    if (!std::filesystem::is_regular_file(_path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(_path, error);
    if (error) return std::nullopt;
    return size;
}

Files::Kept Files::KeepAside(const std::string& _path, const std::string& _aside) {
    std::error_code error;
    // A copy is tried first because it leaves _path in place. The rename below needs no right to
    // read the file, but after it _path no longer exists.
    std::filesystem::copy_file(_path, _aside, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) return Kept::Copied;
    std::filesystem::rename(_path, _aside, error);
    if (!error) return Kept::Moved;
    return Kept::No;
}

bool Files::Delete(const std::string& _path) {
    std::error_code error;
    // Also false when there was nothing at _path to delete.
    return std::filesystem::remove(_path, error);
}

bool Files::CreateFolder(const std::string& _path) {
    std::error_code error;
    std::filesystem::create_directories(_path, error);
    // create_directories answers false for a folder that already exists, so the result comes from
    // looking at the path instead.
    return std::filesystem::is_directory(_path, error);
}

} // namespace Platform
