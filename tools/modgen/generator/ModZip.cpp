/*
 * Packs generated files held in memory into a ZIP archive with libzip, replacing an earlier
 * archive at that path; a failure discards the archive and leaves a message in _error.
 */
#include "tools/modgen/generator/ModZip.h"

#include <zip.h>

#include <filesystem>

namespace {

// 2026-01-01 00:00 UTC: stored as a DOS time, so any fixed day would do.
constexpr time_t Stamp = 1767225600;

} // namespace

bool ModZip::Write(const std::string& _path, const std::vector<GeneratedFile>& _files, std::string& _error) {
    std::error_code ignored;
    std::filesystem::remove(_path, ignored);
    int code = 0;
    zip_t* archive = zip_open(_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        _error = _path + ": cannot be created";
        return false;
    }
    for (const GeneratedFile& file : _files) {
        // The buffer is not copied and is read only in zip_close, so _files must stay unchanged
        // until then.
        zip_source_t* source = zip_source_buffer(archive, file.text.data(), file.text.size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, file.path.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive owns the source only once zip_file_add succeeds.
            if (source) zip_source_free(source);
            _error = _path + ": " + file.path + ": " + zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(archive, zip_uint64_t(index), Stamp, 0);
    }
    if (zip_close(archive) != 0) {
        _error = _path + ": " + zip_strerror(archive);
        // A failed zip_close leaves the archive open, so it still has to be freed.
        zip_discard(archive);
        return false;
    }
    return true;
}
