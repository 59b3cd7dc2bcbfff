#pragma once

#include <string>
#include <vector>

#include "tools/cargen/generator/GeneratedFile.h"

// A mod's files as a ZIP archive, entries in the order given, deflated, with
// one fixed time stamp so that the same files give the same entries.
class ModZip {
public:
    static bool Write(const std::string& _path, const std::vector<GeneratedFile>& _files, std::string& _error);
};
