/*
 * Forwards the start-up call to KvLibm, which does the binding.
 */
#include "engine/api/KvStartup.h"

#include "engine/math/KvLibm.h"

namespace Lattix {

void KvStartup::BindMathLibrary() { KvLibm::InitializeOnLoad(); }

} // namespace Lattix
