/*
 * Gathers the facts afresh on each call; whether the device is mobile is settled at compile time,
 * true only on Android builds.
 */
#include "game/core/services/DeviceFacts.h"

#include "platform/base/SystemInfo.h"

namespace Bentfold {

DeviceFacts DeviceFacts::Current() {
    DeviceFacts facts;
#if defined(__ANDROID__)
    facts.mobile = true;
#endif
    facts.memoryMegabytes = Platform::SystemInfo::MemoryMegabytes();
    facts.processors = Platform::SystemInfo::ProcessorCount();
    return facts;
}

} // namespace Bentfold
