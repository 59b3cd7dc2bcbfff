/*
 * Feeds OBJ text to the mesh reader and checks the mesh or the error that comes back. Valid text
 * yields vertices in file order and one submesh of triangles; refused text yields no mesh and an
 * exact message. The limits are tested with generated text one past each.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/files/Files.h"
#include "runtime/design/KvObjMesh.h"

namespace {

std::string CubeObj() { return Platform::Files::ReadText(BENTFOLD_FIXTURES_DIR "/design/cube.obj").value_or(""); }

} // namespace

TEST(KvObjMesh, ReadsPositionsInFileOrderAndFansPolygonsIntoTriangles) {
    std::string error;
    auto mesh = KvObjMesh::Read(CubeObj(), error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(mesh->vertexCount(), 8);
    EXPECT_EQ(mesh->GetVertices()[6], (Platform::Vec3{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(mesh->subMeshCount(), 1);
    // Six quads of two triangles each give 6 * 2 * 3 = 36 indices. Entries 6 to 11 are the second
    // quad, whose corners are vertices 4 to 7.
    const std::vector<uint32_t> triangles = mesh->GetIndices(0);
    ASSERT_EQ(triangles.size(), 36u);
    // Each quad becomes two triangles on its own four corners.
    for (uint32_t index : {triangles[6], triangles[7], triangles[8], triangles[9], triangles[10], triangles[11]})
        EXPECT_GE(index, 4u);
}

TEST(KvObjMesh, RelativeIndicesCountBackFromTheLastVertex) {
    std::string error;
    auto mesh = KvObjMesh::Read("v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n", error);
    ASSERT_TRUE(mesh) << error;
    // With three vertices read, -3 is index 0 and -1 is index 2.
    EXPECT_EQ(mesh->GetIndices(0), (std::vector<uint32_t>{0, 1, 2}));
}

TEST(KvObjMesh, BadTextIsRefusedWithOneSentence) {
    const struct {
        const char* name;
        std::string text;
        std::string error;
    } cases[] = {
        {"corner past the vertices", "v 0 0 0\nv 1 0 0\nf 1 2 3\n", "a face uses a vertex that does not exist"},
        {"too long", std::string(KvObjMesh::MaxBytes + 1, ' '),
         "it has 16777217 bytes, more than the 16777216 allowed"},
        {"too many vertices",
         [] {
             std::string text;
             // The <= adds one line more than the limit, giving 16385 vertices.
             for (std::size_t i = 0; i <= KvObjMesh::MaxVertices; ++i) text += "v 0 0 0\n";
             return text;
         }(),
         "it has 16385 vertices, more than the 16384 allowed"},
        {"too many triangles",
         [] {
             std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
             // Each face is already a triangle, so this makes one more than allowed from just
             // three vertices.
             for (std::size_t i = 0; i <= KvObjMesh::MaxTriangles; ++i) text += "f 1 2 3\n";
             return text;
         }(),
         "it has more than the 32768 triangles allowed"},
        {"huge coordinate", "v 1e300 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "vertex 1 is not a finite position"},
    };
    // The coordinate 1e300 is a valid double but too large for a float, so it counts as not
    // finite. The message numbers vertices from 1, as OBJ does.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(KvObjMesh::Read(c.text, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(KvObjMesh, TextWithoutFacesIsAMeshWithoutTriangles) {
    std::string error;
    auto mesh = KvObjMesh::Read("# nothing but a comment\nv 1 2 3\nl 1 1\n", error);
    ASSERT_TRUE(mesh) << error;
    // The line element is skipped without an error, and a vertex that no face uses is kept.
    EXPECT_EQ(mesh->vertexCount(), 1);
    EXPECT_TRUE(mesh->GetIndices(0).empty());
}
