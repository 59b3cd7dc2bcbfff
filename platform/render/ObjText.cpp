/*
 * Turns OBJ text into a filled tinyobjloader reader, or into an error sentence. The length is
 * checked first, before the text is copied into a string for the loader.
 */
#include "platform/render/ObjText.h"

namespace Platform {

bool ObjText::Parse(std::string_view _text, std::size_t _maxBytes, tinyobj::ObjReader& _reader, std::string& _error) {
    if (_text.size() > _maxBytes) {
        _error = "it has " + std::to_string(_text.size()) + " bytes, more than the " + std::to_string(_maxBytes) +
                 " allowed";
        return false;
    }
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.vertex_color = false;
    if (!_reader.ParseFromString(std::string(_text), std::string(), config)) {
        // Line breaks at the end of the loader's message are cut off so that the closing bracket
        // stays on the same line.
        std::string reason = _reader.Error();
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
        _error = "it is not an OBJ mesh" + (reason.empty() ? std::string() : " (" + reason + ")");
        return false;
    }
    return true;
}

} // namespace Platform
