#pragma once

namespace Bentfold::Sdk {

// What the SDK start-up asks of the build.
#ifdef NDEBUG
inline constexpr bool DebugBuild = false;
#else
inline constexpr bool DebugBuild = true;
#endif
// The game never runs inside an editor.
inline constexpr bool InEditor = false;

} // namespace Bentfold::Sdk
