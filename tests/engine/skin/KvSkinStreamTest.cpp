/*
 * Checks the path that carries a skin's blended vertices into a render mesh. Attach tests whether
 * a mesh suits the skin and copies its vertex stream into the skin instance, the bone update,
 * chunked blend and merge then fill the instance's arrays, and Upload puts the result and its box
 * back into the mesh. The mesh is a fake held in memory that records what reaches it. World,
 * object and skin are addressed by the ids the API hands out, so this world is separate from the
 * one the base fixture creates.
 */
#include <cstring>

#include "SkinFixture.h"
#include "engine/api/KvApi.h"
#include "engine/api/KvSkinStream.h"

using namespace LattixTest;

namespace {

// A render mesh of interleaved vertex records: position, normal, tangent as
// 32-bit floats and a 4-byte colour, all in one stream unless a test moves them.
class TestMesh : public IKvSkinMesh {
public:
    // Filled by brace lists in field order, so {true, true, 3, 0, 12} is a present float attribute
    // of three components in stream 0 at byte 12. Left at its defaults, a slot means the mesh
    // lacks the attribute.
    struct Slot {
        bool present = false;
        bool float32 = true;
        int32_t dimension = 0, stream = 0, offset = 0;
    };

    bool readable = true;
    int32_t vertexCount = 0;
    // Indexed by the interface's attribute values, which therefore have to stay below three.
    Slot slots[3];
    // 12 bytes of position, 12 of normal, 16 of tangent and 4 of colour. Without tangents the
    // stride stays the same and bytes 24 to 39 are just unused.
    int32_t stride = 44;
    std::vector<uint8_t> data;
    // What writes and bounds reached the mesh.
    int32_t writes = 0, writtenStream = -1;
    uint32_t writtenFlags = 0;
    // Extents of a real box are not negative, so -1 still standing here shows that SetBounds was
    // not called.
    Vec3 center{-1, -1, -1}, extents{-1, -1, -1};

    // Writes just positions and colours. Normals and tangents start as zero bytes, so non-zero
    // values found there later must have come from an upload. The first colour byte is the vertex
    // index, which would expose records written to the wrong vertex.
    explicit TestMesh(const std::vector<Vec3>& _positions, bool _tangents = true) {
        vertexCount = int32_t(_positions.size());
        slots[Position] = {true, true, 3, 0, 0};
        slots[Normal] = {true, true, 3, 0, 12};
        if (_tangents) slots[Tangent] = {true, true, 4, 0, 24};
        data.assign(size_t(vertexCount * stride), 0);
        for (int32_t i = 0; i < vertexCount; ++i) {
            std::memcpy(&data[size_t(i * stride)], &_positions[size_t(i)], 12);
            const uint8_t colour[4] = {uint8_t(i), 0xAB, 0xCD, 0xEF};
            std::memcpy(&data[size_t(i * stride + 40)], colour, 4);
        }
    }

    Vec3 PositionOf(int32_t _i) const {
        Vec3 p;
        std::memcpy(&p, &data[size_t(_i * stride + slots[Position].offset)], 12);
        return p;
    }

    bool IsReadable() const override { return readable; }
    int32_t VertexCount() const override { return vertexCount; }
    bool HasAttribute(Attribute _a) const override { return slots[_a].present; }
    bool IsFloat32(Attribute _a) const override { return slots[_a].float32; }
    // An absent attribute answers 0 here and -1 for stream and offset, whatever its slot still
    // holds, so a test can drop one by clearing `present` alone.
    int32_t Dimension(Attribute _a) const override { return slots[_a].present ? slots[_a].dimension : 0; }
    int32_t Stream(Attribute _a) const override { return slots[_a].present ? slots[_a].stream : -1; }
    int32_t Offset(Attribute _a) const override { return slots[_a].present ? slots[_a].offset : -1; }
    int32_t Stride(int32_t _stream) const override { return _stream == 0 ? stride : 16; }
    // The view points into `data` and goes stale once that vector is resized or reassigned.
    // Streams other than 0 have a stride but no bytes.
    std::span<const uint8_t> StreamData(int32_t _stream) const override {
        if (_stream != 0) return {};
        return std::span<const uint8_t>(data.data(), data.size());
    }
    // Replaces the whole buffer, so its size afterwards is exactly what the caller passed. The
    // bytes must not be a view of `data` itself, since a vector cannot be assigned from its own
    // range.
    void WriteStream(int32_t _stream, std::span<const uint8_t> _bytes, uint32_t _flags) override {
        ++writes;
        writtenStream = _stream;
        writtenFlags = _flags;
        data.assign(_bytes.begin(), _bytes.end());
    }
    void SetBounds(const Vec3& _center, const Vec3& _extents) override {
        center = _center;
        extents = _extents;
    }
};

const std::vector<Vec3> Points = {{0, 0, 0}, {2, 0, 0}, {0.5f, 1, 0}, {0.8f, 0.3f, 0.4f}};

class SkinStream : public SkinTest {
protected:
    int32_t worldID = -1, objectID = -1;
    KvTruss* truss = nullptr;
    KvSkinInstance* skin = nullptr;

