/*
 * Unpacks a ZIP archive into a sibling folder named after it, in two passes over one libzip
 * handle. PlanEntries goes through the archive's directory first: an entry with a refused name,
 * kind or duplicate path is skipped with a report line, while a broken limit throws UnpackError
 * and gives up the whole archive. Extract then writes the planned entries into a work folder,
 * checking the real byte counts against the same limits, and a final rename gives the folder its
 * proper name. A failure in either pass removes the work folder and puts the reason after the
 * lines gathered so far.
 */
#include "features/mods/unpack/ModUnpacker.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <system_error>

#include "features/mods/scan/ModSlug.h"
#include "platform/base/Utf8.h"

namespace Bentfold::Mods {

namespace fs = std::filesystem;

namespace {

constexpr size_t MaxComponentBytes = 255;
constexpr size_t MaxComponents = 32;
constexpr size_t ShownNameBytes = 120;

// Why an unpack stops: the message of its report line.
struct UnpackError {
    std::string message;
};

// The archive is opened for reading only, so it is discarded rather than closed: there are no
// changes to write back.
struct ArchiveCloser {
    void operator()(zip_t* _archive) const { zip_discard(_archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* _file) const { zip_fclose(_file); }
};

// An entry name as the report shows it: control characters and broken
// UTF-8 as "?", long names cut.
std::string Shown(std::string_view _name) {
    std::string shown;
    // The cast matters where char is signed: without it the bytes of non-ASCII letters would be
    // negative, count as below 0x20 and turn into "?".
    for (char c : Platform::Utf8::Sanitized(_name)) shown += (uint8_t(c) < 0x20 || c == 0x7F) ? '?' : c;
    if (shown.size() > ShownNameBytes) shown = std::string(Platform::Utf8::Prefix(shown, ShownNameBytes)) + "...";
    return "\"" + shown + "\"";
}

// Makes "Body.txt" and "body.txt" the same key. On a file system that ignores case the second
// would otherwise overwrite the first.
struct IgnoringCase {
    bool operator()(const std::string& _a, const std::string& _b) const { return ModSlug::LessIgnoringCase(_a, _b); }
};

// One entry as the first pass judged it.
struct Plan {
    zip_uint64_t index = 0;
    std::string path;
    bool directory = false;
    zip_uint64_t size = 0;
    zip_uint64_t compressedSize = 0;
};

// Archives made on Unix keep the file mode in the upper 16 bits of the attributes, and the mask
// leaves its type bits. A mode of 0120777 gives 0120000, a symbolic link. Regular files, folders,
// a type of 0 and entries from other systems give false, and _kind is set only when the result is
// true.
bool IsSpecialFile(zip_t* _archive, zip_uint64_t _index, std::string& _kind) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(_archive, _index, 0, &system, &attributes) != 0) return false;
    if (system != ZIP_OPSYS_UNIX) return false;
    const zip_uint32_t type = (attributes >> 16) & 0170000u;
    if (type == 0 || type == 0100000u || type == 0040000u) return false;
    _kind = type == 0120000u ? "a symbolic link" : "a special file";
    return true;
}

// The state of one archive's unpack. It keeps references to the limits and the file name, so both
// must outlive it, and m_total adds up the bytes of all Extract calls made on it.
class Extraction {
public:
    Extraction(zip_t* _archive, const ModUnpacker::Limits& _limits, const std::string& _fileName)
        : m_archive(_archive), m_limits(_limits), m_fileName(_fileName) {}

    std::vector<std::string> report;

