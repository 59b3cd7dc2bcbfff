/*
 * Works on whole buffers of samples: mixing, filtering, fading, levelling and turning frequency
 * courses into phases. Functions that take a reference change the buffer in place, the others
 * return a new one. For loops, the end is joined to the start by wrapping indices, by running
 * filters round twice and by fitting tones to whole cycles. Phases relies on WholeCycles having
 * been called first if the tone is to close at the seam.
 */
#include "tools/sounds/generator/Signal.h"

#include <algorithm>
#include <cmath>

#include "tools/sounds/generator/SynthMath.h"

namespace BentfoldSounds {

// Rounds to the nearest sample, so buffers made from the same seconds and rate have equal lengths
// and can be indexed together.
std::size_t Signals::Samples(double _seconds, int _rate) { return std::size_t(std::floor(_seconds * _rate + 0.5)); }

Signal Signals::Silence(double _seconds, int _rate) { return Signal(Samples(_seconds, _rate), 0.0); }

void Signals::Add(Signal& _into, const Signal& _from, double _gain, std::size_t _at, bool _loop) {
    const std::size_t size = _into.size();
    if (size == 0) return;
    for (std::size_t i = 0; i < _from.size(); ++i) {
        std::size_t at = _at + i;
        if (at >= size) {
            // A one-shot cuts off what runs past its end. In a loop of 100 samples, a 10-sample
            // sound added at 95 fills 95 to 99 and then 0 to 4.
            if (!_loop) break;
            at %= size;
        }
        _into[at] += _from[i] * _gain;
    }
}

void Signals::Filter(Signal& _signal, Biquad _filter, bool _loop) {
    // The first turn only settles the filter's state and its output is dropped; without it the
    // loop would begin with the filter's start-up transient and click at the seam. The filter is a
    // copy, so the caller's keeps its state.
    if (_loop)
        for (double sample : _signal) _filter.Process(sample);
    for (double& sample : _signal) sample = _filter.Process(sample);
}

Signal Signals::Filtered(const Signal& _signal, Biquad _filter, bool _loop) {
    Signal out = _signal;
    Filter(out, _filter, _loop);
    return out;
}

void Signals::FadeOut(Signal& _signal, double _seconds, int _rate) {
    const std::size_t length = std::min(_signal.size(), Samples(_seconds, _rate));
    const std::size_t start = _signal.size() - length;
    for (std::size_t i = 0; i < length; ++i) {
        // Counting from i + 1 puts x at exactly 1 on the last sample, so the fade ends in silence.
        const double x = double(i + 1) / double(length);
        _signal[start + i] *= 0.5 + 0.5 * SynthMath::Cos(SynthMath::Pi * x);
    }
}

void Signals::FadeIn(Signal& _signal, double _seconds, int _rate) {
    const std::size_t length = std::min(_signal.size(), Samples(_seconds, _rate));
    for (std::size_t i = 0; i < length; ++i) {
        const double x = double(i) / double(length);
        _signal[i] *= 0.5 - 0.5 * SynthMath::Cos(SynthMath::Pi * x);
    }
}

void Signals::Saturate(Signal& _signal, double _drive) {
    // Maps an input of 1 to 1 whatever the drive, which must not be zero.
    const double scale = 1.0 / SynthMath::Tanh(_drive);
    for (double& sample : _signal) sample = SynthMath::Tanh(_drive * sample) * scale;
}

double Signals::Peak(const Signal& _signal) {
    double peak = 0.0;
    for (double sample : _signal) peak = std::fmax(peak, std::fabs(sample));
    return peak;
}

void Signals::NormalizePeak(Signal& _signal, double _peak) {
    const double peak = Peak(_signal);
    if (peak <= 0.0) return;
    const double gain = _peak / peak;
    for (double& sample : _signal) sample *= gain;
}

Signal Signals::Phases(const Signal& _hertz, int _rate, double _start) {
    Signal phases(_hertz.size(), 0.0);
    double phase = _start;
    for (std::size_t i = 0; i < _hertz.size(); ++i) {
        phases[i] = phase;
        phase += _hertz[i] / double(_rate);
        // Keeping only the fraction holds the phase within one cycle, so precision does not fade
        // over long sounds.
        phase -= std::floor(phase);
    }
    return phases;
}

void Signals::WholeCycles(Signal& _hertz, int _rate) {
    double cycles = 0.0;
    for (double hertz : _hertz) cycles += hertz / double(_rate);
    const double whole = std::floor(cycles + 0.5);
    // A course of under half a cycle rounds to zero and stays as it is, since scaling it would
    // stop the tone. Otherwise 1920.3 cycles become 1920, a change in pitch too small to hear.
    if (cycles <= 0.0 || whole <= 0.0) return;
    const double scale = whole / cycles;
    for (double& hertz : _hertz) hertz *= scale;
}

Signal Signals::Wander(std::size_t _length, double _hertz, int _rate, bool _loop, Random& _random) {
    Signal wander(_length, 0.0);
    for (double& sample : wander) sample = _random.Signed();
    // Two passes of the filter: a steeper fall-off, so the wander stays smooth.
    Filter(wander, Biquad::LowPass(_hertz, 0.7071, _rate), _loop);
    Filter(wander, Biquad::LowPass(_hertz, 0.7071, _rate), _loop);
    double mean = 0.0;
    for (double sample : wander) mean += sample;
    mean /= double(std::max<std::size_t>(1, _length));
    for (double& sample : wander) sample -= mean;
    // The mean has to go before this scaling, or the peak would no longer be 1.
    NormalizePeak(wander, 1.0);
    return wander;
}

void Signals::StartAtQuietest(Signal& _loop, int _rate) {
    const std::size_t length = _loop.size();
    if (length < 4) return;
    // Movement at each sample: its step plus its bend, summed over a window round it.
    const std::size_t half = std::max<std::size_t>(1, std::size_t(_rate) / 2000);
    Signal movement(length, 0.0);
    for (std::size_t i = 0; i < length; ++i) {
        const double before = _loop[(i + length - 1) % length];
        const double after = _loop[(i + 1) % length];
        movement[i] = std::fabs(_loop[i] - before) + std::fabs(after - 2.0 * _loop[i] + before);
    }
    double window = 0.0;
    // The window centred on sample 0, reaching back over the seam; at 44100 Hz half is 22, so it
    // spans 45 samples.
    for (std::size_t k = 0; k <= 2 * half; ++k) window += movement[(k + length - half) % length];
    double least = window;
    std::size_t best = 0;
    for (std::size_t i = 1; i < length; ++i) {
        // Slides the window by one: the sample entering in front is added and the one leaving
        // behind is taken off, which saves summing it anew at each position.
        window += movement[(i + half) % length] - movement[(i + length - half - 1) % length];
        if (window < least) {
            least = window;
            best = i;
        }
    }
    std::rotate(_loop.begin(), _loop.begin() + std::ptrdiff_t(best), _loop.end());
}

void Signals::RemoveRumble(Signal& _signal, double _hertz, int _rate, bool _loop) {
    Filter(_signal, Biquad::HighPass(_hertz, 0.7071, _rate), _loop);
}

} // namespace BentfoldSounds
