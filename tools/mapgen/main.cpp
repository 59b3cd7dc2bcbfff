// bentfold-mapgen CONTENT
//
// Writes the driving maps (scenes, previews, trusses), the prop templates with
// their icons and the map and prop catalogs below the content folder CONTENT,
// each file replaced whole. The same program always writes the same bytes. A
// file that cannot be written is an error line and exit status 1; a wrong
// command line, the usage and status 2.

#include <filesystem>
#include <iostream>
#include <string>

#include "platform/files/Files.h"
#include "tools/mapgen/generator/MapGenerator.h"

int main(int _argc, char** _argv) {
    if (_argc != 2) {
        std::cerr << "usage: bentfold-mapgen CONTENT\n  CONTENT  the content folder to write the maps and props into\n";
        return 2;
    }
    const std::filesystem::path content = _argv[1];
    const std::vector<GeneratedFile> files = MapGenerator::Files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::filesystem::path path = content / files[i].path;
        if (!Platform::Files::CreateFolder(path.parent_path().string()) ||
            !Platform::Files::ReplaceText(path.string(), files[i].text)) {
            std::cerr << path.string() << ": cannot be written\n";
            return 1;
        }
        std::cout << "[" << i + 1 << "/" << files.size() << "] " << path.string() << "\n";
    }
    return 0;
}
