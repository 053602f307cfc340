#pragma once

#include "morse/band_peaks.hpp"

#include <deque>
#include <vector>

namespace orvane::morse {

/// Highest multiple of a tone looked at as its harmonic: a square-wave tone's fifth lies some
/// 14 dB under it, its seventh 17 dB and mostly out of the band.
inline constexpr int HighestHarmonic = 5;

/// Whether a tone at absolute FFT bin `weaker_bin` lies on a harmonic (2nd to HighestHarmonic-th)
/// of a tone at `stronger_bin`, within what the bins' interpolation leaves uncertain.
bool on_harmonic(double weaker_bin, double stronger_bin);

/// Correlation of the powers of two band bins over `spectra`, frame by frame: near 1 where both
/// are keyed by the same key, near 0 for two stations keying on their own.
double keyed_alike(const std::deque<std::vector<float>>& spectra, int a, int b);

/// Drops from `peaks` (strongest first; bins counted from the band's first, absolute bin
/// `first_bin`) every tone that lies on a harmonic of a stronger one and is keyed with it: a
/// distorted or square-wave tone's harmonics carry the same keying and decoded on their own would
/// only give weaker copies of its lines.
void drop_harmonics(std::vector<BandPeak>& peaks, int first_bin,
                    const std::deque<std::vector<float>>& spectra);

} // namespace orvane::morse
