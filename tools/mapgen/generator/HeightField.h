#pragma once

#include <functional>
#include <vector>

#include "platform/base/Vec3.h"

// A square terrain of heights in metres, _resolution samples a side, centred on
// the origin: sample (i, j) lies at x = -size / 2 + i * cell, z likewise. Stored
// heights are normalised between bottom and top, as the terrain collider reads them.
class HeightField {
public:
    HeightField(int _resolution, float _size, float _bottom, float _top);

    int resolution() const { return m_resolution; }
    float size() const { return m_size; }
    float bottom() const { return m_bottom; }
    float top() const { return m_top; }
    float cell() const { return m_size / static_cast<float>(m_resolution - 1); }

    float Coordinate(int _i) const { return -0.5f * m_size + cell() * static_cast<float>(_i); }
    float Height(int _i, int _j) const { return m_heights[Index(_i, _j)]; }
    Platform::Vec3 Point(int _i, int _j) const { return {Coordinate(_i), Height(_i, _j), Coordinate(_j)}; }
    // Every sample from a function of its x and z, held between bottom and top.
    void Fill(const std::function<float(float, float)>& _height);

    // The heights as the terrain collider stores them (0..1, rounded to 1/65536).
    std::vector<float> Normalised() const;
    // The surface height at (x, z) on the collider's triangles (each cell split from (i, j) to (i + 1, j + 1)).
    float Sample(float _x, float _z) const;

private:
    std::size_t Index(int _i, int _j) const { return static_cast<std::size_t>(_i + _j * m_resolution); }

    int m_resolution;
    float m_size, m_bottom, m_top;
    std::vector<float> m_heights;
};
