#pragma once

namespace Lattix {

// What the program calls before any other code of the system touches the core.
struct KvStartup {
    // Binds the C maths library by name, once, so power, sine, cosine and arc
    // cosine answer with the platform library's bits.
    static void BindMathLibrary();
};

} // namespace Lattix