    // Judges the entries by what the archive's directory says, before anything is written. Skipped
    // entries do not count towards the total size, and the plans keep the archive's order.
    std::vector<Plan> PlanEntries() {
        const zip_int64_t count = zip_get_num_entries(m_archive, 0);
        if (count < 0) throw UnpackError{zip_strerror(m_archive)};
        if (count > m_limits.maxEntries) {
            throw UnpackError{"too many entries (" + std::to_string(count) + ", at most " +
                              std::to_string(m_limits.maxEntries) + ")"};
        }
        std::vector<Plan> plans;
        std::set<std::string, IgnoringCase> files;
        std::set<std::string, IgnoringCase> folders;
        int64_t total = 0;
        for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(m_archive, i, 0, &stat) != 0) throw UnpackError{zip_strerror(m_archive)};
            // An entry without a name becomes the empty string, which SafeEntryPath refuses, so it
            // is skipped like other unsuitable names.
            const std::string name = (stat.valid & ZIP_STAT_NAME) && stat.name ? stat.name : "";
            Plan plan;
            plan.index = i;
            // Legacy names are read as code page 437, which draws control
            // bytes as symbols: those are judged on the bytes as stored.
            const char* stored = zip_get_name(m_archive, i, ZIP_FL_ENC_RAW);
            const std::string_view raw = stored ? stored : "";
            const bool control =
                std::any_of(raw.begin(), raw.end(), [](char _c) { return uint8_t(_c) < 0x20 || _c == 0x7F; });
            std::optional<std::string> path = ModUnpacker::SafeEntryPath(name, plan.directory);
            if (control) path.reset();
            std::string kind;
            if (!path) {
                // With control bytes present the stored bytes are shown, because the converted
                // name would have symbols in their place; Shown turns those bytes into "?".
                Skip(control ? raw : std::string_view(name), "an unsafe name");
                continue;
            }
            if (IsSpecialFile(m_archive, i, kind)) {
                Skip(name, kind);
                continue;
            }
            plan.path = *path;
            if (plan.directory) {
                // A folder may be listed twice, as creating it again does no harm, but it may not
                // take the path of a file already planned. For files, below, either kind of match
                // is a duplicate, and the first entry wins.
                if (files.count(plan.path)) {
                    Skip(name, "a duplicate name");
                    continue;
                }
                folders.insert(plan.path);
                plans.push_back(plan);
                continue;
            }
            if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
                Skip(name, "encrypted");
                continue;
            }
            if (files.count(plan.path) || folders.count(plan.path)) {
                Skip(name, "a duplicate name");
                continue;
            }
            // Without both sizes neither the limits nor the packing ratio can be checked, so this
            // ends the archive instead of skipping the entry.
            if (!(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE)) {
                throw UnpackError{Shown(name) + " has no size"};
            }
            plan.size = stat.size;
            plan.compressedSize = stat.comp_size;
            CheckSize(name, plan.size, plan.compressedSize);
            // The size is capped at one byte over the limit before the cast to a signed type. With
            // a limit of 100, a stated size of 5000 counts as 101, which is still enough for
            // CheckTotal to throw, and the sum cannot overflow.
            total += int64_t(std::min<zip_uint64_t>(plan.size, zip_uint64_t(m_limits.maxTotalBytes) + 1));
            CheckTotal(total);
            files.insert(plan.path);
            plans.push_back(plan);
        }
        return plans;
    }

    void Extract(const Plan& _plan, const fs::path& _work) {
        // The planned path is relative and has no ".." component, so joining it to the work folder
        // names something below that folder.
        const fs::path destination = _work / fs::path(_plan.path);
        std::error_code error;
        if (_plan.directory) {
            fs::create_directories(destination, error);
            if (error) throw UnpackError{Shown(_plan.path) + ": " + error.message()};
            return;
        }
        // An archive may list a file without listing its folder, so the parent is created here as
        // well.
        fs::create_directories(destination.parent_path(), error);
        if (error) throw UnpackError{Shown(_plan.path) + ": " + error.message()};
        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(m_archive, _plan.index, 0));
        if (!entry) throw UnpackError{Shown(_plan.path) + ": " + zip_strerror(m_archive)};
        std::ofstream out(destination, std::ios::binary | std::ios::trunc);
        if (!out) throw UnpackError{Shown(_plan.path) + ": the file could not be created"};
        std::vector<char> buffer(64 * 1024);
        int64_t written = 0;
        for (;;) {
            const zip_int64_t read = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (read < 0) throw UnpackError{Shown(_plan.path) + ": " + zip_file_strerror(entry.get())};
            if (read == 0) break;
            written += read;
            m_total += read;
            // The directory's sizes are the archive's word; the bytes are not.
            if (zip_uint64_t(written) > _plan.size) {
                throw UnpackError{Shown(_plan.path) + " holds more than its stated size"};
            }
            // The checks run on the bytes really read and before they are written, so the chunk
            // that breaks a limit does not reach the disk.
            CheckSize(_plan.path, zip_uint64_t(written), _plan.compressedSize);
            CheckTotal(m_total);
            out.write(buffer.data(), std::streamsize(read));
            if (!out) throw UnpackError{Shown(_plan.path) + ": the file could not be written"};
        }
        // Buffered bytes may be written only on closing, so a full disk can first show here; the
        // stream is tested again for that reason.
        out.close();
        if (!out) throw UnpackError{Shown(_plan.path) + ": the file could not be written"};
        if (zip_uint64_t(written) != _plan.size)
            throw UnpackError{Shown(_plan.path) + " is shorter than its stated size"};
    }

