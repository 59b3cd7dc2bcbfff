/*
 * Gathers triangles into closed shells and writes the finished mesh as Wavefront OBJ and MTL text.
 * Triangle, Quad and Fan only fill m_shell; EndShell settles which way the faces point and moves
 * them into the vertex arrays and sub-meshes, so a shell that is not ended is missing from the
 * output. Positions, normals and texture coordinates grow together, which lets Text use one index
 * for all three.
 */
#include "tools/cargen/generator/CarMesh.h"

#include <cmath>
#include <utility>

#include "runtime/assets/KvTrussText.h"

using Platform::Vec2;
using Platform::Vec3;

namespace {

// Each number brings its own leading space, so the result goes straight after a keyword such as
// "v" or "Kd".
std::string Numbers(std::initializer_list<float> _values) {
    std::string text;
    for (const float value : _values) text += " " + KvTrussText::FloatText(value);
    return text;
}

// Texture coordinates in metres on the plane the face is most nearly in.
Vec2 Project(Vec3 _p, Vec3 _normal) {
    const float ax = std::fabs(_normal.x), ay = std::fabs(_normal.y), az = std::fabs(_normal.z);
    // Ties go to x, then y. A floor with normal (0, 1, 0) is mapped by x and z, a side wall facing
    // along x by z and y.
    if (ax >= ay && ax >= az) return Vec2{_p.z, _p.y};
    if (ay >= az) return Vec2{_p.x, _p.z};
    return Vec2{_p.x, _p.y};
}

} // namespace

CarMesh::CarMesh(std::string _name, std::vector<std::string> _subMeshes) : name(std::move(_name)) {
    // The order given here fixes the indices that callers pass as `_subMesh`.
    for (std::string& subMesh : _subMeshes) subMeshes.push_back({std::move(subMesh), {}});
}

void CarMesh::BeginShell() { m_shell.clear(); }

void CarMesh::Triangle(int _subMesh, Vec3 _a, Vec3 _b, Vec3 _c) { m_shell.push_back({_subMesh, _a, _b, _c}); }

void CarMesh::Quad(int _subMesh, Vec3 _a, Vec3 _b, Vec3 _c, Vec3 _d) {
    // The corners must run in order around the quad, since it is split along the diagonal from
    // `_a` to `_c`.
    Triangle(_subMesh, _a, _b, _c);
    Triangle(_subMesh, _a, _c, _d);
}

void CarMesh::Fan(int _subMesh, const std::vector<Vec3>& _loop) {
    Vec3 centre{0.0f, 0.0f, 0.0f};
    for (const Vec3& p : _loop) centre = centre + p;
    centre = centre / static_cast<float>(_loop.size());
    // The modulo joins the last point back to the first, so a loop of 16 points gives 16
    // triangles.
    for (std::size_t i = 0; i < _loop.size(); ++i) Triangle(_subMesh, centre, _loop[i], _loop[(i + 1) % _loop.size()]);
}

void CarMesh::EndShell() {
    double volume = 0.0;
    // Each term is six times the signed volume of the tetrahedron from the origin to the triangle.
    // Only the sign of the sum is used, so the factor stays in. The sign speaks for the whole
    // shell only if it is closed and its triangles are wound consistently with each other.
    for (const Pending& t : m_shell) volume += static_cast<double>(Dot(t.a, Cross(t.b, t.c)));
    for (Pending& t : m_shell) {
        // Swapping two corners reverses the winding. It happens before the normal is computed, so
        // that the normal follows the final order.
        if (volume < 0.0) std::swap(t.b, t.c);
        const Vec3 normal = Normalized(Cross(t.b - t.a, t.c - t.a));
        std::vector<int32_t>& triangles = subMeshes[static_cast<std::size_t>(t.subMesh)].triangles;
        for (const Vec3& p : {t.a, t.b, t.c}) {
            triangles.push_back(static_cast<int32_t>(positions.size()));
            positions.push_back(p);
            normals.push_back(normal);
            uvs.push_back(Project(p, normal));
        }
    }
    m_shell.clear();
}

void CarMesh::Box(int _subMesh, Vec3 _min, Vec3 _max) {
    auto corner = [&](int _k) {
        // Bits 1, 2 and 4 of the index pick the maximum of x, y and z: corner 5 is at maximum x,
        // minimum y and maximum z.
        return Vec3{(_k & 1) ? _max.x : _min.x, (_k & 2) ? _max.y : _min.y, (_k & 4) ? _max.z : _min.z};
    };
    // Each side's corners in order around it, wound outwards.
    static constexpr int Sides[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    // This clears m_shell, so a box must not be added while another shell is still open.
    BeginShell();
    for (const auto& side : Sides) Quad(_subMesh, corner(side[0]), corner(side[1]), corner(side[2]), corner(side[3]));
    EndShell();
}

std::string CarMesh::Obj() const { return Text(std::string(), true); }

std::string CarMesh::Obj(const std::string& _materialLibrary) const { return Text(_materialLibrary, false); }

std::string CarMesh::Text(const std::string& _materialLibrary, bool _groups) const {
    std::string text = "# " + name + ", made by bentfold-cargen\n";
    if (!_materialLibrary.empty()) text += "mtllib " + _materialLibrary + "\n";
    text += "o " + name + "\n";
    for (const Vec3& p : positions) text += "v" + Numbers({p.x, p.y, p.z}) + "\n";
    for (const Vec2& uv : uvs) text += "vt" + Numbers({uv.x, uv.y}) + "\n";
    for (const Vec3& n : normals) text += "vn" + Numbers({n.x, n.y, n.z}) + "\n";
    for (const SubMesh& subMesh : subMeshes) {
        if (_groups) text += "g " + subMesh.name + "\n";
        text += "usemtl " + subMesh.name + "\n";
        for (std::size_t i = 0; i + 2 < subMesh.triangles.size(); i += 3) {
            text += "f";
            for (std::size_t k = 0; k < 3; ++k) {
                // OBJ counts from 1 and the arrays from 0: the first triangle added is written as
                // "f 1/1/1 2/2/2 3/3/3".
                const std::string index = std::to_string(subMesh.triangles[i + k] + 1);
                text += " " + index + "/" + index + "/" + index;
            }
            text += "\n";
        }
    }
    return text;
}

std::string CarMesh::Mtl(const std::vector<Platform::Vec3>& _colours) const {
    std::string text = "# " + name + " materials, made by bentfold-cargen\n";
    for (std::size_t i = 0; i < subMeshes.size(); ++i) {
        const Vec3 colour = i < _colours.size() ? _colours[i] : Vec3{1.0f, 1.0f, 1.0f};
        // The material names are the ones Text writes after "usemtl", which is how the model finds
        // its colours.
        text += "newmtl " + subMeshes[i].name + "\nKd" + Numbers({colour.x, colour.y, colour.z}) + "\nd 1\n";
    }
    return text;
}
