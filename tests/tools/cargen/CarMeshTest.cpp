/*
 * Checks the generated body and wheel meshes, both as the OBJ text the generator writes and as the
 * CarMesh it holds. ReadObj turns the text back into lists and notes what is malformed; the
 * closedness and unit-normal tests work on that result, after asserting that nothing was noted.
 * The winding and skin-reach tests read the meshes directly, the latter against the trusses the
 * meshes are bound to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "CarFixture.h"
#include "Surface.h"
#include "platform/base/Vec2.h"

using namespace CargenTest;

namespace {

// An OBJ file as the generator writes it, read back with every index checked.
struct Obj {
    std::vector<Vec3> positions, normals;
    std::vector<Platform::Vec2> uvs;
    // Three entries to a triangle, counted from 0, where the file counts from 1.
    std::vector<int32_t> triangles; // position indices
    std::vector<std::string> groups;
    // Runs parallel to groups: a face is counted for the group opened last.
    std::vector<int> groupTriangles;
    // Empty for a well-formed file, otherwise the last problem met, as reading goes on after one.
    std::string problem;
};

Obj ReadObj(const std::string& _text) {
    Obj obj;
    std::istringstream lines(_text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "v" || key == "vn") {
            Vec3 p{};
            in >> p.x >> p.y >> p.z;
            (key == "v" ? obj.positions : obj.normals).push_back(p);
        } else if (key == "vt") {
            Platform::Vec2 uv{};
            in >> uv.x >> uv.y;
            obj.uvs.push_back(uv);
        } else if (key == "g") {
            std::string name;
            in >> name;
            obj.groups.push_back(name);
            obj.groupTriangles.push_back(0);
        } else if (key == "f") {
            std::string corner;
            int corners = 0;
            while (in >> corner) {
                long v = 0, t = 0, n = 0;
                if (std::sscanf(corner.c_str(), "%ld/%ld/%ld", &v, &t, &n) != 3)
                    obj.problem = "a corner without v/vt/vn";
                // Checked against what has been read so far, so a face may only use vertices that
                // stand above it in the file.
                if (v < 1 || t < 1 || n < 1 || static_cast<std::size_t>(v) > obj.positions.size() ||
                    static_cast<std::size_t>(t) > obj.uvs.size() || static_cast<std::size_t>(n) > obj.normals.size())
                    obj.problem = "a face index out of range: " + corner;
                // Stored even when it is out of range. Tests therefore assert that problem is
                // empty before they index positions with it.
                obj.triangles.push_back(static_cast<int32_t>(v - 1));
                ++corners;
            }
            if (corners != 3) obj.problem = "a face that is no triangle";
            if (obj.groups.empty())
                obj.problem = "a face outside every group";
            else
                ++obj.groupTriangles.back();
        }
    }
    return obj;
}

} // namespace

TEST(CarMesh, TheBodyMeshIsClosedWithUnitNormalsAndTheSlotsTheCarNeeds) {
    const Obj obj = ReadObj(Zizi().bodyMesh.Obj());
    ASSERT_EQ(obj.problem, "");
    EXPECT_EQ(obj.groups, (std::vector<std::string>{"Paint", "Trim", "Glass", "HeadLamps", "TailLamps"}));
    for (const int count : obj.groupTriangles) EXPECT_GT(count, 0);
    EXPECT_EQ(SurfaceProblem(obj.positions, obj.triangles), "");
    for (const Vec3& n : obj.normals) EXPECT_NEAR(Length(n), 1.0f, 1e-5f);
    EXPECT_LT(obj.triangles.size() / 3, 1000u); // low-polygon
}

TEST(CarMesh, TheWheelMeshIsClosedWithUnitNormals) {
    const Obj obj = ReadObj(Zizi().wheelMesh.Obj());
    ASSERT_EQ(obj.problem, "");
    EXPECT_EQ(obj.groups, (std::vector<std::string>{"Tyre", "Rim"}));
    EXPECT_EQ(SurfaceProblem(obj.positions, obj.triangles), "");
    for (const Vec3& n : obj.normals) EXPECT_NEAR(Length(n), 1.0f, 1e-5f);
}

TEST(CarMesh, EachNormalFacesTheWayItsTriangleWinds) {
    for (const CarMesh* mesh : {&Zizi().bodyMesh, &Zizi().wheelMesh}) {
        for (const CarMesh::SubMesh& sub : mesh->subMeshes)
            for (std::size_t t = 0; t + 2 < sub.triangles.size(); t += 3) {
                // Takes the triangle's corners as a, a + 1 and a + 2, which holds only while each
                // triangle has three consecutive vertices of its own. A mesh that shares vertices
                // would need the other two indices looked up.
                const std::size_t a = static_cast<std::size_t>(sub.triangles[t]);
                const Vec3 n =
                    Cross(mesh->positions[a + 1] - mesh->positions[a], mesh->positions[a + 2] - mesh->positions[a]);
                // Only the sign matters, so the cross product is not normalised. A triangle
                // without area gives 0 and fails as well.
                EXPECT_GT(Dot(n, mesh->normals[a]), 0.0f) << mesh->name << " " << sub.name;
            }
    }
}

// The skin binds each vertex to the enveloped truss faces within reach; a
// vertex out of every face's reach would only follow one face stiffly.
TEST(CarMesh, EveryVertexLiesWithinTheSkinReachOfItsTruss) {
    const GeneratedCar& car = Zizi();
    const std::pair<const CarMesh*, const KvTruss*> pairs[] = {{&car.bodyMesh, car.body.get()},
                                                               {&car.wheelMesh, car.wheel.get()}};
    for (const auto& [mesh, truss] : pairs) {
        // The largest, over all vertices, of the distance to the nearest face.
        float worst = 0.0f;
        for (const Vec3& p : mesh->positions) {
            float best = 1e9f;
            for (int32_t f = 0; f < truss->faceCount(); ++f) {
                // Distances are measured in units of the face's own envelope: 0.03 m from a face
                // with an envelope of 0.05 m gives 0.6, and 1 is the edge of its reach. The limit
                // of 0.9 below keeps a tenth in hand.
                const float envelope = truss->faceEnvelope[static_cast<std::size_t>(f)];
                const auto corner = [&](int _k) {
                    return truss->nodePosition[static_cast<std::size_t>(truss->faceNodes[3 * f + _k])];
                };
                best = std::min(best, TriangleDistance(p, corner(0), corner(1), corner(2)) / envelope);
            }
            worst = std::max(worst, best);
        }
        EXPECT_LT(worst, 0.9f) << mesh->name;
    }
}
