#include "features/mods/assets/ModTrussFile.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/files/Files.h"
#include "runtime/assets/KvTrussCheck.h"
#include "runtime/assets/KvTrussText.h"

namespace Bentfold::Mods {

ModTrussFile::Result ModTrussFile::Read(const std::string& _path) {
    Result result;
    std::error_code error;
    if (!std::filesystem::is_regular_file(_path, error)) {
        result.problem = "the file is missing";
        return result;
    }
    const auto size = std::filesystem::file_size(_path, error);
    if (error || size > uint64_t(MaxBytes)) {
        result.problem = "the file is larger than " + std::to_string(MaxBytes) + " bytes";
        return result;
    }
    const std::optional<std::string> text = Platform::Files::ReadText(_path);
    if (!text || text->size() > size_t(MaxBytes)) {
        result.problem = "the file is not readable";
        return result;
    }
    // The reader logs what it found wrong, with the file's path.
    std::shared_ptr<KvTruss> truss = KvTrussText::Read(*text, _path);
    if (!truss) {
        result.problem = "the file is not in the truss format";
        return result;
    }
    result.problem = KvTrussCheck::Problem(*truss);
    if (result.problem.empty()) result.truss = std::move(truss);
    return result;
}

} // namespace Bentfold::Mods
