// bentfold-cargen CONTENT DESCRIPTION...
//
// Builds each described car (a JSON car description, see
// tools/cargen/generator/CarDescription.h) and writes its trusses and meshes
// below the content folder CONTENT, in resources/Vehicles/<id>/<configuration>/ and its
// template in templates/Vehicles/<id>/<configuration>.json. The
// same descriptions always give the same bytes. A description that cannot be
// used is an error line and exit status 1, and nothing of that car is written;
// a wrong command line, the usage and status 2.

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/Files.h"
#include "tools/cargen/generator/CarGenerator.h"

namespace {

constexpr const char* Usage = "usage: bentfold-cargen CONTENT DESCRIPTION...\n"
                              "  CONTENT      the content folder to write the cars into\n"
                              "  DESCRIPTION  a car description (.json)\n";

// A car description is a few kilobytes; anything far larger is no description.
constexpr std::uintmax_t MaxDescriptionBytes = std::uintmax_t{1} << 20;

std::optional<std::string> ReadDescription(const std::string& _path, std::string& _error) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(_path, error)) {
        _error = _path + ": no such file";
        return std::nullopt;
    }
    if (std::filesystem::file_size(_path, error) > MaxDescriptionBytes || error) {
        _error = _path + ": too large or unreadable for a car description";
        return std::nullopt;
    }
    std::optional<std::string> text = Platform::Files::ReadText(_path);
    if (!text) _error = _path + ": cannot be read";
    return text;
}

// Every file of the car, or none with `_error` set.
bool WriteCar(const std::filesystem::path& _content, const std::string& _description, std::string& _error) {
    const std::optional<std::string> text = ReadDescription(_description, _error);
    if (!text) return false;
    const std::optional<CarDescription> description = CarGenerator::Read(*text, _description, _error);
    if (!description) return false;
    const std::optional<GeneratedCar> car = CarGenerator::Generate(*description, _error);
    if (!car) return false;
    for (const GeneratedFile& file : CarGenerator::Files(*car)) {
        const std::filesystem::path path = _content / file.path;
        if (!Platform::Files::CreateFolder(path.parent_path().string()) ||
            !Platform::Files::ReplaceText(path.string(), file.text)) {
            _error = path.string() + ": cannot be written";
            return false;
        }
        std::cout << path.string() << "\n";
    }
    return true;
}

} // namespace

int main(int _argc, char** _argv) {
    std::vector<std::string> arguments(_argv + 1, _argv + _argc);
    if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::cout << Usage;
        return 0;
    }
    if (arguments.size() < 2) {
        std::cerr << Usage;
        return 2;
    }
    const std::filesystem::path content = arguments[0];
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string error;
        if (!WriteCar(content, arguments[i], error)) {
            std::cerr << "bentfold-cargen: " << error << "\n";
            return 1;
        }
    }
    return 0;
}
