#pragma once

#include <functional>
#include <vector>

namespace orvane::morse {

/// One spectrum the tracker analysed, with the tone it follows there, for a band display.
struct BandSpectrum {
    double time_s = 0.0;       ///< stream time of the spectrum's centre, working-rate clock
    double first_bin_hz = 0.0; ///< frequency of power.front()
    double bin_hz = 0.0;       ///< spacing of the bins
    std::vector<float> power;  ///< power of each bin from 200 to 2700 Hz, full scale 1 = 0 dB
    double tone_hz = 0.0;      ///< the tone followed, held while none stands out
    bool tone_present = false;
};

/// Called with each spectrum as its tone estimate settles, about a second behind the audio.
using SpectrumObserver = std::function<void(BandSpectrum)>;

/// How far a locked tone may be found from where it was last heard: the click that chose it
/// and a few seconds of Doppler drift through a fade.
inline constexpr double ToneLockToleranceHz = 50.0;

} // namespace orvane::morse
