// Guards the cross build's flags: Debian 12's aarch64 GCC 12.2 at -O2 lets a
// load of a stack temporary move above the stores that zero it, so the pools
// below come out with stale stack bytes (as the core's registry of pools did).
// cross/CMakeLists.txt turns the passes off; this program fails when the
// build it is part of miscompiles it again.
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

template <typename T> struct Array {
    T* ptr;
    int32_t length;
    int32_t capacity;
};

template <typename T> struct Handle {
    T* p;
    Handle() = default;
    explicit Handle(T* _p) : p(_p) {}
};

template <typename T> struct Pool {
    Array<T> items;
    Array<uint32_t> ids;
    uint32_t free;
    static Pool Create() {
        Pool pool{};
        pool.free = 0xFFFFFFFFu;
        return pool;
    }
};

struct A;
struct B;
struct C;
struct D;
struct E;
struct F;
struct G;
struct H;
struct I;
struct J;
struct K;
struct Matrix {
    float m[16];
};

struct Registry {
    Pool<Handle<A>> a;
    Pool<Handle<B>> b;
    Pool<Handle<C>> c;
    Pool<Handle<D>> d;
    Pool<Handle<E>> e;
    Pool<Handle<F>> f;
    Pool<Handle<G>> g;
    Pool<Handle<H>> h;
    Pool<Handle<I>> i;
    Pool<Handle<J>> j;
    Pool<Handle<K>> k;
    Pool<Matrix> l;
    bool ready;
};

Registry s_registry;

[[gnu::noinline]] Registry* Get() {
    Registry& r = s_registry;
    if (!r.ready) {
        r.a = decltype(r.a)::Create();
        r.b = decltype(r.b)::Create();
        r.c = decltype(r.c)::Create();
        r.d = decltype(r.d)::Create();
        r.e = decltype(r.e)::Create();
        r.f = decltype(r.f)::Create();
        r.g = decltype(r.g)::Create();
        r.h = decltype(r.h)::Create();
        r.i = decltype(r.i)::Create();
        r.j = decltype(r.j)::Create();
        r.k = decltype(r.k)::Create();
        r.l = decltype(r.l)::Create();
        r.ready = true;
    }
    return &r;
}

template <typename T> bool Empty(const Pool<T>& _pool) {
    return !_pool.items.ptr && _pool.items.length == 0 && _pool.items.capacity == 0 && !_pool.ids.ptr &&
           _pool.ids.length == 0 && _pool.ids.capacity == 0 && _pool.free == 0xFFFFFFFFu;
}

} // namespace

int main() {
    const Registry* r = Get();
    const bool empty[] = {Empty(r->a), Empty(r->b), Empty(r->c), Empty(r->d), Empty(r->e), Empty(r->f),
                          Empty(r->g), Empty(r->h), Empty(r->i), Empty(r->j), Empty(r->k), Empty(r->l)};
    int stale = 0;
    for (bool e : empty) stale += e ? 0 : 1;
    if (stale > 0) {
        std::printf("%d of 12 pools built by value hold stale bytes: the compiler reordered their stores\n", stale);
        return 1;
    }
    std::printf("12 pools built by value are empty\n");
    return 0;
}
