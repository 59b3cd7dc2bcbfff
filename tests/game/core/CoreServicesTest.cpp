/*
 * Checks three process-wide facilities through their static functions: the service registry, text
 * lookup with formatting, and game events with their JSON parameters. Because that state outlives
 * a single test, the registry test clears it at both ends, and tests that add listeners remove
 * them before the captured locals go away. Text rows added at run time are kept separately from
 * the loaded table, so they survive a later load and stay visible to tests that follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/localization/Loc.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/GameServices.h"
#include "platform/base/Log.h"

using namespace Bentfold;

namespace {
struct SaveService {
    // This text is what the registry puts in its "not registered" error, so the message expected
    // below depends on it.
    static constexpr const char* TypeName = "SaveService";
    int id = 0;
};
struct Wallet {
    static constexpr const char* TypeName = "Wallet";
};
} // namespace

TEST(GameServices, RegisterGetTryGetAndClear) {
    GameServices::Clear();
    // Starts as a non-null dummy, never dereferenced, so the null check after the failed lookup
    // proves that TryGet writes its output even when it returns false.
    SaveService* found = reinterpret_cast<SaveService*>(1);
    EXPECT_FALSE(GameServices::TryGet(found));
    EXPECT_EQ(found, nullptr);
    try {
        GameServices::Get<SaveService>();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Service SaveService is not registered (start from the Boot scene).");
    }
    // The registry is given the addresses of these locals, so it has to be cleared before they go
    // out of scope. Registering the same type twice replaces the earlier entry: id 2 wins over id
    // 1.
    SaveService first{1}, second{2};
    GameServices::Register(&first);
    GameServices::Register(&second);
    EXPECT_EQ(GameServices::Get<SaveService>()->id, 2);
    EXPECT_TRUE(GameServices::TryGet(found));
    Wallet* wallet = nullptr;
    // The type is spelled out because nullptr gives the template nothing to deduce from. Get
    // returns the stored null without throwing, while TryGet counts it as absent.
    GameServices::Register<Wallet>(nullptr); // a stored empty entry
    EXPECT_EQ(GameServices::Get<Wallet>(), nullptr);
    EXPECT_FALSE(GameServices::TryGet(wallet));
    GameServices::Clear();
    EXPECT_FALSE(GameServices::TryGet(found));
}

TEST(Loc, LookupFallbacksAndAddedRows) {
    LocalizationTable table;
    // Each row is key, English, Russian. The rows cover a missing translation, an empty key, a
    // duplicate key where the later row wins, and a row with both texts empty.
    table.entries = {{"garage.buy", "Buy", "Купить"}, {"only.en", "English only", ""}, {"", "skipped", "x"},
                     {"dup", "first", "первый"},       {"dup", "second", "второй"}, {"ms.tab", "", ""}};
    Loc::Load(&table);
    Loc::Add("ms.tab", "Missions", "Задания");
    Loc::Add("net.err.full", "Room is full", "Комната заполнена");
    Loc::SetLanguage(Language::English);
    EXPECT_EQ(Loc::Get(""), "");
    EXPECT_EQ(Loc::Get("missing.key"), "missing.key");
    EXPECT_EQ(Loc::Get("garage.buy"), "Buy");
    EXPECT_EQ(Loc::Get("dup"), "second");
    EXPECT_EQ(Loc::Get("ms.tab"), "ms.tab"); // the table's empty row hides the added one
    EXPECT_EQ(Loc::Get("net.err.full"), "Room is full");

    int changes = 0;
    // Setting Russian twice raises one notification, because choosing the current language again
    // is not a change.
    auto token = Loc::changed().Add([&] { ++changes; });
    Loc::SetLanguage(Language::Russian);
    Loc::SetLanguage(Language::Russian);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Loc::Get("garage.buy"), "Купить");
    // The Russian text is empty, so lookup falls back to English before it would fall back to the
    // key.
    EXPECT_EQ(Loc::Get("only.en"), "English only");
    EXPECT_EQ(Loc::Get("net.err.full"), "Комната заполнена");
    Loc::SetLanguage(Language::English);
    Loc::changed().Remove(token);

    // Load replaces the content rows only.
    Loc::Load(nullptr);
    EXPECT_EQ(Loc::Get("garage.buy"), "garage.buy");
    // With the table gone, its empty "ms.tab" row no longer hides the added one.
    EXPECT_EQ(Loc::Get("ms.tab"), "Missions");
}

TEST(Loc, FormatUsesTheCompositeFormat) {
    Loc::Add("hud.km", "{0:0.00} km", "{0:0.00} км");
    Loc::SetLanguage(Language::English);
    EXPECT_EQ(Loc::Format("hud.km", 12.345f), "12.35 km");
    Platform::LogCapture capture;
    EXPECT_EQ(Loc::Format("hud.km"), "{0:0.00} km"); // too few arguments: logged, unformatted
    EXPECT_EQ(capture.Count(Platform::LogLevel::Warning), 1);
    Loc::Add("two", "{0} of {1}", "");
    EXPECT_EQ(Loc::Format("two", 3), "{0} of {1}");
    EXPECT_EQ(Loc::Format("two", 3, 5, 7), "3 of 5"); // extra arguments are fine
    // One warning came from "hud.km" without arguments and one from "two" lacking {1}; the call
    // with a spare 7 added none.
    EXPECT_EQ(capture.Count(Platform::LogLevel::Warning), 2);
}

TEST(GameEvents, ParamsTable) {
    EXPECT_EQ(GameEvents::Params({"coins", 3000, "today", 2}), R"({"coins":3000,"today":2})");
    // Floats keep at most two decimals and lose trailing zeros: 1.234 becomes 1.23 and 2.0 becomes
    // 2.
    EXPECT_EQ(GameEvents::Params({"x", 1.5f, "y", 2.0f, "z", 1.234f}), R"({"x":1.5,"y":2,"z":1.23})");
    EXPECT_EQ(GameEvents::Params({"map", "a\"b\\c"}), R"({"map":"a\"b\\c"})");
    // Arguments are read as key and value pairs, so a last key without a value is dropped.
    EXPECT_EQ(GameEvents::Params({"lonely"}), "{}");
    // Control characters and non-finite numbers still give valid JSON.
    EXPECT_EQ(GameEvents::Params({"t", "a\nb\x01"}), R"({"t":"a\nb\u0001"})");
    EXPECT_EQ(GameEvents::Params({"inf", 1.0f / 0.0f, "nan", std::nanf("")}), R"({"inf":null,"nan":null})");
    EXPECT_EQ(GameEvents::Params({"asked", int64_t(9000000000), "paid", int64_t(-1), "tail"}),
              R"({"asked":9000000000,"paid":-1})");
}

TEST(GameEvents, ListenersRunInOrder) {
    std::vector<std::string> seen;
    // Only this listener records the JSON, so the expected list shows both the payload and the
    // order of registration.
    auto a = GameEvents::tracked.Add([&](const std::string& _n, const std::string& _j) { seen.push_back("a" + _n + _j); });
    auto b = GameEvents::tracked.Add([&](const std::string& _n, const std::string&) { seen.push_back("b" + _n); });
    GameEvents::Track("map_opened", GameEvents::Params({"map", "desert"}));
    EXPECT_EQ(seen, (std::vector<std::string>{R"(amap_opened{"map":"desert"})", "bmap_opened"}));
    GameEvents::tracked.Remove(a);
    GameEvents::tracked.Remove(b);
    int64_t paid = 0;
    auto c = GameEvents::coinsEarned.Add([&](int64_t _v) { paid += _v; });
    GameEvents::CoinsEarned(250);
    EXPECT_EQ(paid, 250);
    GameEvents::coinsEarned.Remove(c);
}
