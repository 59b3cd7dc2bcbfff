#pragma once

#include <tiny_obj_loader.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// Wavefront OBJ text read with tinyobjloader: faces triangulated, material
// libraries not opened (nothing but the text is read).
class ObjText {
public:
    // False, with _error set to one sentence, when _text is longer than _maxBytes or does not parse.
    static bool Parse(std::string_view _text, std::size_t _maxBytes, tinyobj::ObjReader& _reader, std::string& _error);
};

} // namespace Platform
