// bentfold-modgen CONTENT DESCRIPTION OUTPUT
//
// Builds the described car (a car description of tools/cargen) and writes it
// as a mod: the folder OUTPUT/<id>_<configuration>/ and the archive
// OUTPUT/<id>_<configuration>.zip that a player puts into the game's "Mods"
// folder. The sounds come from the built-in sounds of the content folder
// CONTENT. The same inputs always give the same files. A description that
// cannot be used is an error line and exit status 1; a wrong command line, the
// usage and status 2.

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "tools/cargen/generator/CarGenerator.h"
#include "tools/modgen/generator/ModZip.h"
#include "tools/modgen/generator/TestMod.h"

namespace {

constexpr const char* Usage = "usage: bentfold-modgen CONTENT DESCRIPTION OUTPUT\n"
                              "  CONTENT      the content folder, for the built-in sounds\n"
                              "  DESCRIPTION  a car description (.json) of the car generator\n"
                              "  OUTPUT       the folder to write the mod folder and its ZIP archive into\n";

bool Write(const std::string& _content, const std::string& _description, const std::filesystem::path& _output,
           std::string& _error) {
    const std::optional<std::string> text = Platform::Files::ReadText(_description);
    if (!text || text->size() > (1u << 20)) {
        _error = _description + ": cannot be read as a car description";
        return false;
    }
    const std::optional<CarDescription> description = CarGenerator::Read(*text, _description, _error);
    if (!description) return false;
    const std::optional<GeneratedCar> car = CarGenerator::Generate(*description, _error);
    if (!car) return false;
    const std::vector<GeneratedFile> files = TestMod::Files(*car, _content, _error);
    if (files.empty()) return false;
    const std::filesystem::path folder = _output / TestMod::FolderName(*car);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    for (const GeneratedFile& file : files) {
        const std::filesystem::path path = folder / file.path;
        if (!Platform::Files::CreateFolder(path.parent_path().string()) ||
            !Platform::Files::ReplaceText(path.string(), file.text)) {
            _error = path.string() + ": cannot be written";
            return false;
        }
        std::cout << path.string() << "\n";
    }
    const std::string zip = (_output / (TestMod::FolderName(*car) + ".zip")).string();
    if (!ModZip::Write(zip, files, _error)) return false;
    std::cout << zip << "\n";
    return true;
}

} // namespace

int main(int _argc, char** _argv) {
    const std::vector<std::string> arguments(_argv + 1, _argv + _argc);
    if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::cout << Usage;
        return 0;
    }
    if (arguments.size() != 3) {
        std::cerr << Usage;
        return 2;
    }
    std::string error;
    if (!Write(arguments[0], arguments[1], arguments[2], error)) {
        std::cerr << "bentfold-modgen: " << error << "\n";
        return 1;
    }
    return 0;
}
