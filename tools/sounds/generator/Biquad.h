#pragma once

namespace BentfoldSounds {

// A second-order filter (the audio cookbook's low-pass, high-pass and band-pass forms). The
// band-pass passes its centre at gain 1; Set* keeps the state, so the filter can sweep.
class Biquad {
public:
    static Biquad LowPass(double _hertz, double _q, int _rate);
    static Biquad HighPass(double _hertz, double _q, int _rate);
    static Biquad BandPass(double _hertz, double _q, int _rate);

    void SetLowPass(double _hertz, double _q, int _rate);
    void SetHighPass(double _hertz, double _q, int _rate);
    void SetBandPass(double _hertz, double _q, int _rate);

    double Process(double _x) {
        const double y = m_b0 * _x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = _x;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    void Set(double _b0, double _b1, double _b2, double _a0, double _a1, double _a2);

    double m_b0 = 1.0, m_b1 = 0.0, m_b2 = 0.0, m_a1 = 0.0, m_a2 = 0.0;
    double m_x1 = 0.0, m_x2 = 0.0, m_y1 = 0.0, m_y2 = 0.0;
};

} // namespace BentfoldSounds