    void SetUp() override {
        SkinTest::SetUp();
        ASSERT_EQ(KvCreateWorld(worldID), 0);
        truss = Truss(TriangleNodes, {{0, 1, 2, 10.0f}});
        std::vector<Vec4> tangents(Points.size(), Vec4{1, 0, 0, 1});
        KvSkin* record = Skin(truss, Mesh(Points, tangents));
        int32_t instance = -1;
        EXPECT_EQ(0, KvWorldCreateObject(worldID, At(0, 0, 0), objectID));
        EXPECT_EQ(0, KvWorldObjectAttachTruss(worldID, objectID, int32_t(truss->ID), instance));
        EXPECT_EQ(0, KvWorldObjectAttachSkin(worldID, objectID, int32_t(record->ID), instance));
        skin = KvSkinStream::Skin(worldID, objectID);
        ASSERT_NE(skin, nullptr);
    }
    // The API world goes first because its instances were made from the truss and skin records
    // that the base class destroys.
    void TearDown() override {
        EXPECT_EQ(KvDestroyWorld(worldID), 0);
        SkinTest::TearDown();
    }

    KvTrussInstance* FindTruss() {
        KvWorld* w = KvGlobals::Get()->worlds.Get(uint32_t(worldID)).P;
        return w->trusses.Get(w->objects.Get(uint32_t(objectID)).trussID).instance;
    }

