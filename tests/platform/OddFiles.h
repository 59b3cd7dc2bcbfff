#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a program finds where it expects its own file, when the device, a cleaner
// app or a curious player got there first.
namespace OddFiles {

enum class Kind {
    // A folder (with a file in it) of the file's name.
    Folder,
    // Nothing at all.
    Missing,
    // A file (holding the text) that this user may neither read nor write.
    NoPermission,
    // The path goes through a regular file, so nothing can ever be there.
    UnderAFile,
};

inline const char* Name(Kind _kind) {
    switch (_kind) {
    case Kind::Folder:
        return "a folder";
    case Kind::Missing:
        return "a missing file";
    case Kind::NoPermission:
        return "a file without permission";
    case Kind::UnderAFile:
        return "a path through a file";
    }
    return "?";
}

// Puts _kind at _folder/_name and gives the path to use.
inline std::string Make(Kind _kind, const std::string& _folder, const std::string& _name,
                        std::string_view _text = "{\"kept\":1}") {
    namespace fs = std::filesystem;
    const std::string path = _folder + "/" + _name;
    fs::remove_all(path);
    switch (_kind) {
    case Kind::Folder:
        fs::create_directories(path);
        std::ofstream(path + "/inside") << "x";
        break;
    case Kind::Missing:
        break;
    case Kind::NoPermission:
        std::ofstream(path, std::ios::binary) << _text;
        fs::permissions(path, fs::perms::none);
        break;
    case Kind::UnderAFile:
        std::ofstream(_folder + "/blocker") << "x";
        return _folder + "/blocker/" + _name;
    }
    return path;
}

// Lets the unprivileged user of AsUnprivileged make and rename files in _folder.
inline void OpenToEveryone(const std::string& _folder) {
    std::filesystem::permissions(_folder, std::filesystem::perms::all);
}

// Drops root to the user "nobody"; true when this process is not root or the drop worked.
inline bool DropRoot() {
    if (::geteuid() != 0) return true;
    constexpr uid_t nobody = 65534;
    return ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
}

// Whether a file without permission can be made here: root ignores file modes,
// so it takes a root that may become another user (a container may forbid it).
inline bool CanLockFiles() {
    static const bool s_can = [] {
        if (::geteuid() != 0) return true;
        const pid_t child = ::fork();
        if (child == 0) ::_exit(DropRoot() ? 0 : 1);
        int status = 1;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return s_can;
}

// Every kind that can be made here: without CanLockFiles, all but NoPermission.
inline std::vector<Kind> Kinds() {
    std::vector<Kind> kinds = {Kind::Folder, Kind::Missing, Kind::UnderAFile};
    if (CanLockFiles()) kinds.insert(kinds.begin() + 2, Kind::NoPermission);
    return kinds;
}

inline constexpr const char* CannotLockFiles =
    "root may not become another user here, so no file without permission can be made";

// Runs _body in a child process as an unprivileged user and gives what it
// reports: empty when everything held. Root reads and writes any file whatever
// its mode, so a test run as root drops to "nobody" first; a crash or a
// sanitizer abort in the child is reported too.
inline std::string AsUnprivileged(const std::function<std::string()>& _body) {
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(channel[0]);
        // Without CanLockFiles the body runs as root, on the kinds that need no lock.
        DropRoot();
        const std::string report = _body();
        for (size_t done = 0; done < report.size();) {
            const ssize_t n = ::write(channel[1], report.data() + done, report.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, size_t(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += "the child ended abnormally (status " + std::to_string(status) + ")";
    return report;
}

} // namespace OddFiles
