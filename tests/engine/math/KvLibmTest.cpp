/*
 * Tests how the maths wrappers bind to a C library at run time and what they do when a name can't
 * be found. Most tests pass a fake resolver to Initialize, then read the recorded lookups, the
 * recorded calls and the log to see which function answered. The binding is shared by the whole
 * process and is kept once it is ready, so each test relies on a process of its own. The last
 * tests use the real library.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <math.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/KvLibm.h"
#include "platform/base/Log.h"

using Lattix::KvLibm;
using Platform::LogCapture;
using Platform::LogLevel;

namespace {

// A stand-in C maths library: every function tells which it is by its result and
// records its call; the resolver records each lookup and lacks the names in `s_missing`.
std::vector<std::string> s_lookups;
std::vector<std::string> s_calls;
std::set<std::string> s_missing;

// The sum can't be mistaken for a real power: for 2 and 10 this gives 12, where the C library
// gives 1024.
float FakePow(float _x, float _y) {
    s_calls.push_back("powf");
    return _x + _y;
}
float FakeSin(float _x) {
    s_calls.push_back("sinf");
    return _x + 1.0f;
}
float FakeCos(float _x) {
    s_calls.push_back("cosf");
    return _x + 2.0f;
}
float FakeAcos(float _x) {
    s_calls.push_back("acosf");
    return _x + 3.0f;
}
// The offsets tell the three routes to a sine and cosine apart. For x = 1 this one gives 11 and
// 21, plain sincosf gives 31 and 41, and separate sine and cosine calls give 2 and 3.
void FakeUnderscoreSincos(float _x, float* _s, float* _c) {
    s_calls.push_back("__sincosf");
    *_s = _x + 10.0f;
    *_c = _x + 20.0f;
}
void FakeSincos(float _x, float* _s, float* _c) {
    s_calls.push_back("sincosf");
    *_s = _x + 30.0f;
    *_c = _x + 40.0f;
}

void* FakeResolve(const char* _name) {
    const std::string name = _name;
    // Noted before the missing check, so failed lookups show in the order as well.
    s_lookups.push_back(name);
    if (s_missing.count(name)) return nullptr;
    if (name == "powf") return reinterpret_cast<void*>(&FakePow);
    if (name == "sinf") return reinterpret_cast<void*>(&FakeSin);
    if (name == "cosf") return reinterpret_cast<void*>(&FakeCos);
    if (name == "acosf") return reinterpret_cast<void*>(&FakeAcos);
    if (name == "__sincosf") return reinterpret_cast<void*>(&FakeUnderscoreSincos);
    if (name == "sincosf") return reinterpret_cast<void*>(&FakeSincos);
    return nullptr;
}

// The sine and cosine the combined wrapper writes.
std::pair<float, float> SinCos(float _x) {
    // Neither the fakes nor the real functions give -99 for the inputs used here, so an output
    // left unwritten shows up.
    float s = -99.0f, c = -99.0f;
    KvLibm::sincosf(_x, &s, &c);
    return {s, c};
}

const std::vector<std::string> FourThenUnderscore = {"powf", "sinf", "cosf", "acosf", "__sincosf"};

} // namespace

// Each test runs in a fresh process, so the binding starts all zero.
class KvLibmBinding : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the fakes' records are cleared here; the binding inside KvLibm is not reset.
        s_lookups.clear();
        s_calls.clear();
        s_missing.clear();
    }
};

TEST_F(KvLibmBinding, LooksUpInOrderAndNeverAsksForSincosfWhenUnderscoreSincosfExists) {
    // The capture has to exist before Initialize runs, or lines logged while binding would be
    // missed.
    LogCapture log;
    KvLibm::Initialize(&FakeResolve);
    EXPECT_EQ(s_lookups, FourThenUnderscore);
    EXPECT_TRUE(KvLibm::functions().ready);
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(KvLibm::powf(1.0f, 2.0f), 3.0f);
    EXPECT_EQ(KvLibm::sinf(1.0f), 2.0f);
    EXPECT_EQ(KvLibm::acosf(1.0f), 4.0f);
    const auto [s, c] = SinCos(1.0f);
    EXPECT_EQ(s, 11.0f);
    EXPECT_EQ(c, 21.0f);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"powf", "sinf", "acosf", "__sincosf"}));
}

TEST_F(KvLibmBinding, TakesPlainSincosfWhenUnderscoreSincosfIsMissing) {
    s_missing = {"__sincosf"};
    LogCapture log;
    KvLibm::Initialize(&FakeResolve);
    std::vector<std::string> expected = FourThenUnderscore;
    // The second spelling is asked for only after the first has failed, so it comes sixth.
    expected.push_back("sincosf");
    EXPECT_EQ(s_lookups, expected);
    EXPECT_TRUE(log.lines().empty());
    const auto [s, c] = SinCos(1.0f);
    EXPECT_EQ(s, 31.0f);
    EXPECT_EQ(c, 41.0f);
}

TEST_F(KvLibmBinding, WithoutEitherSincosTheWrapperCallsSineThenCosineAndLogsNothing) {
    s_missing = {"__sincosf", "sincosf"};
    LogCapture log;
    KvLibm::Initialize(&FakeResolve);
    EXPECT_TRUE(log.lines().empty());
    // The combined function is optional: the binding counts as ready with just the four others.
    EXPECT_TRUE(KvLibm::functions().ready);
    EXPECT_EQ(KvLibm::functions().sincosf, nullptr);
    const auto [s, c] = SinCos(1.0f);
    EXPECT_EQ(s, 2.0f);
    EXPECT_EQ(c, 3.0f);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"sinf", "cosf"}));
}

TEST_F(KvLibmBinding, ResolvesOnlyOnceReady) {
    KvLibm::Initialize(&FakeResolve);
    KvLibm::Initialize(&FakeResolve);
    KvLibm::Initialize(); // the real library is not asked either
    EXPECT_EQ(s_lookups, FourThenUnderscore);
    EXPECT_EQ(KvLibm::sinf(1.0f), 2.0f);
}

// The resolver lacks one name (or all four), and the sine-cosine pair so that the
// combined wrapper shows the cosine too.
class KvLibmMissing : public KvLibmBinding, public ::testing::WithParamInterface<std::set<std::string>> {};

TEST_P(KvLibmMissing, LogsOneErrorLineAndFallsBackToTheLinkedLibrary) {
    s_missing = GetParam();
    // With a combined function bound, SinCos would return its offsets and hide whether sinf or
    // cosf was missing. Removing both forces the separate calls.
    s_missing.insert({"__sincosf", "sincosf"});
    LogCapture log;
    KvLibm::Initialize(&FakeResolve);

    // A hard stop, because the next checks index the first line. Even with all four names missing
    // there must be just one line.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, "[Lattix] could not resolve the C math library");
    EXPECT_FALSE(KvLibm::functions().ready);

    // Resolved names answer from the stand-in, missing ones from the C library the
    // program is linked with: no call through a null pointer.
    const auto missing = [](const char* _name) { return s_missing.count(_name) != 0; };
    // One missing name must not stop the others from binding: the pointer is null exactly when
    // powf itself is missing.
    EXPECT_EQ(KvLibm::functions().powf == nullptr, missing("powf"));
    EXPECT_EQ(KvLibm::powf(2.0f, 10.0f), missing("powf") ? ::powf(2.0f, 10.0f) : 12.0f);
    EXPECT_EQ(KvLibm::sinf(0.5f), missing("sinf") ? ::sinf(0.5f) : 1.5f);
    EXPECT_EQ(KvLibm::acosf(0.5f), missing("acosf") ? ::acosf(0.5f) : 3.5f);
    const auto [s, c] = SinCos(0.5f);
    EXPECT_EQ(s, missing("sinf") ? ::sinf(0.5f) : 1.5f);
    EXPECT_EQ(c, missing("cosf") ? ::cosf(0.5f) : 2.5f);
}

INSTANTIATE_TEST_SUITE_P(Names, KvLibmMissing,
                         ::testing::Values(std::set<std::string>{"powf"}, std::set<std::string>{"sinf"},
                                           std::set<std::string>{"cosf"}, std::set<std::string>{"acosf"},
                                           std::set<std::string>{"powf", "sinf", "cosf", "acosf"}));

// Runs the start-up binding against the real library, where all five pointers must be found and
// nothing logged. An earlier fake binding in the same process would still be in force and fail the
// value checks.
TEST(KvLibm, BindsThePlatformLibraryAtStartUp) {
    LogCapture log;
    KvLibm::InitializeOnLoad();
    EXPECT_TRUE(log.lines().empty());
    const KvLibm::Functions& fn = KvLibm::functions();
    EXPECT_TRUE(fn.ready);
    EXPECT_NE(fn.powf, nullptr);
    EXPECT_NE(fn.sinf, nullptr);
    EXPECT_NE(fn.cosf, nullptr);
    EXPECT_NE(fn.acosf, nullptr);
    EXPECT_NE(fn.sincosf, nullptr);
    // The C library's own results; another platform's library may differ in the last bits.
    EXPECT_FLOAT_EQ(KvLibm::powf(2.0f, 0.5f), 1.4142135f);
    EXPECT_FLOAT_EQ(KvLibm::sinf(0.5f), 0.47942555f);
    EXPECT_FLOAT_EQ(KvLibm::acosf(0.5f), 1.0471976f);
    const auto [s, c] = SinCos(0.5f);
    EXPECT_FLOAT_EQ(s, 0.47942555f);
    EXPECT_FLOAT_EQ(c, 0.87758255f);
}

TEST(KvLibm, ResolveAnswersNullForAnUnknownName) {
    EXPECT_NE(KvLibm::Resolve("powf"), nullptr);
    // Unknown names and libraries give null, which the caller can test for, and not an error.
    EXPECT_EQ(KvLibm::Resolve("no_such_function_in_libm"), nullptr);
    EXPECT_EQ(KvLibm::dlopen("libno-such-library.so", RTLD_NOW), nullptr);
}

// Holds only while nothing is bound: the pointers are still null, so the wrappers fall back to the
// linked library without any call to Initialize.
TEST(KvLibm, WrappersBeforeAnyBindingUseTheLinkedLibrary) {
    EXPECT_EQ(KvLibm::powf(2.0f, 10.0f), 1024.0f);
    const auto [s, c] = SinCos(0.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
}
