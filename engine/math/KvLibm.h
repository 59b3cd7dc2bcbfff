#pragma once

namespace Lattix {

// The C maths library, bound by name once at start-up. Power, sine, cosine and arc cosine
// reach the physics core only through here, so their results are the platform library's.
class KvLibm {
public:
    using Powf = float (*)(float, float);
    using Unary = float (*)(float);
    using Sincosf = void (*)(float, float*, float*);
    // Symbol name to function address, or null.
    using Resolver = void* (*)(const char* _name);

    // The bound functions; null where a name did not resolve.
    struct Functions {
        Powf powf;
        Unary sinf;
        Unary cosf;
        Unary acosf;
        Sincosf sincosf;
        bool ready; // powf, sinf, cosf and acosf all resolved
    };

    // The program's earliest start-up hook; the only caller of Initialize.
    static void InitializeOnLoad();
    static void Initialize();
    // Initialize with another resolver; tests stand in for a library that lacks a name.
    static void Initialize(Resolver _resolve);

    static void* Resolve(const char* _name);
    static void* dlopen(const char* _path, int _mode);
    static void* dlsym(void* _handle, const char* _name);

    // Where a function did not resolve, the one the program is linked with answers, so a
    // failed binding never leaves a null call behind.
    static float powf(float _x, float _y);
    static float sinf(float _x);
    static float acosf(float _x);
    // The combined function when bound, else sine then cosine.
    static void sincosf(float _x, float* _sin, float* _cos);

    static const Functions& functions() { return s_fn; }

private:
    static float cosf(float _x);

    static Functions s_fn;
};

} // namespace Lattix
