#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Vec2.h"
#include "platform/base/Vec3.h"

// A low-polygon render mesh made of closed shells, flat shaded: each triangle
// has its own three vertices with the face's normal and texture coordinates
// projected along its main axis. Sub-meshes are the material slots, in the
// order they were named. Written as Wavefront OBJ.
class CarMesh {
public:
    struct SubMesh {
        std::string name;
        std::vector<int32_t> triangles; // three vertex indices each
    };

    explicit CarMesh(std::string _name, std::vector<std::string> _subMeshes);

    // Starts a closed shell; its triangles are kept until EndShell.
    void BeginShell();
    void Triangle(int _subMesh, Platform::Vec3 _a, Platform::Vec3 _b, Platform::Vec3 _c);
    void Quad(int _subMesh, Platform::Vec3 _a, Platform::Vec3 _b, Platform::Vec3 _c, Platform::Vec3 _d);
    // A fan over a closed loop of points around its centroid.
    void Fan(int _subMesh, const std::vector<Platform::Vec3>& _loop);
    // Adds the shell's triangles, every one turned over when the shell
    // encloses a negative volume, so that all of them face outwards.
    void EndShell();
    // A closed box between two corners.
    void Box(int _subMesh, Platform::Vec3 _min, Platform::Vec3 _max);

    std::string name;
    std::vector<Platform::Vec3> positions;
    std::vector<Platform::Vec3> normals;
    std::vector<Platform::Vec2> uvs;
    std::vector<SubMesh> subMeshes;

    // "o", then every "v", "vt" and "vn", then per sub-mesh "g" and "usemtl"
    // with its faces; vertex, texture and normal indices are the same.
    std::string Obj() const;
    // The same without groups, naming `_materialLibrary`: a model whose
    // sub-meshes are the materials of one object, as a mod's models are.
    std::string Obj(const std::string& _materialLibrary) const;
    // The material library: per sub-mesh its diffuse colour (white where
    // `_colours` has none).
    std::string Mtl(const std::vector<Platform::Vec3>& _colours) const;

private:
    std::string Text(const std::string& _materialLibrary, bool _groups) const;

    struct Pending {
        int subMesh;
        Platform::Vec3 a, b, c;
    };
    std::vector<Pending> m_shell;
};
