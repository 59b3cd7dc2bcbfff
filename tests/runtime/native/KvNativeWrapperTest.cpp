/*
 * Checks the common behaviour of the KvNative wrappers around the core: how they report a failed
 * call, what they return then and which input they reject. A checked wrapper turns a failure
 * status into one error line and one break request, then returns a preset or leaves the caller's
 * output as it was. Forms that return the status log nothing. Arrays that are too short throw
 * before the core is reached. The remaining tests store small trusses and meshes and read them
 * back to check indexing and optional data.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/api/KvApi.h"
#include "platform/base/Log.h"
#include "runtime/native/KvNative.h"

using Platform::LogCapture;
using Platform::LogLevel;
using Platform::Mat4;
using Platform::Vec3;

namespace {

// A handle no pool has issued.
constexpr int32_t Missing = 0x7FFF7FFF;

const Vec3 Zero{0.0f, 0.0f, 0.0f};

// Runs `_call` and expects exactly one error line, `_text`, and one break request.
void ExpectOneError(const std::function<void()>& _call, const std::string& _text, const std::string& _what) {
    // The counter runs on across tests, so only its increase over this call means anything.
    const int32_t breaks = KvNative::BreakRequests();
    LogCapture log;
    _call();
    // A failed ASSERT leaves only this helper. The calling test goes on and still checks its
    // preset.
    ASSERT_EQ(log.lines().size(), 1u) << _what;
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error) << _what;
    EXPECT_EQ(log.lines()[0].text, _text) << _what;
    EXPECT_EQ(KvNative::BreakRequests(), breaks + 1) << _what;
}

} // namespace

TEST(KvNativeWrappers, GettersOnAMissingWorldGiveTheirPresetsAfterOneErrorLine) {
    // Only the world handle decides the outcome: the other handles and indices are 0 and never get
    // as far as an error of their own, so every case expects the same text. The presets are not
    // uniform: new handles and groups give -1, the mass scale gives 1, and the interpolated
    // transform gives the identity where the plain one gives a default Mat4.
    const struct {
        const char* name;
        std::function<bool()> presetHolds;
    } cases[] = {
        {"WorldGetSimulationStep", [] { return KvNative::WorldGetSimulationStep(Missing) == 0.0f; }},
        {"KvWorldGetSimulationSubstepPower", [] { return KvNative::KvWorldGetSimulationSubstepPower(Missing) == 0; }},
        {"WorldGetSolverIterations", [] { return KvNative::WorldGetSolverIterations(Missing) == 0; }},
        {"WorldGetGlobalGravity", [] { return KvNative::WorldGetGlobalGravity(Missing) == Zero; }},
        {"WorldGetColliding", [] { return !KvNative::WorldGetColliding(Missing, 0, 0); }},
        {"WorldCreateGroup", [] { return KvNative::WorldCreateGroup(Missing) == -1; }},
        {"KvWorldGroupGetColliding", [] { return !KvNative::KvWorldGroupGetColliding(Missing, 0, 0, 0); }},
        {"WorldCreateObject", [] { return KvNative::WorldCreateObject(Missing, Mat4::Identity()) == -1; }},
        {"WorldObjectGetGroup", [] { return KvNative::WorldObjectGetGroup(Missing, 0) == -1; }},
        {"WorldObjectGetWorldLayer", [] { return KvNative::WorldObjectGetWorldLayer(Missing, 0) == 0; }},
        {"WorldObjectGetEnabled", [] { return !KvNative::WorldObjectGetEnabled(Missing, 0); }},
        {"WorldObjectGetActive", [] { return !KvNative::WorldObjectGetActive(Missing, 0); }},
        {"WorldObjectGetTransform", [] { return KvNative::WorldObjectGetTransform(Missing, 0) == Mat4{}; }},
        {"WorldObjectGetInterpolatedTransform",
         [] { return KvNative::WorldObjectGetInterpolatedTransform(Missing, 0) == Mat4::Identity(); }},
        {"WorldObjectGetLinearVelocity", [] { return KvNative::WorldObjectGetLinearVelocity(Missing, 0) == Zero; }},
        {"WorldObjectAttachTruss", [] { return KvNative::WorldObjectAttachTruss(Missing, 0, 0) == -1; }},
        {"WorldObjectFirstContact", [] { return KvNative::WorldObjectFirstContact(Missing, 0) == -1; }},
        {"TrussInstanceGetNodePosition", [] { return KvNative::TrussInstanceGetNodePosition(Missing, 0, 0) == Zero; }},
        {"TrussInstanceGetLinkPlastic", [] { return KvNative::TrussInstanceGetLinkPlastic(Missing, 0, 0) == 0.0f; }},
        {"TrussInstanceGetInternalPressure",
         [] { return KvNative::TrussInstanceGetInternalPressure(Missing, 0) == 0.0f; }},
        {"TrussInstanceGetMassScale", [] { return KvNative::TrussInstanceGetMassScale(Missing, 0) == 1.0f; }},
        {"TrussInstanceGetFastRotation", [] { return !KvNative::TrussInstanceGetFastRotation(Missing, 0); }},
        {"RigidInstanceGetAngularVelocity",
         [] { return KvNative::RigidInstanceGetAngularVelocity(Missing, 0) == Zero; }},
        {"JointInstanceIsBroken", [] { return !KvNative::JointInstanceIsBroken(Missing, 0); }},
        {"MotorInstanceGetRate", [] { return KvNative::MotorInstanceGetRate(Missing, 0) == 0.0f; }},
    };
    for (const auto& c : cases) {
        // The call has to run inside the helper for its log to be captured, so the result is
        // carried out through this flag, which starts as false.
        bool holds = false;
        ExpectOneError([&] { holds = c.presetHolds(); }, "World doesn't exist", c.name);
        EXPECT_TRUE(holds) << c.name;
    }
}

TEST(KvNativeWrappers, RecordGettersGiveTheirPresetsWithTheirRecordsText) {
    // Here the text depends on the kind of record looked up. Counts are preset to -1, so a missing
    // truss cannot be mistaken for an empty one, while lengths and margins fall back to 0.
    const struct {
        const char* name;
        const char* text;
        std::function<bool()> presetHolds;
    } cases[] = {
        {"TrussGetNodeCount", "Truss doesn't exist", [] { return KvNative::TrussGetNodeCount(Missing) == -1; }},
        {"TrussGetLinkCount", "Truss doesn't exist", [] { return KvNative::TrussGetLinkCount(Missing) == -1; }},
        {"TrussGetFaceCount", "Truss doesn't exist", [] { return KvNative::TrussGetFaceCount(Missing) == -1; }},
        {"TrussGetLinkLength", "Truss doesn't exist", [] { return KvNative::TrussGetLinkLength(Missing, 0) == 0.0f; }},
        {"RigidGetType", "Rigid doesn't exist", [] { return KvNative::RigidGetType(Missing) == 0; }},
        {"ShapeGetType", "Shape doesn't exist",
         [] { return KvNative::ShapeGetType(Missing) == KvNative::ShapeType::NONE; }},
        {"ShapeGetMargin", "Shape doesn't exist", [] { return KvNative::ShapeGetMargin(Missing) == 0.0f; }},
        {"ConvexGetMargin", "Convex doesn't exist", [] { return KvNative::ConvexGetMargin(Missing) == 0.0f; }},
    };
    for (const auto& c : cases) {
        bool holds = false;
        ExpectOneError([&] { holds = c.presetHolds(); }, c.text, c.name);
        EXPECT_TRUE(holds) << c.name;
    }
}

TEST(KvNativeWrappers, PassThroughOutputsKeepTheCallersValues) {
    // The starting value is one that a reset would not produce, so its survival shows that the
    // failed call never wrote to it.
    float friction = 42.0f;
    ExpectOneError([&] { KvNative::MatterGetStaticFriction(Missing, friction); }, "Matter doesn't exist", "matter");
    EXPECT_EQ(friction, 42.0f);
    // Two different values would also reveal a swap of the outputs.
    int32_t a = 7, b = 8;
    ExpectOneError([&] { KvNative::MotorGetAxis(Missing, a, b); }, "Motor doesn't exist", "motor");
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 8);
    Vec3 size{1.0f, 2.0f, 3.0f};
    ExpectOneError([&] { KvNative::TerrainGetExtents(Missing, size); }, "Terrain doesn't exist", "terrain");
    EXPECT_EQ(size, (Vec3{1.0f, 2.0f, 3.0f}));
    // ShapeGetType's own output is preset.
    int32_t type = 3;
    // Unlike the outputs above, this one is overwritten on failure: the 3 becomes 0.
    ExpectOneError([&] { KvNative::ShapeGetType(Missing, type); }, "Shape doesn't exist", "shape type");
    EXPECT_EQ(type, 0);
}

TEST(KvNativeWrappers, SuccessLogsNothingAndUncheckedFormsLogNothingEither) {
    // Opened before the first call and read after the last, so the whole sequence has to stay
    // silent.
    LogCapture log;
    const int32_t world = KvNative::CreateWorld();
    ASSERT_TRUE(KvNative::WorldExists(world));
    KvNative::WorldSetSimulationSubstepPower(world, 3);
    EXPECT_EQ(KvNative::KvWorldGetSimulationSubstepPower(world), 3);
    int32_t power = -5;
    // This overload returns the status instead of the value. The missing world comes back as 1,
    // the output keeps its -5 and nothing is logged.
    EXPECT_EQ(KvNative::KvWorldGetSimulationSubstepPower(Missing, power), 1);
    EXPECT_EQ(power, -5);
    bool yes = true;
    EXPECT_EQ(KvNative::KvWorldGroupGetColliding(Missing, 0, 0, 0, yes), 1);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(KvNative::WorldExists(Missing));
    EXPECT_EQ(KvNative::ErrorGetDescription(13), "Operation isn't valid for this type of shape");
    // A code without a description gives a fallback text instead of failing.
    EXPECT_EQ(KvNative::ErrorGetDescription(-1), "Unknown");
    KvNative::DestroyWorld(world);
    EXPECT_TRUE(log.lines().empty());
}

TEST(KvNativeWrappers, AMissingOrShortArrayThrowsBeforeTheCoreIsCalled) {
    const int32_t truss = KvNative::CreateTruss();
    // Two nodes match the range 0 to 2 used below, so the arrays are the only reason for a
    // refusal.
    KvNative::TrussSetNodeCount(truss, 2);
    const std::vector<Vec3> two(2, Zero);
    const std::vector<float> masses{1.0f, 1.0f};
    // Each call passes an array shorter than its count asks for, such as one mass for two nodes.
    // The lambdas delay the calls until EXPECT_THROW can catch them.
    const struct {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"empty positions", [&] { KvNative::TrussSetNodes(truss, {}, masses, 0, 2); }},
        {"short masses", [&] { KvNative::TrussSetNodes(truss, two, std::span(masses).first(1), 0, 2); }},
        {"short link pairs",
         [&] {
             // One link needs two node indices and gets one. The other arrays are long enough for
             // it, so the pair array alone causes the throw.
             const int32_t pair[] = {0};
             const float one[] = {1.0f};
             KvNative::TrussSetLinks(truss, pair, one, one, one, one, one, 0, 1);
         }},
        {"reference of two",
         [&] {
             // Reference nodes come as exactly three, so two are too few.
             KvNative::TrussSetReferenceNodes(truss, std::vector<int32_t>{0, 1});
         }},
        {"no plastic", [&] { KvNative::TrussInstanceSetLinks(Missing, 0, {}, 0); }},
        {"no debug starts", [&] { KvNative::DebugGetLines({}, {}, {}, 0, 1); }},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_THROW(c.call(), std::invalid_argument) << c.name;
        // A core call on the missing instance would have logged its status.
        EXPECT_TRUE(log.lines().empty()) << c.name;
    }
    // Filled with 9 so that the zeros read back must come from the core. Had the call with empty
    // positions stored its masses first, they would read 1.
    std::vector<Vec3> positions(2, Vec3{9.0f, 9.0f, 9.0f});
    std::vector<float> back(2, 9.0f);
    KvNative::TrussGetNodes(truss, positions, back, 0, 2);
    EXPECT_EQ(back, (std::vector<float>{0.0f, 0.0f})); // nothing was stored by the refused calls
    KvNative::DestroyTruss(truss);
}

TEST(KvNativeWrappers, SingleElementAccessorsReadOneEntryAtItsIndex) {
    const int32_t truss = KvNative::CreateTruss();
    KvNative::TrussSetNodeCount(truss, 3);
    const std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
    KvNative::TrussSetNodes(truss, positions, std::vector<float>{1, 1, 1}, 0, 3);
    KvNative::TrussSetLinkCount(truss, 2);
    const std::vector<float> length{1.0f, 2.0f}, one{1.0f, 1.0f};
    // Link 0 joins nodes 0 and 1 with length 1, and link 1 joins nodes 0 and 2 with length 2.
    // Different lengths make a wrong index visible.
    KvNative::TrussSetLinks(truss, std::vector<int32_t>{0, 1, 0, 2}, length, one, one, one, one, 0, 2);
    EXPECT_EQ(KvNative::TrussGetLinkLength(truss, 1), 2.0f);
    KvNative::TrussSetFaceCount(truss, 1);
    KvNative::TrussSetFaces(truss, std::vector<int32_t>{0, 1, 2}, std::vector<int32_t>{0}, std::vector<float>{0}, 0, 1);

    const int32_t world = KvNative::CreateWorld();
    const int32_t object =
        KvNative::WorldCreateObject(world, Mat4::TRS({5, 0, 0}, Platform::Quat::Identity(), {1, 1, 1}));
    const int32_t body = KvNative::WorldObjectAttachTruss(world, object, truss);
    // Stops here on failure, since the calls below need a valid body handle.
    ASSERT_NE(body, -1);
    std::vector<Vec3> all(3), velocities(3);
    KvNative::TrussInstanceGetNodes(world, body, all, velocities, 0);
    // Compared with the bulk read instead of fixed numbers, so the check holds whatever space the
    // positions are given in.
    EXPECT_EQ(KvNative::TrussInstanceGetNodePosition(world, body, 2), all[2]);
    EXPECT_EQ(KvNative::TrussInstanceGetNodeVelocity(world, body, 1), velocities[1]);
    // If the two nodes had the same position, the comparison at index 2 could pass with the wrong
    // index.
    EXPECT_NE(all[2], all[1]);
    KvNative::TrussInstanceSetLinkPlastic(world, body, 1, 0.25f);
    EXPECT_EQ(KvNative::TrussInstanceGetLinkPlastic(world, body, 1), 0.25f);
    // The neighbouring link still reads 0, so the write reached index 1 alone.
    EXPECT_EQ(KvNative::TrussInstanceGetLinkPlastic(world, body, 0), 0.0f);
    // The world holds the instance made from this truss, so it is destroyed first.
    KvNative::DestroyWorld(world);
    KvNative::DestroyTruss(truss);
}

TEST(KvNativeWrappers, MeshTangentsAreStoredOnlyWithOnePerVertex) {
    const std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<Vec3> normals(3, Vec3{0, 0, 1});
    const std::vector<Platform::Vec4> tangents(3, Platform::Vec4{1, 0, 0, 1});
    const int32_t with = KvNative::CreateMesh(), without = KvNative::CreateMesh();
    KvNative::MeshSetVertices(with, positions, normals, tangents);
    KvNative::MeshSetVertices(without, positions, normals, {});
    std::vector<Vec3> p(3), n(3);
    // The value 7 marks tangents that the read has not written.
    std::vector<Platform::Vec4> t(3, Platform::Vec4{7, 7, 7, 7});
    KvNative::MeshGetVertices(with, p, n, t, 0, 3);
    EXPECT_EQ(t[2], (Platform::Vec4{1, 0, 0, 1}));
    // The first read replaced the marks with real tangents, so they are set again before the
    // second mesh is read.
    t.assign(3, Platform::Vec4{7, 7, 7, 7});
    KvNative::MeshGetVertices(without, p, n, t, 0, 3);
    // Without stored tangents the getter leaves this buffer alone, yet it still fills positions
    // and normals. A caller has to give the buffer a meaningful value beforehand.
    EXPECT_EQ(t[0], (Platform::Vec4{7, 7, 7, 7}));
    EXPECT_EQ(p[1], (Vec3{1, 0, 0}));
    int32_t count = -1;
    KvNative::MeshGetVertexCount(without, count);
    EXPECT_EQ(count, 3);
    KvNative::DestroyMesh(with);
    KvNative::DestroyMesh(without);
}

TEST(KvNativeWrappers, TheBreakIsOnlyARequestWithoutADebugger) {
    // Under a plain test run no debugger is attached: the process goes on.
    const int32_t before = KvNative::BreakRequests();
    LogCapture log;
    // Of the three codes only the positive one counts as an error. Zero is success and the
    // negative code is passed over, so there is one log line and one break request in total.
    KvNative::CheckError(3);
    KvNative::CheckError(0);
    KvNative::CheckError(-4);
    EXPECT_EQ(KvNative::BreakRequests(), before + 1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "Truss doesn't exist");
}