    // The per-frame path: bones, chunked blend, box merge.
    void Interpolate() {
        // UpdateBones returns the number of vertices to blend, which AppendChunks cuts into
        // ranges; four vertices fit in one. A fraction of 1 takes the nodes' current positions,
        // not the previous ones. The merge must come last, as it joins the chunk boxes and sets
        // `blended`.
        KvArray<KvSkinChunk> chunks{};
        KvSkinInstance::AppendChunks(chunks, skin, skin->UpdateBones(1.0f));
        for (int32_t c = 0; c < chunks.Length; ++c) KvSkinInstance::BlendChunk(chunks[c]);
        KvSkinInstance::MergeChunks(chunks);
        chunks.Dispose();
    }
};

TEST_F(SkinStream, SkinLooksUpWorldObjectAndSkin) {
    EXPECT_EQ(KvSkinStream::Skin(-1, objectID), nullptr);
    EXPECT_EQ(KvSkinStream::Skin(worldID, -1), nullptr);
    int32_t bare = -1;
    EXPECT_EQ(0, KvWorldCreateObject(worldID, At(0, 0, 0), bare));
    EXPECT_EQ(KvSkinStream::Skin(worldID, bare), nullptr);
}

TEST_F(SkinStream, AttachRefusesMeshesThatDoNotSuit) {
    struct Case {
        const char* name;
        std::function<void(TestMesh&)> spoil;
    };
    // Each entry breaks one property of a mesh that is otherwise accepted. For the last three, the
    // stream shrinks from 176 to 172 bytes, a normal at 36 would end at byte 48 of a 44-byte
    // record, and a tangent at 30 would end at 46.
    const std::vector<Case> cases = {
        {"not readable", [](TestMesh& _m) { _m.readable = false; }},
        {"no vertices", [](TestMesh& _m) { _m.vertexCount = 0; }},
        {"other vertex count", [](TestMesh& _m) { _m.vertexCount = 3; }},
        {"no position", [](TestMesh& _m) { _m.slots[IKvSkinMesh::Position].present = false; }},
        {"position not float", [](TestMesh& _m) { _m.slots[IKvSkinMesh::Position].float32 = false; }},
        {"position of two", [](TestMesh& _m) { _m.slots[IKvSkinMesh::Position].dimension = 2; }},
        {"no normal", [](TestMesh& _m) { _m.slots[IKvSkinMesh::Normal].present = false; }},
        {"normal of four", [](TestMesh& _m) { _m.slots[IKvSkinMesh::Normal].dimension = 4; }},
        {"normal in another stream", [](TestMesh& _m) { _m.slots[IKvSkinMesh::Normal].stream = 1; }},
        {"tangent of three", [](TestMesh& _m) { _m.slots[IKvSkinMesh::Tangent].dimension = 3; }},
        {"tangent not float", [](TestMesh& _m) { _m.slots[IKvSkinMesh::Tangent].float32 = false; }},
        {"tangent in another stream", [](TestMesh& _m) { _m.slots[IKvSkinMesh::Tangent].stream = 1; }},
        {"stream shorter than its records", [](TestMesh& _m) { _m.data.resize(_m.data.size() - 4); }},
        {"normal past the record", [](TestMesh& _m) { _m.slots[IKvSkinMesh::Normal].offset = 36; }},
        {"tangent past the record", [](TestMesh& _m) { _m.slots[IKvSkinMesh::Tangent].offset = 30; }},
    };
    for (const Case& c : cases) {
        // A new mesh for each case keeps the faults from adding up.
        TestMesh mesh(Points);
        c.spoil(mesh);
        EXPECT_FALSE(KvSkinStream::Attach(worldID, objectID, &mesh)) << c.name;
        EXPECT_EQ(skin->stream, nullptr) << c.name;
    }
    // This mesh is intact, so the refusal for the bare object can only come from its missing skin.
    TestMesh mesh(Points);
    EXPECT_FALSE(KvSkinStream::Attach(worldID, objectID, nullptr));
    int32_t bare = -1;
    EXPECT_EQ(0, KvWorldCreateObject(worldID, At(0, 0, 0), bare));
    EXPECT_FALSE(KvSkinStream::Attach(worldID, bare, &mesh)) << "no skin";
}

TEST_F(SkinStream, AttachCopiesThePositionStream) {
    TestMesh mesh(Points);
    ASSERT_TRUE(KvSkinStream::Attach(worldID, objectID, &mesh));
    EXPECT_EQ(skin->streamBytes, 4 * 44);
    EXPECT_EQ(skin->streamIndex, 0);
    EXPECT_EQ(skin->streamStride, 44);
    EXPECT_EQ(skin->streamPosition, 0);
    EXPECT_EQ(skin->streamNormal, 12);
    EXPECT_EQ(skin->streamTangent, 24);
    // The copy covers whole records, colour included, because Upload later hands back complete
    // records and not single attributes.
    EXPECT_EQ(std::memcmp(skin->stream, mesh.data.data(), mesh.data.size()), 0);
    // A later attach replaces the copy; a mesh without tangents has none in the stream.
    TestMesh plain(Points, false);
    ASSERT_TRUE(KvSkinStream::Attach(worldID, objectID, &plain));
    EXPECT_EQ(skin->streamTangent, -1);
}

TEST_F(SkinStream, UploadWritesTheBlendIntoTheMesh) {
    TestMesh mesh(Points);
    EXPECT_FALSE(KvSkinStream::Upload(worldID, objectID, &mesh)) << "no stream yet";
    ASSERT_TRUE(KvSkinStream::Attach(worldID, objectID, &mesh));
    EXPECT_FALSE(KvSkinStream::Upload(worldID, objectID, nullptr));
    // Having nothing blended yet counts as success, unlike a missing stream or mesh, but must
    // leave the mesh unwritten.
    EXPECT_TRUE(KvSkinStream::Upload(worldID, objectID, &mesh)) << "before the first blend";
    EXPECT_EQ(mesh.writes, 0);

    // Turn the face a quarter about z and blend.
    KvTrussInstance& t = *FindTruss();
    // A quarter turn takes (x, y) to (-y, x): b goes from (2, 0) to (0, 2) and c from (0.5, 1) to
    // (-1, 0.5).
    const std::vector<Vec3> turned = {{0, 0, 0}, {0, 2, 0}, {-1, 0.5f, 0}};
    for (int i = 0; i < 3; ++i) t.position[i] = Vec4{turned[size_t(i)].x, turned[size_t(i)].y, 0, 0};
    Interpolate();
    ASSERT_TRUE(KvSkinStream::Upload(worldID, objectID, &mesh));
    EXPECT_EQ(mesh.writes, 1);
    EXPECT_EQ(mesh.writtenStream, 0);
    EXPECT_EQ(mesh.writtenFlags, 11u);
    ASSERT_EQ(mesh.data.size(), size_t(4 * 44));
    for (int32_t i = 0; i < 4; ++i) {
        // Compared exactly, since the upload copies the blended floats without further arithmetic.
        EXPECT_EQ(mesh.PositionOf(i), Xyz(skin->positions[i]));
        Vec3 n;
        Vec4 tangent;
        std::memcpy(&n, &mesh.data[size_t(i * 44 + 12)], 12);
        std::memcpy(&tangent, &mesh.data[size_t(i * 44 + 24)], 16);
        EXPECT_EQ(n, Xyz(skin->normals[i]));
        EXPECT_EQ(tangent, skin->tangents[i]);
        EXPECT_EQ(mesh.data[size_t(i * 44 + 40)], uint8_t(i)) << "the colour bytes stay";
        EXPECT_EQ(mesh.data[size_t(i * 44 + 43)], 0xEF);
    }
    // The bones carry a small relative error, so b is only near its node. It lies about 1.21 from
    // the face's centre, and 2/256 of that is roughly 0.0095, inside the tolerance.
    ExpectNear(mesh.PositionOf(1), {0, 2, 0}, 0.02f, "b turned");
    const Vec3 mn = skin->boundsMin, mx = skin->boundsMax;
    // Written in this form for an exact match; (mn + mx) * 0.5 could round differently.
    EXPECT_EQ(mesh.center, mn + (mx - mn) * 0.5f);
    EXPECT_EQ(mesh.extents, (mx - mn) * 0.5f);
    // At rest the box starts at x = 0 and ends at y = 1, so these limits hold only for the turned
    // face.
    EXPECT_LT(mn.x, -0.9f);
    EXPECT_GT(mx.y, 1.9f);
}

// A skin without bones moves no vertex: the upload keeps the mesh's bounds
// rather than setting a box of infinities.
TEST_F(SkinStream, UploadOfAnUnmovedBlendKeepsTheBounds) {
    // A zero envelope gives the face no bone.
    KvTruss* plain = Truss(TriangleNodes, {{0, 1, 2, 0.0f}});
    KvSkin* record = Skin(plain, Mesh(Points));
    int32_t other = -1, instance = -1;
    EXPECT_EQ(0, KvWorldCreateObject(worldID, At(0, 0, 0), other));
    EXPECT_EQ(0, KvWorldObjectAttachTruss(worldID, other, int32_t(plain->ID), instance));
    EXPECT_EQ(0, KvWorldObjectAttachSkin(worldID, other, int32_t(record->ID), instance));
    TestMesh mesh(Points, false);
    ASSERT_TRUE(KvSkinStream::Attach(worldID, other, &mesh));
    // Interpolate works on this member, so it has to point at the new object's skin.
    skin = KvSkinStream::Skin(worldID, other);
    Interpolate();
    // The merge marks the skin as blended even though no vertex moved. Upload therefore gets past
    // its early exit and has to cope with a box whose minimum is above its maximum.
    ASSERT_EQ(skin->blended, 1);
    const std::vector<uint8_t> before = mesh.data;
    ASSERT_TRUE(KvSkinStream::Upload(worldID, other, &mesh));
    // The instance's unmoved positions are still zero while the mesh holds real points, so equal
    // bytes show that those zeros were not uploaded.
    EXPECT_EQ(mesh.data, before);
    EXPECT_EQ(mesh.center, (Vec3{-1, -1, -1}));
}

} // namespace
