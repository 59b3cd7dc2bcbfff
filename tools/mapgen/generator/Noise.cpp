/*
 * Turns integer grid points and a seed into repeatable pseudo-random numbers, and blends those
 * into smooth fields. The value functions hash the corners of the cell around a point and mix them
 * by faded distances; Fractal stacks the 2D one at doubling frequencies. Nothing is kept between
 * calls, so results depend on the arguments alone.
 */
#include "tools/mapgen/generator/Noise.h"

#include <cmath>

namespace Noise {

namespace {

// The slope is zero at 0 and 1, so neighbouring cells join without a crease.
float Fade(float _t) { return _t * _t * (3.0f - 2.0f * _t); }

float Mix(float _a, float _b, float _t) { return _a + (_b - _a) * _t; }

} // namespace

float Hash(int32_t _x, int32_t _y, int32_t _z, uint32_t _seed) {
    uint32_t h = _seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>(_x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(_y) * 0xC2B2AE35u;
    h = (h << 11) | (h >> 21);
    h ^= static_cast<uint32_t>(_z) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float Value2(float _x, float _z, uint32_t _seed) {
    // A plain cast would truncate towards zero; floor puts -0.25 in cell -1 with fraction 0.75.
    const float fx = std::floor(_x), fz = std::floor(_z);
    const int32_t ix = static_cast<int32_t>(fx), iz = static_cast<int32_t>(fz);
    const float tx = Fade(_x - fx), tz = Fade(_z - fz);
    const float a = Hash(ix, 0, iz, _seed), b = Hash(ix + 1, 0, iz, _seed);
    const float c = Hash(ix, 0, iz + 1, _seed), d = Hash(ix + 1, 0, iz + 1, _seed);
    return Mix(Mix(a, b, tx), Mix(c, d, tx), tz);
}

float Value3(Platform::Vec3 _p, uint32_t _seed) {
    const float fx = std::floor(_p.x), fy = std::floor(_p.y), fz = std::floor(_p.z);
    const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy), iz = static_cast<int32_t>(fz);
    const float tx = Fade(_p.x - fx), ty = Fade(_p.y - fy), tz = Fade(_p.z - fz);
    float layer[2];
    for (int k = 0; k < 2; ++k) {
        const float a = Hash(ix, iy + k, iz, _seed), b = Hash(ix + 1, iy + k, iz, _seed);
        const float c = Hash(ix, iy + k, iz + 1, _seed), d = Hash(ix + 1, iy + k, iz + 1, _seed);
        layer[k] = Mix(Mix(a, b, tx), Mix(c, d, tx), tz);
    }
    return Mix(layer[0], layer[1], ty);
}

float Fractal(float _x, float _z, int _octaves, uint32_t _seed) {
    float sum = 0.0f, weight = 0.5f, total = 0.0f, scale = 1.0f;
    for (int i = 0; i < _octaves; ++i) {
        // The seed shifts per octave, or at the origin every octave would sample the same corner.
        sum += weight * Value2(_x * scale, _z * scale, _seed + static_cast<uint32_t>(i) * 101u);
        total += weight;
        weight *= 0.5f;
        scale *= 2.0f;
    }
    // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875; dividing by that restores the full range.
    // _octaves must be at least 1.
    return sum / total;
}

float SmoothStep(float _edge0, float _edge1, float _x) {
    const float t = std::fmin(std::fmax((_x - _edge0) / (_edge1 - _edge0), 0.0f), 1.0f);
    return Fade(t);
}

} // namespace Noise
