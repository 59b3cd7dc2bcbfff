#include "LeakSuppressions.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

// The GL driver (Mesa, loaded and unloaded by libglvnd) and SDL keep allocations
// for the life of the process. LeakSanitizer is told to pass over what was
// allocated inside them, so that leaks of our own code still fail the tests.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2\n"
           "leak:libEGL\n"
           "leak:libGLESv2\n"
           "leak:libGLdispatch\n"
           "leak:_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libglapi\n"
           // The loader's own records of the libraries the driver opens, reachable only
           // through thread-local blocks, which are not scanned (below).
           "leak:_dl_map_object_deps\n"
           "leak:add_to_global_resize\n";
}

// The exit scan of the threads' thread-local blocks can crash inside the sanitizer
// while the driver's worker threads wind down (it depends on the memory layout, so
// a test passes in one folder and fails in another). Our own thread-local values
// hold no heap pointers, so these processes skip that scan.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

namespace RenderTest {

void KeepDriverLoaded() {
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* _info, size_t, void* _paths) {
            std::string name = _info->dlpi_name ? _info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos || name.find("libEGL_mesa") != std::string::npos ||
                name.find("libgallium") != std::string::npos || name.find("libLLVM") != std::string::npos ||
                name.find("libglapi") != std::string::npos) {
                static_cast<std::vector<std::string>*>(_paths)->push_back(name);
            }
            return 0;
        },
        &paths);
    // Already loaded: this only marks them never to be unloaded (the handle is not closed on purpose).
    for (const std::string& path : paths) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace RenderTest
