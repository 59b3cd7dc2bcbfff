#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Bentfold::Mods {

// Unpacks one mod archive from the mods folder into the folder beside it
// named after the archive. Archives come from strangers: every entry name is
// checked by its components (no absolute names, drive letters, "..", control
// characters; backslashes read as separators), symbolic links and other
// special entries are never created, and caps bound the entry count, each
// entry's size, the total unpacked size and the compression ratio, counted as
// the bytes arrive rather than trusted from the archive's directory. Entries
// land in a hidden temporary folder that is renamed into place only when the
// whole archive unpacked, so a failed unpack leaves nothing behind and is
// tried again at the next scan.
class ModUnpacker {
public:
    struct Limits {
        int64_t maxEntries = 4096;
        int64_t maxEntryBytes = 64ll * 1024 * 1024;
        int64_t maxTotalBytes = 512ll * 1024 * 1024;
        // Above this many bytes an entry may not unpack to more than
        // maxRatio times its compressed size (silence and blank pictures
        // squeeze well, but not a thousandfold at this size).
        int64_t ratioFloorBytes = 1024ll * 1024;
        int64_t maxRatio = 1000;
    };

    enum class Outcome {
        AlreadyUnpacked, // the target folder exists: nothing was read
        Unpacked,        // the target folder now holds the archive's files
        Failed,          // nothing was written; the report says why
    };

    struct Result {
        Outcome outcome = Outcome::Failed;
        // Report lines, each starting with the archive's file name.
        std::vector<std::string> report;
    };

    // Names of hidden working folders inside the mods folder start with this;
    // the scan passes over them.
    static constexpr std::string_view WorkPrefix = ".unpacking-";

    // Whether `_fileName` names a ZIP archive (".zip" in any letter case).
    static bool IsArchive(std::string_view _fileName);
    // The entry's path inside the mod folder, "/"-separated, or none when the
    // name is unsafe; `_directory` is set for a directory entry.
    static std::optional<std::string> SafeEntryPath(std::string_view _name, bool& _directory);

    static Result Unpack(const std::string& _archive, const Limits& _limits);
    static Result Unpack(const std::string& _archive) { return Unpack(_archive, Limits()); }
};

} // namespace Bentfold::Mods
