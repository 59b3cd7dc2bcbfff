/*
 * Takes a truss file through three gates in turn, size, format and content, and hands the truss
 * out when the last finds nothing; otherwise Result carries the problem of the gate that stopped
 * it.
 */
#include "features/mods/assets/ModTrussFile.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "features/mods/assets/ModFile.h"
#include "platform/files/Files.h"
#include "runtime/assets/KvTrussCheck.h"
#include "runtime/assets/KvTrussText.h"

namespace Bentfold::Mods {

ModTrussFile::Result ModTrussFile::Read(const std::string& _path) {
    Result result;
    const ModFile::Result file = ModFile::Read(_path, MaxBytes);
    if (!file.bytes) {
        result.problem = file.problem;
        return result;
    }
    const std::optional<std::string>& text = file.bytes;
    // The reader logs what it found wrong, with the file's path.
    std::shared_ptr<KvTruss> truss = KvTrussText::Read(*text, _path);
    if (!truss) {
        result.problem = "the file is not in the truss format";
        return result;
    }
    // An empty string means no problem, so truss and problem are never both set.
    result.problem = KvTrussCheck::Problem(*truss);
    if (result.problem.empty()) result.truss = std::move(truss);
    return result;
}

} // namespace Bentfold::Mods
