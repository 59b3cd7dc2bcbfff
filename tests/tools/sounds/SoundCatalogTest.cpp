/*
 * Checks the generated sounds against the committed files and against the numbers playback depends
 * on. The tests share one catalog, built on first use, and most render a spec again to measure its
 * samples. The first test writes the sounds to a temporary folder and compares both ways, so
 * changed, uncommitted and stale files show up. The rest look at decoding, loudness, loop seams,
 * the turn signal's timing and the engines' periodicity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <unistd.h>

#include "platform/assets/Resources.h"
#include "platform/assets/TextAsset.h"
#include "platform/audio/AudioClip.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "tools/sounds/generator/EngineCharacter.h"
#include "tools/sounds/generator/SoundCatalog.h"
#include "tools/sounds/generator/SoundMeasure.h"
#include "tools/sounds/generator/TurnSignalSound.h"

using namespace BentfoldSounds;
namespace fs = std::filesystem;

namespace {

// The process id keeps test runs going on at the same time apart. Removing the folder first means
// files left under the same name cannot pass for fresh output.
fs::path TempFolder(const std::string& _name) {
    fs::path folder = fs::temp_directory_path() / (_name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The static vector is built on the first call and not changed afterwards, so the tests below may
// keep pointers to its elements.
const std::vector<SoundSpec>& Catalog() {
    static const std::vector<SoundSpec> s_catalog = SoundCatalog::All();
    return s_catalog;
}

} // namespace

TEST(SoundCatalog, RegeneratedSoundsMatchTheCommittedFilesByteForByte) {
    const fs::path folder = TempFolder("bentfold-sounds");
    ASSERT_TRUE(SoundCatalog::Write(folder.string(), nullptr));
    // Filled while the files are compared, then used as the list of allowed names when the
    // committed folder is walked.
    std::set<std::string> made;
    for (const SoundSpec& sound : Catalog()) {
        made.insert(sound.file());
        const auto fresh = Platform::Files::ReadBytes((folder / sound.file()).string());
        const auto committed =
            Platform::Files::ReadBytes((fs::path(BENTFOLD_CONTENT_SOURCE_DIR) / sound.file()).string());
        ASSERT_TRUE(fresh) << sound.file();
        ASSERT_TRUE(committed) << sound.file() << " is not committed; run bentfold-sounds content";
        // Comparing inside EXPECT_TRUE keeps the byte buffers out of the failure message.
        EXPECT_TRUE(*fresh == *committed) << sound.file() << " differs from what the generator makes now";
    }
    // No sound left behind that the generator no longer makes.
    const fs::path audio = fs::path(BENTFOLD_CONTENT_SOURCE_DIR) / "resources" / "Audio";
    for (const auto& entry : fs::recursive_directory_iterator(audio)) {
        if (!entry.is_regular_file()) continue;
        // The path is made relative to the content folder and given forward slashes, so that it
        // has the same form as sound.file().
        const std::string file = fs::relative(entry.path(), BENTFOLD_CONTENT_SOURCE_DIR).generic_string();
        EXPECT_TRUE(made.count(file)) << file << " is not made by the generator";
    }
    fs::remove_all(folder);
}

TEST(SoundCatalog, EveryResourceDecodesThroughThePlatformWithItsRateLengthAndOneChannel) {
    // Resources are looked up by path without an extension, so the content folder must be set
    // before the first Load.
    Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_SOURCE_DIR);
    std::size_t bytes = 0;
    for (const SoundSpec& sound : Catalog()) {
        std::shared_ptr<Platform::TextAsset> file = Platform::Resources::Load<Platform::TextAsset>(sound.path);
        ASSERT_TRUE(file) << sound.path;
        bytes += file->bytes().size();
        std::shared_ptr<Platform::AudioClip> clip = Platform::AudioClip::FromWav(file->bytes(), sound.path);
        ASSERT_TRUE(clip) << sound.path;
        EXPECT_EQ(clip->frequency(), sound.rate) << sound.path;
        EXPECT_EQ(clip->channels(), 1) << sound.path;
        // With one channel the clip's sample count equals the rendered vector's size, so a lost or
        // added sample fails here.
        EXPECT_EQ(std::size_t(clip->samples()), sound.Render().size()) << sound.path;
        if (sound.path == "Audio/TurnSignal") {
            // Ten blinker cycles of 0.616 s make 6.16 s; the tolerance is one sample.
            EXPECT_NEAR(clip->length(), 6.16f, 1.0f / float(sound.rate));
        } else if (sound.loop) {
            EXPECT_GE(clip->length(), 0.9f) << sound.path;
            EXPECT_LE(clip->length(), 2.0f) << sound.path;
        } else {
            EXPECT_LE(clip->length(), 2.5f) << sound.path;
        }
    }
    // The limit for the files together is 5 MiB: 5 shifted left by 20 bits is 5242880 bytes.
    EXPECT_LT(bytes, 5u << 20);
}

TEST(SoundCatalog, NothingClipsAndOneShotsStartAndEndInSilence) {
    for (const SoundSpec& sound : Catalog()) {
        const std::vector<std::int16_t> pcm = sound.Render();
        const SoundMeasure measure = SoundMeasure::Of(pcm, sound.rate);
        EXPECT_LE(measure.peak, 0.95) << sound.path;
        EXPECT_GT(measure.rms, 0.005) << sound.path << " is nearly silent";
        // A loop's ends meet each other instead of silence, so they are left to the seam test. For
        // one-shots, 64 of 32767 is about 0.2 percent of full scale.
        if (!sound.loop) {
            EXPECT_LE(std::abs(pcm.front()), 64) << sound.path << " starts with a click";
            EXPECT_LE(std::abs(pcm.back()), 64) << sound.path << " ends with a click";
        }
    }
}

TEST(SoundCatalog, LoopsJoinAtTheSeamNoHarderThanAnywhereElse) {
    for (const SoundSpec& sound : Catalog()) {
        if (!sound.loop) continue;
        const SoundMeasure m = SoundMeasure::Of(sound.Render(), sound.rate);
        // Two 16-bit steps, about 0.00006 of full scale, so that rounding alone cannot fail a very
        // quiet loop.
        const double lsb = 2.0 / 32767.0;
        EXPECT_LE(m.seamStep, 2.0 * m.rmsStep + lsb) << sound.path;
        EXPECT_LE(m.seamBend, 2.0 * m.rmsBend + lsb) << sound.path;
    }
}

// The lamps take their phase from the clip's playback time: ten cycles, and in each the tick
// that lights them 10 ms in, the tock that puts them out half a period later, silence before both.
TEST(SoundCatalog, TurnSignalTicksWhereTheBlinkerPhaseTurns) {
    const SoundSpec* spec = nullptr;
    for (const SoundSpec& sound : Catalog())
        if (sound.path == "Audio/TurnSignal") spec = &sound;
    ASSERT_NE(spec, nullptr);
    ASSERT_TRUE(spec->loop);
    const std::vector<std::int16_t> pcm = spec->Render();
    const double rate = spec->rate;
    // The cycle comes from the rendered length, so a clip of the wrong length fails here before
    // the onsets are judged.
    const double cycle = double(pcm.size()) / rate / TurnSignalSound::TickCycles;
    EXPECT_NEAR(cycle, 0.616, 0.5 / rate);

    // The first sample above _floor in [_from, _to) seconds, or -1.
    auto onset = [&](double _from, double _to, double _floor) {
        // Rounding the start up keeps a sample from before the window out of the search. The size
        // check stops the last cycle's windows at the clip's end.
        for (std::size_t i = std::size_t(std::ceil(_from * rate)); i < std::size_t(_to * rate) && i < pcm.size(); ++i)
            if (std::abs(pcm[i]) > _floor * 32767.0) return double(i) / rate;
        return -1.0;
    };
    // For k = 1 the cycle starts at 0.616 s: silence to 0.626, the tick before 0.6275, quiet from
    // 0.716 to 0.934, then the tock before 0.9355.
    for (int k = 0; k < TurnSignalSound::TickCycles; ++k) {
        const double start = k * cycle;
        SCOPED_TRACE("cycle " + std::to_string(k));
        // A result below zero means nothing in the window was louder than the floor, which is what
        // the silence checks want. The same -1 fails the lower bounds on tick and tock.
        EXPECT_LT(onset(start, start + 0.01, 0.002), 0.0) << "sound before the tick";
        const double tick = onset(start, start + 0.1, 0.05);
        EXPECT_GE(tick, start + 0.01);
        EXPECT_LT(tick, start + 0.0115);
        EXPECT_LT(onset(start + 0.1, start + 0.01 + cycle / 2, 0.01), 0.0) << "the tick rings into the tock";
        const double tock = onset(start + 0.01 + cycle / 2, start + cycle, 0.05);
        EXPECT_GE(tock, start + 0.01 + cycle / 2);
        EXPECT_LT(tock, start + 0.0115 + cycle / 2);
    }
}

// Each engine loop repeats once per four-stroke cycle at its recorded rpm (the loop holds whole
// cycles), and half a firing interval later it looks nothing like itself.
TEST(SoundCatalog, EngineLoopsRepeatEveryFourStrokeCycle) {
    // Compares the loop with itself _lag samples later, divided by its own energy: 1 is a perfect
    // repeat, near 0 is unrelated. The index wraps round because the loop's end plays on into its
    // start.
    auto correlation = [](const std::vector<std::int16_t>& _pcm, std::size_t _lag) {
        double same = 0.0, shifted = 0.0;
        for (std::size_t i = 0; i < _pcm.size(); ++i) {
            same += double(_pcm[i]) * _pcm[i];
            shifted += double(_pcm[i]) * _pcm[(i + _lag) % _pcm.size()];
        }
        return shifted / same;
    };
    for (const EngineCharacter& engine : EngineCharacters::All()) {
        const std::string path = "Audio/Engines/" + engine.folder + "/Loop";
        const SoundSpec* spec = nullptr;
        for (const SoundSpec& sound : Catalog())
            if (sound.path == path) spec = &sound;
        ASSERT_NE(spec, nullptr) << path;
        const std::vector<std::int16_t> pcm = spec->Render();
        // A four-stroke cycle takes two turns, hence 120 and not 60 seconds over rpm. At 3000 rpm
        // and 44100 samples a second it is 0.04 s, or 1764 samples.
        const double cycle = 120.0 / engine.recordedRpm() * spec->rate;
        EXPECT_NEAR(cycle * engine.loopCycles, double(pcm.size()), 1.0) << path;
        // With four cylinders, 1764 samples give a firing every 441, and the half interval tested
        // below is 220.5, rounded to 221.
        const double firing = cycle / double(engine.cylinders.size());
        const double once = correlation(pcm, std::size_t(std::lround(cycle)));
        EXPECT_GE(once, 0.6) << path;
        // The margin of 0.3 rules out a sound that correlates with itself at every lag, such as a
        // steady hum too low to change in half an interval.
        EXPECT_GT(once, correlation(pcm, std::size_t(std::lround(firing / 2.0))) + 0.3) << path;
    }
}