private:
    void Skip(std::string_view _name, std::string_view _why) {
        report.push_back(m_fileName + ": skipped " + Shown(_name) + " (" + std::string(_why) + ")");
    }

    // The ratio is tested only above ratioFloorBytes, since small files can pack very tightly. The
    // division drops the remainder: with maxRatio 100 and 10 packed bytes, 1009 bytes give 100 and
    // pass, while 1010 give 101 and throw, if they are above the floor. A packed size of 0 counts
    // as 1 to avoid dividing by zero.
    void CheckSize(std::string_view _name, zip_uint64_t _size, zip_uint64_t _compressed) const {
        if (_size > zip_uint64_t(m_limits.maxEntryBytes)) {
            throw UnpackError{Shown(_name) + " is larger than " + std::to_string(m_limits.maxEntryBytes) + " bytes"};
        }
        if (_size > zip_uint64_t(m_limits.ratioFloorBytes) &&
            _size / std::max<zip_uint64_t>(_compressed, 1) > zip_uint64_t(m_limits.maxRatio)) {
            throw UnpackError{Shown(_name) + " unpacks to more than " + std::to_string(m_limits.maxRatio) +
                              " times its packed size"};
        }
    }

    void CheckTotal(int64_t _total) const {
        if (_total > m_limits.maxTotalBytes) {
            throw UnpackError{"unpacks to more than " + std::to_string(m_limits.maxTotalBytes) + " bytes"};
        }
    }

    zip_t* m_archive;
    const ModUnpacker::Limits& m_limits;
    const std::string& m_fileName;
    int64_t m_total = 0;
};

// The stem becomes a folder next to the archive, so "." and ".." would name existing folders
// instead of a new one. A stem with the work prefix is refused because ModScan passes over such
// folders.
bool UsableFolderName(std::string_view _stem) {
    if (_stem.empty() || _stem == "." || _stem == "..") return false;
    if (_stem.substr(0, ModUnpacker::WorkPrefix.size()) == ModUnpacker::WorkPrefix) return false;
    return std::none_of(_stem.begin(), _stem.end(), [](char _c) { return uint8_t(_c) < 0x20 || _c == 0x7F; });
}

} // namespace

bool ModUnpacker::IsArchive(std::string_view _fileName) {
    if (_fileName.size() < 4) return false;
    std::string extension(_fileName.substr(_fileName.size() - 4));
    for (char& c : extension) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return extension == ".zip";
}

