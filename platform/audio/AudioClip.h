#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Platform {

// A sound decoded into memory as 16-bit samples, mono or stereo, at the file's rate. Shared by
// the sources that play it; its OpenAL buffer is made on first play in each device.
class AudioClip {
public:
    // Decodes a WAV file (PCM, float, ADPCM, a-law or mu-law); null, with a warning, when the
    // file cannot be read or decoded or holds no samples.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& _path);
    // Decodes WAV bytes, such as a built-in resource; _name names the clip in warnings.
    static std::shared_ptr<AudioClip> FromWav(std::span<const std::uint8_t> _bytes, std::string _name);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return m_name; }
    // Seconds at pitch 1.
    float length() const { return float(samples()) / float(m_frequency); }
    // Sample frames per second.
    int frequency() const { return m_frequency; }
    // 1 or 2 (files with more are mixed down to stereo).
    int channels() const { return m_channels; }
    // Sample frames.
    int samples() const { return int(m_pcm.size()) / m_channels; }

private:
    friend class AudioVoice;

    AudioClip(std::string _name, std::vector<std::int16_t> _pcm, int _frequency, int _channels);

    // The OpenAL buffer in the open device, made when first asked for; 0 when silent or failed.
    unsigned Buffer() const;

    std::string m_name;
    std::vector<std::int16_t> m_pcm; // interleaved frames
    int m_frequency;
    int m_channels;
    mutable unsigned m_buffer = 0;
    mutable int m_bufferGeneration = 0;
    mutable bool m_bufferFailed = false; // in that generation; not tried again
};

} // namespace Platform
