/*
 * Destroys the target component, if one is set, and then itself when started.
 */
#include "runtime/design/KvDestroy.h"

#include "platform/scene/SettingsReader.h"

void KvDestroy::ReadSettings(const Platform::SettingsReader& _settings) { _settings.Read("target", target); }

void KvDestroy::Start() {
    if (target) DestroyImmediate(target.get());
    DestroyImmediate(this);
}
