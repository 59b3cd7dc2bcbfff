#pragma once

#include <string>

// One file the generator makes: its path below the content folder and its text.
struct GeneratedFile {
    std::string path;
    std::string text;
};
