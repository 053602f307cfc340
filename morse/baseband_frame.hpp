#pragma once

#include <complex>

namespace orvane::morse {

/// One 2.5 ms frame of the tone mixed down to 0 Hz, with what the tone tracker knew then.
struct BasebandFrame {
    std::complex<float> sum; ///< coherent sum of the frame's samples at the tone
    float noise = 0.0f;      ///< expected noise energy of `sum`
    float tone_hz = 0.0f;
    bool tone_present = false;
};

} // namespace orvane::morse
