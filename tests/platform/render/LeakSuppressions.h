#pragma once

namespace RenderTest {

// Marks the loaded GL driver's libraries never to be unloaded, so that
// LeakSanitizer can still name them at exit and pass over their allocations.
void KeepDriverLoaded();

} // namespace RenderTest
