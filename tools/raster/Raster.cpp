/*
 * Draws flat-shaded triangles in software into a colour and a depth buffer larger than the final
 * picture. The constructor paints the backdrop, and LookAt or Frame must set the camera before
 * Triangle is called. Triangle lights, clips and projects, then Fill tests and colours the
 * samples. Picture averages the samples down to the requested size.
 */
#include "tools/raster/Raster.h"

#include <algorithm>
#include <cmath>

using Platform::Color;
using Platform::Vec3;

namespace {

// Per axis, so each final pixel averages 4 samples.
constexpr int Supersample = 2;
// Clipping here keeps the later division by z away from zero.
constexpr float Near = 0.05f;

Color Mix(Color _a, Color _b, float _t) {
    return {_a.r + (_b.r - _a.r) * _t, _a.g + (_b.g - _a.g) * _t, _a.b + (_b.b - _a.b) * _t, _a.a + (_b.a - _a.a) * _t};
}

uint8_t Byte(float _value) { return static_cast<uint8_t>(std::lround(std::clamp(_value, 0.0f, 1.0f) * 255.0f)); }

} // namespace

// Depth holds 1/z, so the starting 0 means infinitely far. The square root hurries the sky towards
// the horizon colour: a quarter of the way down it is already half mixed.
Raster::Raster(int _width, int _height, Look _look)
    : m_width(_width * Supersample), m_height(_height * Supersample), m_look(_look),
      m_depth(static_cast<std::size_t>(m_width * m_height), 0.0f) {
    m_color.resize(m_depth.size());
    for (int y = 0; y < m_height; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(m_height - 1);
        const Color sky = _look.clear ? Color::Clear() : Mix(_look.sky, _look.horizon, std::sqrt(t));
        for (int x = 0; x < m_width; ++x) m_color[static_cast<std::size_t>(x + y * m_width)] = sky;
    }
}

// The view must not run straight up or down, where the cross product with the y axis vanishes. The
// field of view is vertical, in degrees: 90 on 400 sample rows gives a focal length of 200.
void Raster::LookAt(Vec3 _eye, Vec3 _target, float _fieldOfView) {
    m_eye = _eye;
    m_forward = Normalized(_target - _eye);
    m_right = Normalized(Cross({0.0f, 1.0f, 0.0f}, m_forward));
    m_up = Cross(m_forward, m_right);
    m_focal = 0.5f * static_cast<float>(m_height) / std::tan(_fieldOfView * 0.5f * 3.14159265f / 180.0f);
}

// Fits the sphere around the box, not the box itself, with 2 percent to spare: radius 1 at 60
// degrees puts the eye 2.04 away. _direction points from the box to the eye.
void Raster::Frame(Vec3 _low, Vec3 _high, Vec3 _direction, float _fieldOfView) {
    const Vec3 center = (_low + _high) * 0.5f;
    const float radius = Length(_high - _low) * 0.5f;
    const float distance = radius / std::sin(_fieldOfView * 0.5f * 3.14159265f / 180.0f) * 1.02f;
    LookAt(center + Normalized(_direction) * distance, center, _fieldOfView);
}

