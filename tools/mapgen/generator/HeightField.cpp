/*
 * Holds terrain heights row by row along x, snapped to the steps the collider can store. Fill sets
 * them, Normalised gives them back as fractions of the range, and Sample interpolates between
 * them; until Fill runs, the ground lies flat at the bottom.
 */
#include "tools/mapgen/generator/HeightField.h"

#include <algorithm>
#include <cmath>

HeightField::HeightField(int _resolution, float _size, float _bottom, float _top)
    : m_resolution(_resolution), m_size(_size), m_bottom(_bottom), m_top(_top),
      m_heights(static_cast<std::size_t>(_resolution * _resolution), _bottom) {}

void HeightField::Fill(const std::function<float(float, float)>& _height) {
    for (int j = 0; j < m_resolution; ++j)
        for (int i = 0; i < m_resolution; ++i) {
            // Stored as the collider will read it back, so heights here match the game's.
            const float h = std::clamp(_height(Coordinate(i), Coordinate(j)), m_bottom, m_top);
            // With bottom -10 and top 30 a step is 40 / 65536, about 0.0006 m. Top must lie above
            // bottom, or this divides by zero.
            const float n = std::round((h - m_bottom) / (m_top - m_bottom) * 65536.0f) / 65536.0f;
            m_heights[Index(i, j)] = m_bottom + n * (m_top - m_bottom);
        }
}

std::vector<float> HeightField::Normalised() const {
    std::vector<float> heights;
    heights.reserve(m_heights.size());
    for (float h : m_heights) heights.push_back(std::round((h - m_bottom) / (m_top - m_bottom) * 65536.0f) / 65536.0f);
    return heights;
}

float HeightField::Sample(float _x, float _z) const {
    const float u = std::clamp((_x + 0.5f * m_size) / cell(), 0.0f, static_cast<float>(m_resolution - 1));
    const float v = std::clamp((_z + 0.5f * m_size) / cell(), 0.0f, static_cast<float>(m_resolution - 1));
    // On the far edge of 129 samples u is 128, so i becomes 127 with fu = 1 and i + 1 stays inside
    // the grid.
    const int i = std::min(static_cast<int>(u), m_resolution - 2), j = std::min(static_cast<int>(v), m_resolution - 2);
    const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
    const float h00 = Height(i, j), h11 = Height(i + 1, j + 1);
    // Each triangle is a plane: heights 0, 1 and 3 at (i, j), (i + 1, j) and (i + 1, j + 1) give
    // 0.5 + 0.5 = 1 at fu 0.5, fv 0.25.
    if (fu >= fv) return h00 + (Height(i + 1, j) - h00) * fu + (h11 - Height(i + 1, j)) * fv;
    return h00 + (Height(i, j + 1) - h00) * fv + (h11 - Height(i, j + 1)) * fu;
}
