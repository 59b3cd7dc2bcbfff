#pragma once

#include <cstdint>

#include "platform/base/Vec3.h"

// Smooth value noise from integer hashes, so the same seed always gives the same terrain.
namespace Noise {

// 0..1 at every point of the plane.
float Value2(float _x, float _z, uint32_t _seed);
float Value3(Platform::Vec3 _p, uint32_t _seed);
// Octaves of Value2, each at twice the frequency and half the weight; 0..1.
float Fractal(float _x, float _z, int _octaves, uint32_t _seed);
// A 0..1 number from three integers.
float Hash(int32_t _x, int32_t _y, int32_t _z, uint32_t _seed);
// 0 below _edge0, 1 above _edge1, smooth between.
float SmoothStep(float _edge0, float _edge1, float _x);

} // namespace Noise
