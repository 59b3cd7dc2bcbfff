// Every public header of the physics core, compiled with what a `lattix`-only
// target sees: the door must build on its own.
#include "engine/api/IKvSkinMesh.h"
#include "engine/api/KvApi.h"
#include "engine/api/KvAsyncStep.h"
#include "engine/api/KvSkinStream.h"
#include "engine/api/KvStartup.h"

int LattixDoorProbe() { return Lattix::KvOk; }
