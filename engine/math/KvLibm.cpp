#include "engine/math/KvLibm.h"

#include <bit>
#include <dlfcn.h>
#include <math.h>

#include "platform/base/Log.h"

namespace Lattix {

namespace {

// Android's loader opens the library by its link name; on glibc "libm.so" is a linker
// script, so the run-time name is needed.
#if defined(__ANDROID__)
constexpr const char* LibmPath = "libm.so";
#else
constexpr const char* LibmPath = "libm.so.6";
#endif

template <class F> F As(void* _address) { return std::bit_cast<F>(_address); }

} // namespace

KvLibm::Functions KvLibm::s_fn{};

void KvLibm::InitializeOnLoad() { Initialize(); }

void KvLibm::Initialize() { Initialize(&Resolve); }

void KvLibm::Initialize(Resolver _resolve) {
    if (s_fn.ready) return;
    s_fn.powf = As<Powf>(_resolve("powf"));
    s_fn.sinf = As<Unary>(_resolve("sinf"));
    s_fn.cosf = As<Unary>(_resolve("cosf"));
    s_fn.acosf = As<Unary>(_resolve("acosf"));
    s_fn.sincosf = As<Sincosf>(_resolve("__sincosf"));
    if (!s_fn.sincosf) s_fn.sincosf = As<Sincosf>(_resolve("sincosf"));
    s_fn.ready = s_fn.powf && s_fn.sinf && s_fn.cosf && s_fn.acosf;
    if (!s_fn.ready) Platform::Log::Error("[Lattix] could not resolve the C math library");
}

// Each call opens the library again (the loader counts the references) and never closes it.
void* KvLibm::Resolve(const char* _name) {
    void* handle = dlopen(LibmPath, RTLD_NOW);
    if (!handle) return nullptr;
    return dlsym(handle, _name);
}

void* KvLibm::dlopen(const char* _path, int _mode) { return ::dlopen(_path, _mode); }

void* KvLibm::dlsym(void* _handle, const char* _name) { return ::dlsym(_handle, _name); }

float KvLibm::powf(float _x, float _y) { return s_fn.powf ? s_fn.powf(_x, _y) : ::powf(_x, _y); }

float KvLibm::sinf(float _x) { return s_fn.sinf ? s_fn.sinf(_x) : ::sinf(_x); }

float KvLibm::cosf(float _x) { return s_fn.cosf ? s_fn.cosf(_x) : ::cosf(_x); }

float KvLibm::acosf(float _x) { return s_fn.acosf ? s_fn.acosf(_x) : ::acosf(_x); }

void KvLibm::sincosf(float _x, float* _sin, float* _cos) {
    if (s_fn.sincosf) {
        s_fn.sincosf(_x, _sin, _cos);
        return;
    }
    *_sin = sinf(_x);
    *_cos = cosf(_x);
}

} // namespace Lattix