void Raster::Triangle(Vec3 _a, Vec3 _b, Vec3 _c, Color _color) {
    Vec3 normal = Cross(_b - _a, _c - _a);
    const float area = Length(normal);
    if (area <= 0.0f) return;
    normal = normal / area;
    // Turned towards the eye, so the winding has no effect on the light and both sides show.
    if (Dot(normal, m_eye - _a) < 0.0f) normal = -normal;
    // Sun and a sky light from above; the same split as the game's lit surfaces, roughly.
    const float sun = std::max(Dot(normal, -Normalized(m_look.sunDirection)), 0.0f);
    const float sky = 0.5f + 0.5f * normal.y;
    // Ranges from 0.38 to 1.22; values above 1 are clamped only in Byte.
    const float light = 0.38f + 0.22f * sky + 0.62f * sun;
    const Color lit{_color.r * light, _color.g * light, _color.b * light, _color.a};

    // To view space, then clipped at the near plane.
    auto view = [&](Vec3 _p) {
        const Vec3 d = _p - m_eye;
        return Vec3{Dot(d, m_right), Dot(d, m_up), Dot(d, m_forward)};
    };
    std::vector<Vec3> polygon = {view(_a), view(_b), view(_c)}, clipped;
    // Clipping leaves no corners, 3 or 4. An edge from z = -0.95 to z = 1.05 is cut at t = 0.5.
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec3 p = polygon[i], q = polygon[(i + 1) % polygon.size()];
        if (p.z >= Near) clipped.push_back(p);
        if ((p.z >= Near) != (q.z >= Near)) clipped.push_back(Lerp(p, q, (Near - p.z) / (q.z - p.z)));
    }
    if (clipped.size() < 3) return;
    std::vector<Projected> screen;
    for (Vec3 p : clipped)
        screen.push_back({0.5f * static_cast<float>(m_width) + m_focal * p.x / p.z,
                          0.5f * static_cast<float>(m_height) - m_focal * p.y / p.z, 1.0f / p.z});
    // The clipped polygon is convex, so a fan from its first corner covers it.
    for (std::size_t i = 1; i + 1 < screen.size(); ++i) Fill(screen[0], screen[i], screen[i + 1], lit, _color.a);
}

void Raster::Fill(const Projected& _a, const Projected& _b, const Projected& _c, Color _color, float _alpha) {
    const float area = (_b.x - _a.x) * (_c.y - _a.y) - (_b.y - _a.y) * (_c.x - _a.x);
    if (std::fabs(area) < 1e-6f) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({_a.x, _b.x, _c.x}))));
    const int x1 = std::min(m_width - 1, static_cast<int>(std::ceil(std::max({_a.x, _b.x, _c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({_a.y, _b.y, _c.y}))));
    const int y1 = std::min(m_height - 1, static_cast<int>(std::ceil(std::max({_a.y, _b.y, _c.y}))));
    for (int y = y0; y <= y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            // Dividing by the signed area makes the weights positive inside for either winding.
            const float wa = ((_b.x - px) * (_c.y - py) - (_b.y - py) * (_c.x - px)) / area;
            const float wb = ((_c.x - px) * (_a.y - py) - (_c.y - py) * (_a.x - px)) / area;
            const float wc = 1.0f - wa - wb;
            if (wa < 0.0f || wb < 0.0f || wc < 0.0f) continue;
            // 1/z is linear across the screen, unlike z, so plain weights give the right depth.
            const float w = wa * _a.w + wb * _b.w + wc * _c.w;
            const std::size_t index = static_cast<std::size_t>(x + y * m_width);
            // Larger is nearer; at equal depth the earlier triangle stays.
            if (w <= m_depth[index]) continue;
            Color color = _color;
            if (m_look.haze > 0.0f) color = Mix(color, m_look.horizon, std::min(1.0f / w / m_look.haze, 1.0f) * 0.85f);
            // Opaque surfaces behind have to be drawn first, as a later one would paint over the
            // blend.
            if (_alpha < 1.0f) {
                // See-through surfaces (water) are blended and leave the depth for what lies under them.
                color = Mix(m_color[index], color, _alpha);
                color.a = std::max(m_color[index].a, _alpha);
                m_color[index] = color;
                continue;
            }
            color.a = 1.0f;
            m_color[index] = color;
            m_depth[index] = w;
        }
    }
}

Platform::Image Raster::Picture() const {
    const int width = m_width / Supersample, height = m_height / Supersample;
    Platform::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            for (int sy = 0; sy < Supersample; ++sy)
                for (int sx = 0; sx < Supersample; ++sx) {
                    const Color c =
                        m_color[static_cast<std::size_t>(x * Supersample + sx + (y * Supersample + sy) * m_width)];
                    // Weighted by coverage, so edges against a clear background keep their colour.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            // With 2 of 4 samples covered, the colour stays full and alpha becomes 128; with none,
            // the zero avoids a division by zero.
            const float inverse = a > 0.0f ? 1.0f / a : 0.0f;
            image.SetPixel(x, y,
                           {Byte(r * inverse), Byte(g * inverse), Byte(b * inverse),
                            Byte(a / static_cast<float>(Supersample * Supersample))});
        }
    return image;
}
