#pragma once

namespace SharedLibm {

// Power, sine, cosine and arc cosine from IEEE additions, multiplications,
// divisions and square roots in double, each rounded once to float at the end:
// with contraction off they give the same bits on every processor, unlike the
// C libraries, so a run that binds these instead of the platform's shows
// whether the C library is what moves a result. Accurate to about one unit in
// the last place; no error reporting.
float powf(float _x, float _y);
float sinf(float _x);
float cosf(float _x);
float acosf(float _x);

// The physics core's resolver over the four functions; every other name, the
// combined sine-cosine included, is null, so the core forms it from sinf and cosf.
void* Resolve(const char* _name);

} // namespace SharedLibm
