/*
 * Exercises Mesh through its public calls: laying out attributes in vertex streams, converting
 * between formats, raw and typed writes, index ranges per sub-mesh, copying and bounds. Typed
 * setters such as SetVertices and raw writes through SetVertexBufferData end in the same streams,
 * so tests often write one way and read back the other. Refused calls must return false and leave
 * the mesh as it was, and where a LogCapture counts errors, each refusal logs one. Version
 * counters show which part of a mesh has changed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/base/Bounds.h"
#include "platform/base/Log.h"
#include "platform/base/Mesh.h"

#include "../ExpectMaths.h"

using namespace Platform;
using PlatformTest::ExpectNear;

namespace {

// The skinned-body layout: position, normal and tangent in stream 0, colour and
// texture coordinates in stream 1.
const VertexAttributeDescriptor SkinLayout[] = {
    {VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
    {VertexAttribute::Normal, VertexAttributeFormat::Float32, 3, 0},
    {VertexAttribute::Tangent, VertexAttributeFormat::Float32, 4, 0},
    {VertexAttribute::Color, VertexAttributeFormat::UNorm8, 4, 1},
    {VertexAttribute::TexCoord0, VertexAttributeFormat::Float16, 2, 1},
};

// SetVertexBufferData takes raw bytes, so this copies the floats' memory unchanged, four bytes
// each: 20 floats give 80 bytes.
std::vector<uint8_t> Bytes(const std::vector<float>& _floats) {
    std::vector<uint8_t> bytes(_floats.size() * 4);
    std::memcpy(bytes.data(), _floats.data(), bytes.size());
    return bytes;
}

} // namespace

TEST(MeshLayout, PlacesAttributesInOrderWithinEachStream) {
    Mesh mesh("body");
    ASSERT_TRUE(mesh.SetVertexBufferParams(4, SkinLayout));
    EXPECT_EQ(mesh.vertexCount(), 4);
    EXPECT_EQ(mesh.vertexBufferCount(), 2);
    // Stream 0 holds 12 bytes of position, 12 of normal and 16 of tangent. Stream 1 holds four
    // colour bytes and two 2-byte halves, and the unused stream 2 reports 0.
    EXPECT_EQ(mesh.GetVertexBufferStride(0), 40);
    EXPECT_EQ(mesh.GetVertexBufferStride(1), 8);
    EXPECT_EQ(mesh.GetVertexBufferStride(2), 0);
    EXPECT_EQ(mesh.GetVertexAttributeOffset(VertexAttribute::Position), 0);
    EXPECT_EQ(mesh.GetVertexAttributeOffset(VertexAttribute::Normal), 12);
    EXPECT_EQ(mesh.GetVertexAttributeOffset(VertexAttribute::Tangent), 24);
    // Offsets count from the start of the attribute's own stream, so they begin again at 0 in
    // stream 1.
    EXPECT_EQ(mesh.GetVertexAttributeOffset(VertexAttribute::Color), 0);
    EXPECT_EQ(mesh.GetVertexAttributeOffset(VertexAttribute::TexCoord0), 4);
    EXPECT_EQ(mesh.GetVertexAttributeStream(VertexAttribute::TexCoord0), 1);
    EXPECT_EQ(mesh.GetVertexAttributeFormat(VertexAttribute::Color), VertexAttributeFormat::UNorm8);
    EXPECT_EQ(mesh.GetVertexAttributeDimension(VertexAttribute::Tangent), 4);
    // Sizes are vertices times stride: 4 * 40 and 4 * 8.
    EXPECT_EQ(mesh.GetVertexData(0).size(), 160u);
    EXPECT_EQ(mesh.GetVertexData(1).size(), 32u);
    // What is absent says so, the way the skin stream checks for it.
    EXPECT_FALSE(mesh.HasVertexAttribute(VertexAttribute::TexCoord1));
    // Stream and offset use -1 for an absent attribute because 0 is a valid value for both; a
    // dimension of 0 cannot be mistaken for a real one.
    EXPECT_EQ(mesh.GetVertexAttributeStream(VertexAttribute::TexCoord1), -1);
    EXPECT_EQ(mesh.GetVertexAttributeOffset(VertexAttribute::TexCoord1), -1);
    EXPECT_EQ(mesh.GetVertexAttributeDimension(VertexAttribute::TexCoord1), 0);
    EXPECT_EQ(mesh.GetVertexAttributes().size(), 5u);
}

// A layout that must be refused, with the text that names its test.
struct BadLayout {
    const char* what;
    std::vector<VertexAttributeDescriptor> layout;
};

class MeshLayoutRefuses : public testing::TestWithParam<BadLayout> {};

// The mesh first gets a valid position stream, so a layout applied halfway before the refusal
// would show as changed vertices or a stride other than 12.
TEST_P(MeshLayoutRefuses, AndKeepsTheOldLayout) {
    Mesh mesh;
    std::vector<Vec3> positions{{1, 2, 3}, {4, 5, 6}};
    mesh.SetVertices(positions);
    LogCapture log;
    EXPECT_FALSE(mesh.SetVertexBufferParams(2, GetParam().layout));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(mesh.GetVertices(), positions);
    EXPECT_EQ(mesh.GetVertexBufferStride(0), 12);
}

// Each case breaks one rule: a dimension must be 1 to 4, the stream must exist, an attribute's
// size must be a multiple of four bytes (three UNorm8 make 3), and an attribute may appear once,
// even across streams.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshLayoutRefuses,
    testing::Values(BadLayout{"dimension 5", {{VertexAttribute::Position, VertexAttributeFormat::Float32, 5, 0}}},
                    BadLayout{"dimension 0", {{VertexAttribute::Position, VertexAttributeFormat::Float32, 0, 0}}},
                    BadLayout{"stream 4", {{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 4}}},
                    BadLayout{"three bytes", {{VertexAttribute::Color, VertexAttributeFormat::UNorm8, 3, 0}}},
                    BadLayout{"twice",
                              {{VertexAttribute::Normal, VertexAttributeFormat::Float32, 3, 0},
                               {VertexAttribute::Normal, VertexAttributeFormat::Float32, 3, 1}}}),
    [](const testing::TestParamInfo<BadLayout>& _info) {
        // Test names allow no spaces, so "stream 4" becomes stream_4.
        std::string name = _info.param.what;
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(MeshLayout, NewLayoutKeepsValuesConvertingFormats) {
    Mesh mesh;
    std::vector<Vec3> positions{{0.5f, -1.25f, 3.0f}, {1e-3f, 2.0f, -0.75f}};
    std::vector<Color> colors{{1.0f, 0.5f, 0.0f, 1.0f}, {0.25f, 0.75f, 1.0f, 0.0f}};
    mesh.SetVertices(positions);
    mesh.SetColors(colors);
    // Position shrinks from three floats to four halves, since three halves would take 6 bytes and
    // break the four-byte rule. Colour moves to stream 1 and the normal is new.
    const VertexAttributeDescriptor packed[] = {
        {VertexAttribute::Position, VertexAttributeFormat::Float16, 4, 0},
        {VertexAttribute::Color, VertexAttributeFormat::UNorm8, 4, 1},
        {VertexAttribute::Normal, VertexAttributeFormat::SNorm16, 2, 1},
    };
    ASSERT_TRUE(mesh.SetVertexBufferParams(3, packed));
    std::vector<Vec3> kept = mesh.GetVertices();
    ASSERT_EQ(kept.size(), 3u);
    // Half floats keep about three decimal digits, hence the wide tolerance.
    for (int i = 0; i < 2; ++i) ExpectNear(kept[i], positions[i], 1e-3f);
    // The mesh grows from two vertices to three here, and the added one has no old value to
    // convert, so it reads as zero.
    ExpectNear(kept[2], {0.0f, 0.0f, 0.0f});
    std::vector<Color> keptColors = mesh.GetColors();
    // Stored as a byte, 0.5 * 255 = 127.5 rounds to 128, and 0.25 * 255 = 63.75 rounds to 64.
    EXPECT_NEAR(keptColors[0].g, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(keptColors[1].r, 64.0f / 255.0f, 1e-6f);
    EXPECT_EQ(keptColors[1].a, 0.0f);
    // A new attribute starts at zero.
    EXPECT_EQ(mesh.GetNormals()[1], (Vec3{0.0f, 0.0f, 0.0f}));
}

TEST(MeshFormats, RoundTripThroughEachEncoding) {
    // The value written and the value expected back once it has passed through the format.
    struct Case {
        VertexAttributeFormat format;
        float in, out;
    };
    // Normalised formats scale, round to nearest and divide back: 0.5 * 127 = 63.5 becomes 64, and
    // -0.5 * 32767 = -16383.5 becomes -16384, so these halves round away from zero. Values above
    // the range of a normalised format are clamped, whereas a Float16 overflows to infinity.
    const Case cases[] = {
        {VertexAttributeFormat::Float32, 0.1f, 0.1f},
        {VertexAttributeFormat::Float16, 0.1f, 0.0999755859375f}, // the nearest half
        {VertexAttributeFormat::Float16, 65504.0f, 65504.0f},     // largest half
        {VertexAttributeFormat::Float16, 1e6f, std::numeric_limits<float>::infinity()},
        {VertexAttributeFormat::Float16, 5.9604645e-8f, 5.9604645e-8f}, // smallest subnormal
        {VertexAttributeFormat::UNorm8, 2.0f, 1.0f},                    // clamped
        {VertexAttributeFormat::UNorm8, 0.5f, 128.0f / 255.0f},
        {VertexAttributeFormat::SNorm8, -1.0f, -1.0f},
        {VertexAttributeFormat::SNorm8, 0.5f, 64.0f / 127.0f},
        {VertexAttributeFormat::UNorm16, 0.25f, 16384.0f / 65535.0f},
        {VertexAttributeFormat::SNorm16, -0.5f, -16384.0f / 32767.0f},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        // Picks the dimension that makes the attribute exactly four bytes, which a layout
        // requires: four 1-byte, two 2-byte or one 4-byte component.
        int dimension = VertexFormatSize(c.format) == 1 ? 4 : VertexFormatSize(c.format) == 2 ? 2 : 1;
        const VertexAttributeDescriptor layout[] = {{VertexAttribute::TexCoord0, c.format, dimension, 0}};
        ASSERT_TRUE(mesh.SetVertexBufferParams(1, layout));
        mesh.WriteAttribute(VertexAttribute::TexCoord0, 0, {c.in, 0.0f, 0.0f, 0.0f});
        EXPECT_FLOAT_EQ(mesh.ReadAttribute(VertexAttribute::TexCoord0, 0).x, c.out)
            << "format " << static_cast<int>(c.format) << " value " << c.in;
    }
}

TEST(MeshStreams, RawWriteReplacesVerticesAndBoundsFollowUnlessAsked) {
    Mesh mesh;
    ASSERT_TRUE(mesh.SetVertexBufferParams(2, SkinLayout));
    // Two vertices of ten floats each, matching the 40-byte stride of stream 0, so vertex 1 starts
    // at index 10.
    std::vector<float> record(10 * 2, 0.0f);
    record[0] = -1.0f; // vertex 0 position x
    record[10] = 3.0f; // vertex 1 position x
    record[11] = 2.0f; // vertex 1 position y
    uint64_t before = mesh.streamVersion(0);
    uint64_t other = mesh.streamVersion(1);
    ASSERT_TRUE(mesh.SetVertexBufferData(Bytes(record), 0, 2, 0));
    EXPECT_GT(mesh.streamVersion(0), before);
    // Versions are kept per stream, so a write to stream 0 must not mark stream 1 as changed.
    EXPECT_EQ(mesh.streamVersion(1), other);
    // The raw write recomputes the box from the positions (-1, 0, 0) and (3, 2, 0).
    ExpectNear(mesh.bounds().min(), {-1.0f, 0.0f, 0.0f});
    ExpectNear(mesh.bounds().max(), {3.0f, 2.0f, 0.0f});

    // The skin upload sets the box itself: flags 11 leave it alone.
    Bounds set{{10.0f, 10.0f, 10.0f}, {1.0f, 1.0f, 1.0f}};
    mesh.setBounds(set);
    // This puts vertex 1 far outside the box just set, which spans 9 to 11 on each axis, so a
    // recalculation would be noticed.
    record[10] = 30.0f;
    auto flags = MeshUpdateFlags::DontValidateIndices | MeshUpdateFlags::DontResetBoneBounds |
                 MeshUpdateFlags::DontRecalculateBounds;
    // The numeric value matters to callers that pass the flags as a plain number, so the enum's
    // bits must not be renumbered.
    EXPECT_EQ(static_cast<uint32_t>(flags), 11u);
    ASSERT_TRUE(mesh.SetVertexBufferData(Bytes(record), 0, 2, 0, flags));
    EXPECT_EQ(mesh.bounds(), set);
    // The vertex data is still written; the flag holds back just the bounds.
    EXPECT_EQ(mesh.GetVertices()[1].x, 30.0f);
}

TEST(MeshStreams, PartialWriteLandsAtItsVertex) {
    Mesh mesh;
    std::vector<Vec3> positions{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    mesh.SetVertices(positions);
    // The fourth float is surplus: one vertex of this mesh takes 12 of the 16 bytes, and extra
    // input is accepted and ignored.
    std::vector<float> one{7.0f, 8.0f, 9.0f, 99.0f};
    // The arguments after the data are the first vertex, the vertex count and the stream.
    ASSERT_TRUE(mesh.SetVertexBufferData(Bytes(one), 2, 1, 0));
    EXPECT_EQ(mesh.GetVertices()[2], (Vec3{7, 8, 9}));
    EXPECT_EQ(mesh.GetVertices()[1], (Vec3{1, 1, 1}));
}

TEST(MeshStreams, RefusesWritesOutsideTheMesh) {
    Mesh mesh;
    mesh.SetVertices(std::vector<Vec3>(3, Vec3{1, 1, 1}));
    // Enough for three 12-byte vertices, so the calls that pass this buffer fail on their range or
    // stream and not for want of data.
    std::vector<uint8_t> bytes(36, 0);
    LogCapture log;
    EXPECT_FALSE(mesh.SetVertexBufferData(bytes, 1, 3, 0));                       // past the end
    EXPECT_FALSE(mesh.SetVertexBufferData(bytes, -1, 1, 0));                      // before the start
    EXPECT_FALSE(mesh.SetVertexBufferData(std::vector<uint8_t>(11, 0), 0, 1, 0)); // too few bytes
    EXPECT_FALSE(mesh.SetVertexBufferData(bytes, 0, 1, 1));                       // an unused stream
    EXPECT_FALSE(mesh.SetVertexBufferData(bytes, 0, 1, 7));                       // no such stream
    // Five refusals give five errors, and the vertex check after it shows that none wrote its
    // zeros over vertex 0.
    EXPECT_EQ(log.Count(LogLevel::Error), 5);
    EXPECT_EQ(mesh.GetVertices()[0], (Vec3{1, 1, 1}));
}

TEST(MeshArrays, SettersAddAttributesAndCheckCounts) {
    Mesh mesh;
    mesh.SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_TRUE(mesh.SetNormals(std::vector<Vec3>(3, Vec3{0, 0, -1})));
    EXPECT_TRUE(mesh.SetUVs(0, std::vector<Vec2>{{0, 0}, {1, 0}, {0, 1}}));
    // With no layout given, the setters add their attributes to stream 0: position, normal and one
    // pair of texture coordinates.
    EXPECT_EQ(mesh.GetVertexBufferStride(0), 12 + 12 + 8);
    LogCapture log;
    // Two colours cannot cover three vertices. The setter must notice before it adds the
    // attribute, which the later check for Color relies on.
    EXPECT_FALSE(mesh.SetColors(std::vector<Color>(2, Color::White())));
    EXPECT_FALSE(mesh.SetUVs(2, std::vector<Vec2>(3, Vec2{0, 0})));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_FALSE(mesh.HasVertexAttribute(VertexAttribute::Color));
    // An empty array takes the attribute out.
    EXPECT_TRUE(mesh.SetNormals({}));
    EXPECT_FALSE(mesh.HasVertexAttribute(VertexAttribute::Normal));
    // Taking the normals out repacks the stream they shared, and the texture coordinates must come
    // through with their values.
    EXPECT_EQ(mesh.GetUVs(0)[1], (Vec2{1, 0}));
}

TEST(MeshArrays, MorePositionsKeepTheOtherAttributes) {
    Mesh mesh;
    mesh.SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}});
    mesh.SetNormals(std::vector<Vec3>{{0, 1, 0}, {1, 0, 0}});
    uint64_t layout = mesh.layoutVersion();
    mesh.SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // A different vertex count resizes the streams and so counts as a layout change.
    EXPECT_GT(mesh.layoutVersion(), layout);
    std::vector<Vec3> normals = mesh.GetNormals();
    ASSERT_EQ(normals.size(), 3u);
    EXPECT_EQ(normals[1], (Vec3{1, 0, 0}));
    // The normals set earlier cover two vertices; the third starts at zero until SetNormals is
    // called again.
    EXPECT_EQ(normals[2], (Vec3{0, 0, 0}));
    // The same count again writes the stream and keeps the layout.
    layout = mesh.layoutVersion();
    mesh.SetVertices(std::vector<Vec3>{{5, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(mesh.layoutVersion(), layout);
    // The box is recomputed on this path too: the smallest x is now 1, where a stale box would
    // still begin at 0.
    ExpectNear(mesh.bounds().min(), {1.0f, 0.0f, 0.0f});
}

TEST(MeshIndices, SubMeshesKeepTheirOwnRanges) {
    Mesh mesh;
    mesh.SetVertices(std::vector<Vec3>(6, Vec3{0, 0, 0}));
    mesh.setSubMeshCount(3);
    ASSERT_TRUE(mesh.SetTriangles(std::vector<uint32_t>{0, 1, 2}, 0));
    // Sub-mesh 2 is filled before sub-mesh 1, so the next call has to insert its six indices in
    // the middle of the shared buffer and move this range from 3 to 9.
    ASSERT_TRUE(mesh.SetIndices(std::vector<uint32_t>{3, 4, 4, 5}, MeshTopology::Lines, 2));
    ASSERT_TRUE(mesh.SetTriangles(std::vector<uint32_t>{1, 2, 3, 2, 3, 4}, 1));
    EXPECT_EQ(mesh.GetSubMesh(0), (SubMeshDescriptor{0, 3, MeshTopology::Triangles}));
    EXPECT_EQ(mesh.GetSubMesh(1), (SubMeshDescriptor{3, 6, MeshTopology::Triangles}));
    EXPECT_EQ(mesh.GetSubMesh(2), (SubMeshDescriptor{9, 4, MeshTopology::Lines}));
    EXPECT_EQ(mesh.GetIndices(2), (std::vector<uint32_t>{3, 4, 4, 5}));
    // Shrinking the middle moves the ones after it.
    ASSERT_TRUE(mesh.SetTriangles(std::vector<uint32_t>{5, 4, 3}, 1));
    // The middle range now holds three indices, so the next one starts at 3 + 3 = 6 and the buffer
    // holds 3 + 3 + 4 = 10.
    EXPECT_EQ(mesh.GetSubMesh(2).indexStart, 6);
    EXPECT_EQ(mesh.indexData().size(), 10u);
    mesh.setSubMeshCount(1);
    // Dropping sub-meshes also drops their indices, leaving the first triangle.
    EXPECT_EQ(mesh.indexData().size(), 3u);
}

TEST(MeshIndices, RefusesIndicesThatDoNotFit) {
    Mesh mesh;
    // More vertices than 16 bits can number, so index 66000 names a real vertex yet exceeds the
    // 65535 a 16-bit index can hold. That keeps the two kinds of refusal apart.
    mesh.SetVertices(std::vector<Vec3>(70000, Vec3{0, 0, 0}));
    LogCapture log;
    EXPECT_FALSE(mesh.SetTriangles(std::vector<uint32_t>{0, 1, 70000})); // beyond the vertices
    EXPECT_FALSE(mesh.SetTriangles(std::vector<uint32_t>{0, 1, 66000})); // beyond 16 bits
    EXPECT_FALSE(mesh.SetTriangles(std::vector<uint32_t>{0, 1}));        // not whole triangles
    EXPECT_FALSE(mesh.SetIndices(std::vector<uint32_t>{0}, MeshTopology::Lines));
    EXPECT_FALSE(mesh.SetTriangles(std::vector<uint32_t>{0, 1, 2}, 1)); // no sub-mesh 1
    EXPECT_EQ(log.Count(LogLevel::Error), 5);
    ASSERT_TRUE(mesh.setIndexFormat(IndexFormat::UInt32));
    EXPECT_TRUE(mesh.SetTriangles(std::vector<uint32_t>{0, 1, 66000}));
    // The stored index 66000 would be cut off in 16 bits, so the change back is refused and the
    // format stays as it was.
    EXPECT_FALSE(mesh.setIndexFormat(IndexFormat::UInt16));
    EXPECT_EQ(mesh.indexFormat(), IndexFormat::UInt32);
    // Fewer positions than the triangles reach would leave them dangling.
    EXPECT_FALSE(mesh.SetVertices(std::vector<Vec3>(100, Vec3{0, 0, 0})));
    // The refused SetVertices must not have shrunk the mesh to 100 vertices, which would leave
    // index 66000 out of range.
    EXPECT_EQ(mesh.vertexCount(), 70000);
}

TEST(MeshIndices, ClearEmptiesButKeepsTheLayout) {
    Mesh mesh;
    mesh.SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh.SetColors(std::vector<Color>(3, Color::White()));
    mesh.setSubMeshCount(2);
    mesh.SetTriangles(std::vector<uint32_t>{0, 1, 2});
    mesh.Clear();
    EXPECT_EQ(mesh.vertexCount(), 0);
    // Clear goes back to one empty sub-mesh, not to none and not to the two set above.
    EXPECT_EQ(mesh.subMeshCount(), 1);
    EXPECT_TRUE(mesh.indexData().empty());
    EXPECT_TRUE(mesh.HasVertexAttribute(VertexAttribute::Color));
    EXPECT_EQ(mesh.bounds(), Bounds{});
    // Passing false gives up the layout as well, down to the position attribute.
    mesh.Clear(false);
    EXPECT_FALSE(mesh.HasVertexAttribute(VertexAttribute::Position));
}

TEST(MeshIdentity, CopyIsANewMeshWithTheSameData) {
    Mesh mesh("shared");
    mesh.SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh.SetTriangles(std::vector<uint32_t>{0, 1, 2});
    Mesh copy(mesh);
    // The id belongs to the object and not to its contents, so a copy gets its own.
    EXPECT_NE(copy.id(), mesh.id());
    EXPECT_EQ(copy.GetVertices(), mesh.GetVertices());
    EXPECT_EQ(copy.GetIndices(0), mesh.GetIndices(0));
    // Writing to the copy must leave the source alone, which proves the vertex data is not shared.
    copy.SetVertices(std::vector<Vec3>{{9, 9, 9}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(mesh.GetVertices()[0], (Vec3{0, 0, 0}));
    // Assignment keeps the identity and counts as a change of everything.
    uint64_t id = copy.id(), layout = copy.layoutVersion(), indices = copy.indexVersion();
    // The id stays, so anything that tracks this mesh by id can learn of the new contents only
    // from the versions, which must rise and not be copied from the source.
    copy = mesh;
    EXPECT_EQ(copy.id(), id);
    EXPECT_GT(copy.layoutVersion(), layout);
    EXPECT_GT(copy.indexVersion(), indices);
}

TEST(MeshBounds, SkipNaNAndFollowTheBoxThroughMatrices) {
    Mesh mesh;
    float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is skipped per component: the second vertex adds nothing to x, but its y of 5 still sets
    // the top of the box.
    mesh.SetVertices(std::vector<Vec3>{{-1, 0, 0}, {nan, 5, 0}, {1, 2, 3}});
    ExpectNear(mesh.bounds().min(), {-1, 0, 0});
    ExpectNear(mesh.bounds().max(), {1, 5, 3});
    // A quarter turn about y and a move: the box turns with the points.
    Mat4 m = Mat4::TRS({10, 0, 0}, Quat::AngleAxis(90.0f, {0, 1, 0}), {2, 2, 2});
    Bounds world = TransformBounds(m, mesh.bounds());
    Bounds expected;
    // Builds the expected box the long way, by moving the eight corners and enclosing them.
    for (int i = 0; i < 8; ++i) {
        Vec3 corner = TransformPoint(m, mesh.bounds().Corner(i));
        // Starting from the first corner with zero extents keeps the default box from affecting
        // the result.
        if (i == 0) expected = {corner, {0, 0, 0}};
        expected.Encapsulate(corner);
    }
    ExpectNear(world.center, expected.center, 1e-4f);
    ExpectNear(world.extents, expected.extents, 1e-4f);
}
