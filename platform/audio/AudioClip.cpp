/*
 * Decodes WAV data into 16-bit samples and hands them to OpenAL on demand. LoadWav reads the file
 * and passes its bytes to FromWav, where SDL decodes and converts them. Buffer later uploads the
 * samples and remembers the result, good or bad, for the current device generation.
 */
#include "platform/audio/AudioClip.h"

#include <AL/al.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/AudioDevice.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"

namespace Platform {

namespace {

void Fail(const std::string& _name, const std::string& _why) {
    Log::Warning("[Audio] could not decode the sound \"" + _name + "\": " + _why);
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& _path) {
    std::optional<std::vector<std::uint8_t>> bytes = Files::ReadBytes(_path);
    if (!bytes) {
        Log::Warning("[Audio] could not read the sound file \"" + _path + "\"");
        return nullptr;
    }
    return FromWav(*bytes, _path);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const std::uint8_t> _bytes, std::string _name) {
    if (_bytes.empty()) {
        Fail(_name, "no data");
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(_bytes.data(), int(std::min<std::size_t>(_bytes.size(), INT32_MAX)));
    SDL_AudioSpec format{};
    Uint8* data = nullptr;
    Uint32 size = 0;
    // The 1 makes SDL close the stream, on failure too, so nothing here has to free it.
    if (!stream || !SDL_LoadWAV_RW(stream, 1, &format, &data, &size)) {
        Fail(_name, SDL_GetError());
        return nullptr;
    }
    if (size == 0) {
        SDL_FreeWAV(data);
        Fail(_name, "it holds no samples");
        return nullptr;
    }
    // The rate is passed below as both source and target, so only the sample format and the
    // channel count can change.
    const int channels = std::min<int>(format.channels, 2);
    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, format.format, format.channels, format.freq, AUDIO_S16SYS, Uint8(channels), format.freq) <
        0) {
        Fail(_name, SDL_GetError());
        SDL_FreeWAV(data);
        return nullptr;
    }
    // SDL converts in place and the data may grow by up to len_mult on the way: 1000 bytes with a
    // len_mult of 2 need room for 2000.
    std::vector<Uint8> work(std::size_t(size) * std::size_t(std::max(1, convert.len_mult)));
    std::memcpy(work.data(), data, size);
    SDL_FreeWAV(data);
    convert.buf = work.data();
    convert.len = int(size);
    if (convert.needed && SDL_ConvertAudio(&convert) < 0) {
        Fail(_name, SDL_GetError());
        return nullptr;
    }
    const std::size_t outBytes = convert.needed ? std::size_t(convert.len_cvt) : std::size_t(size);
    // Rounds down to whole frames: 10 bytes of stereo are 5 samples, which make 2 frames, so 4
    // samples are kept.
    std::vector<std::int16_t> pcm(outBytes / sizeof(std::int16_t) / std::size_t(channels) * std::size_t(channels));
    if (pcm.empty()) {
        Fail(_name, "it holds no samples");
        return nullptr;
    }
    std::memcpy(pcm.data(), work.data(), pcm.size() * sizeof(std::int16_t));
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(_name), std::move(pcm), format.freq, channels));
}

AudioClip::AudioClip(std::string _name, std::vector<std::int16_t> _pcm, int _frequency, int _channels)
    : m_name(std::move(_name)), m_pcm(std::move(_pcm)), m_frequency(_frequency), m_channels(_channels) {}

AudioClip::~AudioClip() {
    // A name from an earlier generation went with its context, and the same number may now belong
    // to another clip's buffer.
    if (m_buffer != 0 && m_bufferGeneration == AudioDevice::generation()) alDeleteBuffers(1, &m_buffer);
}

unsigned AudioClip::Buffer() const {
    if (!AudioDevice::isOpen()) return 0;
    if (m_bufferGeneration == AudioDevice::generation() && (m_buffer != 0 || m_bufferFailed)) return m_buffer;
    m_buffer = 0;
    m_bufferGeneration = AudioDevice::generation();
    // Marked as failed up front, so either early return below leaves the failure recorded; only a
    // finished upload clears it.
    m_bufferFailed = true;
    // Clears any error left by earlier calls, which the check below would otherwise take for its
    // own.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(buffer, m_channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, m_pcm.data(),
                 ALsizei(m_pcm.size() * sizeof(std::int16_t)), m_frequency);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        Log::Warning("[Audio] the sound device refused the sound \"" + m_name + "\"");
        return 0;
    }
    m_buffer = buffer;
    m_bufferFailed = false;
    return m_buffer;
}

} // namespace Platform
