/*
 * Ties a SceneRuntime batch to a scope, so early returns and exceptions end it too.
 */
#include "platform/scene/CreationBatch.h"

#include "platform/scene/SceneRuntime.h"

namespace Platform {

CreationBatch::CreationBatch() { SceneRuntime::Get().BeginBatch(); }
CreationBatch::~CreationBatch() { SceneRuntime::Get().EndBatch(); }

} // namespace Platform
