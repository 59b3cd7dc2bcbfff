#include "engine/math/KvLibm.h"
#include "platform/base/Log.h"

// The game program. Until the game's scenes exist it starts the platform and
// says what it cannot do yet.
int main() {
    // Before any other code of the system: the physics core binds the C maths library.
    Lattix::KvLibm::InitializeOnLoad();
    Platform::Log::Info(
        "Bentfold: the platform started; the game's scenes are not built yet, so there is nothing to play.");
    return 0;
}
