#pragma once

#include <optional>
#include <string>

namespace Bentfold {

// The built-in resources by name ("SdkConfig", "OnlineServers"): for now the files of the
// content folder's "resources" (Platform::Folder::Content()) named so, whatever their
// extension (JSON or plain text); the platform's asset layer takes this over.
class BuiltinResources {
public:
    // The resource's text; nothing when there is no such resource.
    static std::optional<std::string> ReadText(const std::string& _name);
};

} // namespace Bentfold
