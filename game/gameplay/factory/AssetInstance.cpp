/*
 * Releases the held load handle, if it is valid, when the component is destroyed.
 */
#include "game/gameplay/factory/AssetInstance.h"

namespace Bentfold::Gameplay {

void AssetInstance::OnDestroy() {
    if (m_handle.IsValid()) m_handle.Release();
}

} // namespace Bentfold::Gameplay
