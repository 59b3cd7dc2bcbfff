#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One file the generator makes: its path below the content folder and its text.
struct GeneratedFile {
    std::string path;
    std::string text;

    // A binary file (a picture) held as text.
    static std::string Bytes(const std::vector<uint8_t>& _bytes) { return std::string(_bytes.begin(), _bytes.end()); }
};
