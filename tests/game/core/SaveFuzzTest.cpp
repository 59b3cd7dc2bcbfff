#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CoreTestSupport.h"
#include "FuzzMutator.h"
#include "game/core/save/SaveIntegrity.h"
#include "game/core/save/SaveService.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Preferences.h"
#include "platform/json/Json.h"

// Mutated save files and preference files, run under the sanitizers. The short
// run is part of every test run; a longer one by hand:
//   BENTFOLD_FUZZ_RUNS=200000 BENTFOLD_FUZZ_SEED=7 build/test/tests/game/core/test_game_core --gtest_filter='Fuzz.*'

using namespace Bentfold;

namespace {

// Tokens that trouble a JSON reader; placed in place of a value (after a
// colon) or anywhere.
FuzzMutator JsonMutator(uint64_t _seed) {
    return FuzzMutator(_seed,
                       {"null",
                        "1e39",
                        "-1e39",
                        "1e400",
                        "NaN",
                        "9223372036854775808",
                        "-9223372036854775809",
                        "18446744073709551616",
                        "4294967296",
                        "-1",
                        "0.5",
                        "1e-400",
                        "true",
                        "\"\"",
                        "[]",
                        "{}",
                        "[[[[[[[[[[[[[[[[",
                        "\"\\ud800\"",
                        "\"\xff\xfe\"",
                        "\n#",
                        "\n#AAAA",
                        ",",
                        ":",
                        "\"",
                        "}",
                        "]"},
                       [](FuzzMutator& _mutator, std::string& _text, size_t _at) {
                           const size_t colon = _text.find(':', _at);
                           if (colon == std::string::npos) return;
                           const size_t end = _text.find_first_of(",}]", colon + 1);
                           _text.replace(colon + 1, end == std::string::npos ? 0 : end - colon - 1, _mutator.Token());
                       });
}

class Fuzz : public CoreTest::Fixture {
protected:
    uint64_t seed = FuzzMutator::EnvNumber("BENTFOLD_FUZZ_SEED", 1);
    uint64_t runs = FuzzMutator::EnvNumber("BENTFOLD_FUZZ_RUNS", 300);

    // A save with something in every section.
    std::string RichSave() {
        SaveService save(folder);
        save.Load();
        SaveData& data = save.data();
        data.coins = 4200;
        data.selectedVehicle = "pickup";
        data.vehicles.push_back(
            VehicleSave{"pickup", "long", 2, 1, "matte", "FF8800", "112233", {"matte"}, {"long:1"}, {"short:2"}});
        data.settings.renderScale = 0.8f;
        data.stats = StatsSave{12.5f, 140.0f, 2.25f, 9, 4200};
        data.online.servers = {"relay.example:9060"};
        data.ads = AdsSave{"20240501", 1, 2};
        data.ledger = CoinLedger{0, 4200, 0};
        save.Write();
        return ReadSave();
    }
};

} // namespace

// Whatever the file holds, Load leaves a save in memory without an exception or
// undefined behaviour, and what it holds is written and read back unchanged.
TEST_F(Fuzz, SaveReader) {
    const std::string seedText = RichSave();
    FuzzMutator mutator = JsonMutator(seed);
    Platform::LogCapture quiet;
    for (uint64_t run = 0; run < runs; ++run) {
        const std::string text = mutator.Mutate(seedText);
        WriteSave(text);
        SaveService save(folder);
        try {
            save.Load();
        } catch (const std::exception& e) {
            FAIL() << "seed " << seed << " run " << run << ": Load threw " << e.what();
        }
        const std::string held = Platform::Json::Write(save.data());
        save.Write();
        ASSERT_FALSE(save.dirty()) << "seed " << seed << " run " << run;
        SaveService again(folder);
        ASSERT_TRUE(again.Load()) << "seed " << seed << " run " << run << ": " << ReadSave();
        ASSERT_FALSE(again.tampered()) << "seed " << seed << " run " << run;
        ASSERT_EQ(Platform::Json::Write(again.data()), held) << "seed " << seed << " run " << run;
    }
}

