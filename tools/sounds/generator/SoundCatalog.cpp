/*
 * Lists the sounds as path, rate, loop flag and a function that makes the samples, then renders
 * and writes them one after another. Building the list makes no sound: the synthesis runs only
 * when a spec is rendered, at the rate stored in that spec. Writing then goes from samples to
 * 16-bit values to an encoded file, and a failure is remembered while the remaining sounds carry
 * on.
 */
#include "tools/sounds/generator/SoundCatalog.h"

#include <filesystem>

#include "platform/files/Files.h"
#include "tools/sounds/generator/CrashSound.h"
#include "tools/sounds/generator/ElectricMotorSound.h"
#include "tools/sounds/generator/EngineSound.h"
#include "tools/sounds/generator/SkidSound.h"
#include "tools/sounds/generator/TurnSignalSound.h"
#include "tools/sounds/generator/VehicleEffectSounds.h"
#include "tools/sounds/generator/WavFile.h"

namespace BentfoldSounds {

namespace {

// Loops that the game pitches up and down keep their highs at the full rate; one-shots played at
// their own pitch do with half, except the bright crashes and glass.
constexpr int PitchedRate = 44100;
constexpr int PlainRate = 22050;

} // namespace

// The rate given to make is the one Write later passes to the encoder; if they differed, the file
// would play at the wrong pitch.
std::vector<std::int16_t> SoundSpec::Render() const { return WavFile::Quantize(make(rate)); }

std::vector<SoundSpec> SoundCatalog::All() {
    std::vector<SoundSpec> sounds;
    sounds.push_back({"Audio/TurnSignal", PlainRate, true, &TurnSignalSound::Make});
    for (const EngineCharacter& character : EngineCharacters::All()) {
        const std::string folder = "Audio/Engines/" + character.folder + "/";
        const EngineSound engine(character);
        // The engine is captured by value because it is a local of this loop pass, while the spec
        // is returned and called later; a reference would dangle.
        sounds.push_back({folder + "Loop", PitchedRate, true, [engine](int _rate) { return engine.Loop(_rate); }});
        sounds.push_back({folder + "Start", PlainRate, false, [engine](int _rate) { return engine.Start(_rate); }});
        sounds.push_back({folder + "Stop", PlainRate, false, [engine](int _rate) { return engine.Stop(_rate); }});
    }
    const std::string electric = std::string("Audio/Engines/") + ElectricMotorSound::Folder + "/";
    sounds.push_back({electric + "Loop", PitchedRate, true, &ElectricMotorSound::Loop});
    sounds.push_back({electric + "Start", PlainRate, false, &ElectricMotorSound::Start});
    sounds.push_back({electric + "Stop", PlainRate, false, &ElectricMotorSound::Stop});
    sounds.push_back({"Audio/Shift", PlainRate, false, &VehicleEffectSounds::GearShift});
    sounds.push_back({"Audio/Reverse", PlainRate, true, &VehicleEffectSounds::ReverseBeeper});
    sounds.push_back({"Audio/Siren", PlainRate, true, &VehicleEffectSounds::Siren});
    sounds.push_back({"Audio/Skid", PlainRate, true, &SkidSound::Loop});
    // make takes only a rate, so a lambda fixes the strength for each of the three crashes.
    sounds.push_back({"Audio/CrashWeak", PitchedRate, false,
                      [](int _rate) { return CrashSound::Make(CrashSound::Strength::Weak, _rate); }});
    sounds.push_back({"Audio/CrashMedium", PitchedRate, false,
                      [](int _rate) { return CrashSound::Make(CrashSound::Strength::Medium, _rate); }});
    sounds.push_back({"Audio/CrashStrong", PitchedRate, false,
                      [](int _rate) { return CrashSound::Make(CrashSound::Strength::Strong, _rate); }});
    sounds.push_back({"Audio/LightsBreak", PitchedRate, false, &VehicleEffectSounds::LightsBreak});
    return sounds;
}

bool SoundCatalog::Write(const std::string& _contentFolder,
                         const std::function<void(const SoundSpec&, const std::vector<std::int16_t>&)>& _progress) {
    bool written = true;
    for (const SoundSpec& sound : All()) {
        const std::filesystem::path file = std::filesystem::path(_contentFolder) / sound.file();
        // Rendered inside the loop, so the samples of just one sound are held at a time.
        const std::vector<std::int16_t> pcm = sound.Render();
        // If the folder cannot be created the write is not tried, and either failure marks the
        // whole result false.
        if (!Platform::Files::CreateFolder(file.parent_path().string()) ||
            !Platform::Files::WriteBytes(file.string(), WavFile::Encode(pcm, sound.rate)))
            written = false;
        // Called for a failed file too, so progress counts sounds handled, not files written. An
        // empty function is allowed and skipped.
        if (_progress) _progress(sound, pcm);
    }
    return written;
}

} // namespace BentfoldSounds
