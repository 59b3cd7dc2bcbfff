/*
 * Opens and closes the one OpenAL device and context, kept in a shared state. Open and
 * OpenLoopback both close what was open, then leave the context, the generation and the frame hook
 * to Start. While a device is open, the hook runs AudioMixer::Sync on each render event; Close
 * undoes all of it. The generation tells holders of OpenAL names whether these still count.
 */
#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "platform/audio/AudioMixer.h"
#include "platform/base/Log.h"
#include "platform/scene/FrameLoop.h"

namespace Platform {

namespace {

struct DeviceState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr; // set for the loopback device
    // Starts at 1 while a clip's own starts at 0, so a new clip never matches by chance. The first
    // open makes it 2, the close after it 3.
    int generation = 1;
    Event<>::Token hook = 0;
};

DeviceState& State() {
    static DeviceState s_state;
    return s_state;
}

// Takes over _device: on failure it is closed here, and the state stays as Close left it.
bool Start(ALCdevice* _device, const ALCint* _attributes, LPALCRENDERSAMPLESSOFT _render) {
    DeviceState& s = State();
    ALCcontext* context = alcCreateContext(_device, _attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(_device);
        Log::Warning("[Audio] the sound device would not start; the game runs silent");
        return false;
    }
    s.device = _device;
    s.context = context;
    s.render = _render;
    ++s.generation;
    // Sources follow their objects once per frame, after every callback has moved them.
    s.hook = FrameLoop::render.Add(&AudioMixer::Sync);
    return true;
}

} // namespace

bool AudioDevice::Open(const std::string& _name) {
    Close();
    ALCdevice* device = alcOpenDevice(_name.empty() ? nullptr : _name.c_str());
    if (!device) {
        Log::Warning(_name.empty() ? std::string("[Audio] no sound device opened; the game runs silent")
                                   : "[Audio] the sound device \"" + _name + "\" did not open; the game runs silent");
        return false;
    }
    return Start(device, nullptr, nullptr);
}

bool AudioDevice::OpenLoopback(int _frequency) {
    Close();
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    // When either extension function is missing, device stays null and takes the same failure path
    // as a device that did not open.
    ALCdevice* device = open && render ? open(nullptr) : nullptr;
    if (!device) {
        Log::Warning("[Audio] OpenAL's loopback device did not open; the game runs silent");
        return false;
    }
    // Plain stereo: no head-related filters and no limiter, so what is mixed is what was asked.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 _frequency,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    return Start(device, attributes, render);
}

bool AudioDevice::Render(std::span<float> _frames) {
    DeviceState& s = State();
    // Only the loopback device sets render, so an ordinary or closed device gives false and leaves
    // _frames untouched.
    if (!s.render) return false;
    // The call counts frames, not floats: a span of 960 floats asks for 480 stereo frames.
    s.render(s.device, _frames.data(), ALCsizei(_frames.size() / 2));
    return true;
}

void AudioDevice::Close() {
    DeviceState& s = State();
    if (!s.device) return;
    // The order matters: voices can delete their OpenAL names only while the context is current,
    // and OpenAL will not close a device that still has a context.
    AudioMixer::ReleaseVoices();
    FrameLoop::render.Remove(s.hook);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.device = nullptr;
    s.context = nullptr;
    s.render = nullptr;
    s.hook = 0;
    ++s.generation;
}

bool AudioDevice::isOpen() { return State().device != nullptr; }
int AudioDevice::generation() { return State().generation; }

} // namespace Platform
