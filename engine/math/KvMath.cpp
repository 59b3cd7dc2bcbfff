#include "engine/math/KvMath.h"

#include <cstddef>

namespace Lattix {

namespace {

// c0 . (c1 x c2) of the columns a, b, c written out as six triple products, each
// multiplied left to right and summed left to right.
float Det3(float _ax, float _ay, float _az, float _bx, float _by, float _bz, float _cx, float _cy, float _cz) {
    return _ax * _by * _cz - _ax * _bz * _cy + _ay * _bz * _cx - _ay * _bx * _cz + _az * _bx * _cy - _az * _by * _cx;
}

float At(const Platform::Mat4& _m, int _row, int _col) {
    const Platform::Vec4& c = _col == 0 ? _m.c0 : _col == 1 ? _m.c1 : _col == 2 ? _m.c2 : _m.c3;
    return _row == 0 ? c.x : _row == 1 ? c.y : _row == 2 ? c.z : c.w;
}

// The signed 3x3 minor of element (row, col): rows and columns kept in increasing order.
float Cofactor(const Platform::Mat4& _m, int _row, int _col) {
    float e[3][3]; // e[column][row] of the minor
    for (int c = 0, mc = 0; c < 4; ++c) {
        if (c == _col) continue;
        for (int r = 0, mr = 0; r < 4; ++r) {
            if (r == _row) continue;
            e[mc][mr++] = At(_m, r, c);
        }
        ++mc;
    }
    const float d = Det3(e[0][0], e[0][1], e[0][2], e[1][0], e[1][1], e[1][2], e[2][0], e[2][1], e[2][2]);
    return ((_row + _col) & 1) ? -d : d;
}

template <std::size_t N, typename F> constexpr std::array<std::uint8_t, N> Table(F _f) {
    std::array<std::uint8_t, N> t{};
    for (std::size_t i = 0; i < N; ++i) t[i] = _f(std::uint32_t(i));
    return t;
}

} // namespace

// Both tables are constant-initialised from the estimates' integer definitions.
const std::array<std::uint8_t, 256> KvMath::s_rcpTable = Table<256>([](std::uint32_t _i) {
    const std::uint32_t a = 512u + 2u * _i + 1u;
    return std::uint8_t(((1u << 19) / a + 1u) / 2u - 256u);
});
const std::array<std::uint8_t, 512> KvMath::s_rsqrtTable =
    Table<512>([](std::uint32_t _a) { return std::uint8_t(_a < 128u ? 0u : KvMath::RecipSqrtEstimate(_a) & 0xFFu); });

// Subnormal inputs, subnormal results, infinities and NaNs.
float KvMath::RcpEstimateSpecial(std::uint32_t _u) {
    const std::uint32_t sign = _u & 0x80000000u;
    int e = static_cast<int>((_u >> 23) & 0xFFu);
    std::uint32_t f = _u & 0x7FFFFFu;
    if (e == 255) return std::bit_cast<float>(f != 0 ? (_u | 0x400000u) : sign);
    if (e == 0 && f < (1u << 21)) return std::bit_cast<float>(sign | 0x7F800000u); // below 2^-128
    if (e == 0) {
        if (f & 0x400000u) {
            f = (f << 1) & 0x7FFFFFu;
        } else {
            f = (f << 2) & 0x7FFFFFu;
            e = -1;
        }
    }
    const std::uint32_t est = s_rcpTable[f >> 15];
    const int re = 253 - e;
    if (re >= 1) return std::bit_cast<float>(sign | (static_cast<std::uint32_t>(re) << 23) | (est << 15));
    if (re == 0) return std::bit_cast<float>(sign | 0x400000u | (est << 14));
    return std::bit_cast<float>(sign | 0x200000u | (est << 13));
}

// Zeros, negative numbers, subnormals, infinities and NaNs.
float KvMath::RsqrtEstimateSpecial(std::uint32_t _u) {
    int e = static_cast<int>((_u >> 23) & 0xFFu);
    std::uint32_t f = _u & 0x7FFFFFu;
    if (e == 255 && f != 0) return std::bit_cast<float>(_u | 0x400000u);
    if ((_u & 0x7FFFFFFFu) == 0) return std::bit_cast<float>((_u & 0x80000000u) | 0x7F800000u);
    if (_u & 0x80000000u) return std::bit_cast<float>(0x7FC00000u);
    if (e == 255) return 0.0f;
    while (!(f & 0x400000u)) { // e == 0: normalise the subnormal
        f <<= 1;
        --e;
    }
    f = (f << 1) & 0x7FFFFFu;
    const std::uint32_t a = (e & 1) == 0 ? 256u + (f >> 15) : 128u + (f >> 16);
    const std::uint32_t re = static_cast<std::uint32_t>((380 - e) / 2);
    return std::bit_cast<float>((re << 23) | (std::uint32_t(s_rsqrtTable[a]) << 15));
}

Platform::Mat4 KvMath::mul(const Platform::Mat4& _a, const Platform::Mat4& _b) {
    return {mul(_a, _b.c0), mul(_a, _b.c1), mul(_a, _b.c2), mul(_a, _b.c3)};
}

Platform::Mat3 KvMath::inverse(const Platform::Mat3& _m) {
    const Platform::Vec3& a = _m.c0;
    const Platform::Vec3& b = _m.c1;
    const Platform::Vec3& c = _m.c2;
    const float det = Det3(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
    const float k = 1.0f / det;
    // The rows of the inverse are b x c, c x a and a x b.
    const Platform::Vec3 r0 = cross(b, c);
    const Platform::Vec3 r1 = cross(c, a);
    const Platform::Vec3 r2 = cross(a, b);
    return {{r0.x * k, r1.x * k, r2.x * k}, {r0.y * k, r1.y * k, r2.y * k}, {r0.z * k, r1.z * k, r2.z * k}};
}

Platform::Mat4 KvMath::inverse(const Platform::Mat4& _m) {
    float cof[4][4]; // cof[row][col]
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) cof[r][c] = Cofactor(_m, r, c);
    // Expansion along the first column.
    const float det = ((_m.c0.x * cof[0][0] + _m.c0.y * cof[1][0]) + _m.c0.z * cof[2][0]) + _m.c0.w * cof[3][0];
    const float k = 1.0f / det;
    // The adjugate is the transposed cofactor matrix: column c of the inverse is row c of cof.
    Platform::Vec4 col[4];
    for (int c = 0; c < 4; ++c) col[c] = {cof[c][0] * k, cof[c][1] * k, cof[c][2] * k, cof[c][3] * k};
    return {col[0], col[1], col[2], col[3]};
}

Platform::Quat KvMath::quaternion(const Platform::Mat3& _m) {
    // m[row][col]
    const float m[3][3] = {{_m.c0.x, _m.c1.x, _m.c2.x}, {_m.c0.y, _m.c1.y, _m.c2.y}, {_m.c0.z, _m.c1.z, _m.c2.z}};
    const float t = (m[0][0] + m[1][1]) + m[2][2];
    if (t > 0.0f) {
        const float s = std::sqrt(t + 1.0f);
        const float f = 0.5f / s;
        return {f * (m[2][1] - m[1][2]), f * (m[0][2] - m[2][0]), f * (m[1][0] - m[0][1]), 0.5f * s};
    }
    // The axis of the largest diagonal element; strict tests keep the earlier axis on a tie.
    int i = m[0][0] < m[1][1] ? 1 : 0;
    if (m[2][2] > m[i][i]) i = 2;
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    const float s = std::sqrt(((m[i][i] - m[j][j]) - m[k][k]) + 1.0f);
    const float f = 0.5f / s;
    float q[3];
    q[i] = 0.5f * s;
    q[j] = f * (m[j][i] + m[i][j]);
    q[k] = f * (m[k][i] + m[i][k]);
    return {q[0], q[1], q[2], f * (m[k][j] - m[j][k])};
}

} // namespace Lattix
