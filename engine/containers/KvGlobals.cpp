/*
 * Holds the single registry of worlds and resource records, and creates its pools the first time
 * it is asked for. Later calls return the same object untouched.
 */
#include "engine/containers/KvGlobals.h"

namespace Lattix {

namespace {
// Zeroed before any code runs, so `initialized` reads false on the first Get.
KvGlobals s_globals; // zero-initialised static storage
}

// Takes no lock, so the first call must finish before other threads call it.
KvGlobals* KvGlobals::Get() {
    if (!s_globals.initialized) {
        s_globals.worlds = decltype(s_globals.worlds)::Create();
        s_globals.trusses = decltype(s_globals.trusses)::Create();
        s_globals.rigids = decltype(s_globals.rigids)::Create();
        s_globals.skins = decltype(s_globals.skins)::Create();
        s_globals.matters = decltype(s_globals.matters)::Create();
        s_globals.shapes = decltype(s_globals.shapes)::Create();
        s_globals.joints = decltype(s_globals.joints)::Create();
        s_globals.motors = decltype(s_globals.motors)::Create();
        s_globals.meshes = decltype(s_globals.meshes)::Create();
        s_globals.terrains = decltype(s_globals.terrains)::Create();
        s_globals.convexes = decltype(s_globals.convexes)::Create();
        s_globals.trussLocals = decltype(s_globals.trussLocals)::Create();
        s_globals.initialized = true;
    }
    return &s_globals;
}

} // namespace Lattix
