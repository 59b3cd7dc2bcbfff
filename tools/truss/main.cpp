// bentfold-truss [--optimize] INPUT OUTPUT
//
// Makes a truss file from an OBJ mesh (INPUT ending in ".obj") or rewrites a
// truss file the way the truss designer writes it (rest lengths measured from
// the nodes, every optional array filled). --optimize reorders the links into
// groups of four that share no node and renumbers the nodes to follow them.
// A file that cannot be used is an error line and exit status 1; a wrong
// command line, the usage and status 2.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "platform/files/Files.h"
#include "runtime/assets/KvTruss.h"
#include "runtime/assets/KvTrussCheck.h"
#include "runtime/assets/KvTrussText.h"
#include "runtime/design/KvObjMesh.h"
#include "runtime/design/KvTrussDesigner.h"

namespace {

constexpr const char* Usage = "usage: bentfold-truss [--optimize] INPUT OUTPUT\n"
                              "  INPUT   an OBJ mesh (.obj) or a truss file\n"
                              "  OUTPUT  the truss file to write\n";

// A truss file is no larger than an OBJ mesh may be.
constexpr std::uintmax_t MaxInputBytes = KvObjMesh::MaxBytes;
// A car has a few thousand links; this is 32 for each of the most nodes a truss may have.
constexpr int32_t MaxLinks = 32 * KvTrussCheck::MaxNodes;

struct Failure {
    std::string path;
    std::string reason;
};

bool IsObj(const std::filesystem::path& _path) {
    std::string extension = _path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char _c) { return static_cast<char>(std::tolower(_c)); });
    return extension == ".obj";
}

std::string ReadInput(const std::filesystem::path& _path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(_path, error)) throw Failure{_path.string(), "no such file"};
    const std::uintmax_t size = std::filesystem::file_size(_path, error);
    if (error) throw Failure{_path.string(), "cannot be read (" + error.message() + ")"};
    if (size > MaxInputBytes)
        throw Failure{_path.string(), "it has " + std::to_string(size) + " bytes, more than the " +
                                          std::to_string(MaxInputBytes) + " allowed"};
    std::optional<std::string> text = Platform::Files::ReadText(_path.string());
    if (!text) throw Failure{_path.string(), "cannot be read"};
    return std::move(*text);
}

// The engine takes no truss that the game would refuse, nor one without links or
// faces; and Optimize's time grows with the links times the links at a node.
void CheckTruss(const KvTruss& _truss, const std::filesystem::path& _input) {
    std::string problem = KvTrussCheck::Problem(_truss);
    if (problem.empty() && _truss.linkCount() > MaxLinks)
        problem = "it has " + std::to_string(_truss.linkCount()) + " links, more than the " + std::to_string(MaxLinks) +
                  " allowed";
    if (problem.empty() && (_truss.linkCount() == 0 || _truss.faceCount() == 0))
        problem = "the truss it makes has no links or no faces, so the engine would not load it";
    if (!problem.empty()) throw Failure{_input.string(), problem};
}

// The truss of an OBJ mesh or a truss file, as the designer writes it.
std::shared_ptr<KvTruss> TrussOf(const std::filesystem::path& _input, bool _optimize) {
    const std::string text = ReadInput(_input);
    std::optional<Platform::Mesh> mesh;
    std::shared_ptr<KvTruss> truss;
    if (IsObj(_input)) {
        std::string problem;
        mesh = KvObjMesh::Read(text, problem);
        if (!mesh) throw Failure{_input.string(), problem};
        truss = std::make_shared<KvTruss>();
    } else {
        truss = KvTrussText::Read(text, _input.string());
        if (!truss) throw Failure{_input.string(), "it is not a truss file"};
        // A file the game would refuse is refused here too, not quietly repaired.
        const std::string problem = KvTrussCheck::Problem(*truss);
        if (!problem.empty()) throw Failure{_input.string(), problem};
    }
    truss->name = _input.stem().string();

    KvTrussDesigner designer(truss);
    if (mesh) designer.CreateFromMesh(*mesh);
    designer.UpdateHandles();
    CheckTruss(*truss, _input);
    if (_optimize) designer.Optimize();
    return truss;
}

} // namespace

int main(int _argc, char** _argv) {
    bool optimize = false;
    std::vector<std::string> paths;
    for (int i = 1; i < _argc; ++i) {
        const std::string argument = _argv[i];
        if (argument == "--optimize") {
            optimize = true;
        } else if (argument == "--help" || argument == "-h") {
            std::cout << Usage;
            return 0;
        } else if (argument.starts_with("-")) {
            std::cerr << "bentfold-truss: unknown option '" << argument << "'\n" << Usage;
            return 2;
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.size() != 2) {
        std::cerr << Usage;
        return 2;
    }

    try {
        const std::filesystem::path input = paths[0];
        std::shared_ptr<KvTruss> truss = TrussOf(input, optimize);
        if (!Platform::Files::ReplaceText(paths[1], KvTrussText::Write(*truss)))
            throw Failure{paths[1], "cannot be written"};
        std::cout << paths[1] << ": " << truss->nodeCount() << " nodes, " << truss->linkCount() << " links, "
                  << truss->faceCount() << " faces\n";
        return 0;
    } catch (const Failure& _failure) {
        std::cerr << "bentfold-truss: " << _failure.path << ": " << _failure.reason << "\n";
        return 1;
    }
}