// A signed save in which numbers became values no field can hold (null, too
// large, too small, out of the integer range) still loads, trusted, with the
// player's cars and everything else that was not touched.
TEST_F(Fuzz, OddNumbersNeverCostTheSave) {
    static const char* const odd[] = {"null",
                                      "1e39",
                                      "-1e39",
                                      "1e30",
                                      "-1e30",
                                      "9223372036854775808",
                                      "-9223372036854775809",
                                      "18446744073709551616",
                                      "4294967296",
                                      "-2147483649",
                                      "2147483648",
                                      "3.5e9",
                                      "-0.0",
                                      "1e-400",
                                      "0.5",
                                      "-1"};
    const std::string file = RichSave();
    const std::string json = file.substr(0, file.rfind("\n#"));
    std::vector<size_t> numbers; // where a number value starts
    for (size_t i = 2; i < json.size(); ++i) {
        const bool afterKey = json[i - 2] == '"' && json[i - 1] == ':';
        if (afterKey && (json[i] == '-' || (json[i] >= '0' && json[i] <= '9'))) numbers.push_back(i);
    }
    ASSERT_GT(numbers.size(), 20u);
    std::mt19937_64 random(seed);
    Platform::LogCapture quiet;
    for (uint64_t run = 0; run < runs; ++run) {
        std::vector<size_t> picked;
        for (size_t n = 1 + random() % 3; n > 0; --n) picked.push_back(numbers[random() % numbers.size()]);
        // The last position first, so the earlier ones stay where they were.
        std::sort(picked.rbegin(), picked.rend());
        picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
        std::string changed = json;
        for (const size_t at : picked) {
            const size_t end = changed.find_first_of(",}]", at);
            changed.replace(at, end - at, odd[random() % std::size(odd)]);
        }
        WriteSave(changed + "\n#" + SaveIntegrity::Sign(changed));
        SaveService save(folder);
        ASSERT_TRUE(save.Load()) << "seed " << seed << " run " << run << ": " << changed;
        ASSERT_FALSE(save.tampered()) << changed;
        ASSERT_TRUE(save.data().Owns("pickup")) << changed;
        ASSERT_EQ(save.data().online.servers, std::vector<std::string>{"relay.example:9060"}) << changed;
    }
}

// Whatever the store's files hold, the store is built without an exception,
// and what it holds is saved and read back unchanged.
TEST_F(Fuzz, PreferenceStore) {
    const std::string path = folder + "/fuzz-prefs.json";
    {
        Platform::Preferences store(path);
        store.SetString("save.install", "AAECAwQFBgcICQoLDA0ODw==");
        store.SetInt("save.signed", 1);
        store.SetInt("big", INT64_MIN);
        store.SetString("name", "Привет");
        ASSERT_TRUE(store.Save());
    }
    const std::string seedText = Platform::Files::ReadText(path).value();
    FuzzMutator mutator = JsonMutator(seed);
    Platform::LogCapture quiet;
    for (uint64_t run = 0; run < runs; ++run) {
        Platform::Files::WriteText(path, mutator.Mutate(seedText));
        if (run % 3 == 0) Platform::Files::WriteText(path + ".bak", mutator.Mutate(seedText));
        try {
            Platform::Preferences store(path);
            store.SetInt("run", int64_t(run));
            ASSERT_TRUE(store.Save()) << "seed " << seed << " run " << run;
            Platform::Preferences again(path);
            const nlohmann::json saved = nlohmann::json::parse(Platform::Files::ReadText(path).value());
            ASSERT_TRUE(saved.is_object()) << "seed " << seed << " run " << run;
            ASSERT_EQ(again.GetInt("run", -1), int64_t(run)) << "seed " << seed << " run " << run;
            for (auto it = saved.begin(); it != saved.end(); ++it) {
                ASSERT_EQ(again.GetString(it.key(), "<int>"), store.GetString(it.key(), "<int>")) << it.key();
                ASSERT_EQ(again.GetInt(it.key(), -7), store.GetInt(it.key(), -7)) << it.key();
            }
        } catch (const std::exception& e) {
            FAIL() << "seed " << seed << " run " << run << ": threw " << e.what();
        }
    }
}