// Rebuilds the name from its components instead of editing it: "a\b/./c.txt" gives "a/b/c.txt".
// _directory has a meaning only when a path is returned, as it may already be set when a later
// check refuses the name.
std::optional<std::string> ModUnpacker::SafeEntryPath(std::string_view _name, bool& _directory) {
    _directory = false;
    if (_name.empty() || Platform::Utf8::Sanitized(_name) != _name) return std::nullopt;
    if (std::any_of(_name.begin(), _name.end(), [](char _c) { return uint8_t(_c) < 0x20 || _c == 0x7F; })) {
        return std::nullopt;
    }
    std::string name(_name);
    // Backslashes are turned first, so that the checks below see "..\x" as the two components ".."
    // and "x".
    std::replace(name.begin(), name.end(), '\\', '/');
    // Absolute names, and drive letters or stream names wherever they stand.
    if (name[0] == '/' || name.find(':') != std::string::npos) return std::nullopt;
    _directory = name.back() == '/';
    std::string path;
    size_t components = 0;
    size_t start = 0;
    // The start moves one past each separator, so a trailing slash yields one last empty
    // component, which is passed over, and the loop then ends.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view component = std::string_view(name).substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") continue;
        // The count goes up only for components that are kept, so 32 of them pass and the 33rd is
        // refused.
        if (component == ".." || component.size() > MaxComponentBytes || ++components > MaxComponents) {
            return std::nullopt;
        }
        if (!path.empty()) path += '/';
        path += component;
    }
    if (path.empty()) return std::nullopt;
    return path;
}

ModUnpacker::Result ModUnpacker::Unpack(const std::string& _archive, const Limits& _limits) {
    Result result;
    const fs::path archive(_archive);
    const std::string fileName = archive.filename().string();
    const std::string stem = archive.stem().string();
    if (!UsableFolderName(stem)) {
        result.report.push_back(fileName + ": the archive's name makes no folder name");
        return result;
    }
    const fs::path target = archive.parent_path() / stem;
    std::error_code error;
    // The status is taken without following links, so a dangling link also counts as present. An
    // existing target is never merged with or overwritten; to unpack again, the folder has to be
    // removed first.
    if (fs::symlink_status(target, error).type() != fs::file_type::not_found) {
        result.outcome = Outcome::AlreadyUnpacked;
        return result;
    }
    // The work folder lies beside the target, so the final rename stays within one parent folder
    // and no data has to be copied.
    const fs::path work = archive.parent_path() / (std::string(WorkPrefix) + stem);
    const auto discardWork = [&] {
        std::error_code ignored;
        fs::remove_all(work, ignored);
    };
    discardWork(); // left by an unpack that the app did not live to finish

    int openError = 0;
    std::unique_ptr<zip_t, ArchiveCloser> zip(zip_open(_archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!zip) {
        zip_error_t failure;
        zip_error_init_with_code(&failure, openError);
        // The message text belongs to the error object, so it is copied into the report before
        // zip_error_fini releases it.
        result.report.push_back(fileName + ": " + zip_error_strerror(&failure));
        zip_error_fini(&failure);
        return result;
    }

    Extraction extraction(zip.get(), _limits, fileName);
    try {
        const std::vector<Plan> plans = extraction.PlanEntries();
        if (plans.empty()) throw UnpackError{"no files to unpack"};
        fs::create_directories(work, error);
        if (error) throw UnpackError{error.message()};
        for (const Plan& plan : plans) extraction.Extract(plan, work);
        // Renaming comes last, so the folder has its final name only once all planned entries are
        // written. If a partial folder had that name, the next run would take it for already
        // unpacked.
        fs::rename(work, target, error);
        if (error) throw UnpackError{error.message()};
    } catch (const UnpackError& failure) {
        discardWork();
        result.report = std::move(extraction.report);
        result.report.push_back(fileName + ": " + failure.message);
        return result;
    } catch (const std::exception& failure) {
        // UnpackError does not derive from std::exception, so this handler is for what the
        // standard library throws, such as a failed allocation; the clean-up has to be the same.
        discardWork();
        result.report = std::move(extraction.report);
        result.report.push_back(fileName + ": " + failure.what());
        return result;
    }
    // Skipped entries do not change the outcome: it is Unpacked as long as at least one entry was
    // planned and written, and the report names the rest.
    result.outcome = Outcome::Unpacked;
    result.report = std::move(extraction.report);
    return result;
}

} // namespace Bentfold::Mods
