#pragma once

#include <complex>
#include <span>
#include <vector>

namespace orvane::morse {

/// Prefix sums of a stretch's baseband frames and of their noise: entry k sums the frames
/// before k, so that a coherent window of any width and place costs two lookups.
struct CoherentPrefix {
    std::vector<std::complex<double>> sums;
    std::vector<double> noise;
};

/// The prefix sums of `baseband` and `frame_noise`.
CoherentPrefix coherent_prefix(std::span<const std::complex<float>> baseband,
                               std::span<const float> frame_noise);

/// Energy of the coherent sum over frames [first, last) in units of the noise energy expected
/// in it; 0 where the window holds no noise.
double window_energy_over(const CoherentPrefix& prefix, std::size_t first, std::size_t last);

/// Energy of a coherent sum over `width` frames centred on each frame, in units of the noise
/// energy expected in that sum; noise alone averages 1, key-down averages 1 + mark SNR.
std::vector<float> window_energy(std::span<const std::complex<float>> baseband,
                                 std::span<const float> frame_noise, int width);
/// The same from the stretch's prefix sums.
std::vector<float> window_energy(const CoherentPrefix& prefix, int width);

/// A stretch's frames with the key-down level of each frame's `width`-frame window, for a
/// coherent test of a key-up of any length (the frames are not owned).
struct KeyUpFrames {
    const CoherentPrefix* frames = nullptr;
    std::span<const float> level;
    int width = 0;
};

/// Turns a window's mark SNR, divided by the window's frames, into SNR in 2500 Hz: a tone of
/// amplitude a gives frame sums of 10a against noise of 20 S fs per frame (S the two-sided
/// noise density), while 2500 Hz of that noise holds 5000 S against the tone's a²/2.
inline constexpr double WindowSnrTo2500 = 4.0 * 8000.0 / (20.0 * 10000.0);

/// Mark SNR (key-down energy over noise energy of one window) from the first two moments of
/// `energy`, which hold whatever the share of key-down frames; 0 when no keying shows.
double mark_snr_from_moments(std::span<const float> energy);

/// Mark SNR per frame from the moments of the frames within `reach` of it, so that it follows
/// fading; kept within a factor of the whole stretch's `overall` where the keying is too sparse.
std::vector<float> local_mark_snr(std::span<const float> energy, std::size_t reach, double overall);

/// log(I0(x)), the modified Bessel function of order 0, without overflow for large x.
double log_bessel_i0(double x);

/// Prefix sums of the per-frame log-likelihood ratio key-down versus key-up; entry k is the
/// sum over frames before k. Each frame's ratio is divided by `width`, the frames sharing
/// one window's evidence, so a run of frames counts about as one independent look per width.
struct LlrPrefix {
    std::vector<double> llr;
    /// The same over the log-likelihood ratio of keying of unknown text, key-down for a share
    /// KeyDownShare of the time, against key-up.
    std::vector<double> outside;
};

/// Share of key-down time in keying of random letters and digits, for frames that no
/// candidate line explains.
inline constexpr double KeyDownShare = 0.5;
/// Share of windows taken to look like the other key state whatever the level says.
inline constexpr double OutlierShare = 0.01;
/// Window SNR under which no fading range is granted (a 9 dB window, about -9 dB in 2500 Hz at
/// 20 WPM): there noise windows would pass for faded marks.
inline constexpr double FadingFloor = 8.0;

/// The strongest key-down excess (energy - 1) of the windows within `reach` frames of each:
/// inside a mark it is that mark's own level however deep a fade has taken it, while a gap
/// between marks sees their level through its neighbours.
std::vector<float> nearby_peak(std::span<const float> energy, std::size_t reach);

/// Log-likelihood ratio of key-down at window mark SNR `level` against key-up for one window
/// of normalised `energy`, as mark_llr_prefix() weighs each window before dividing it.
double window_llr(double energy, double level);

/// The same for the frames [first, last) inside one mark, held against the phase of the
/// coherent sum `reference` of the mark's frames either side: a mark keeps its phase through,
/// so under key-down the sum of [first, last) lies in phase with them and under key-up only the
/// noise's part in that phase counts, half its energy. 0 where there is no reference.
double in_phase_llr(const CoherentPrefix& prefix, std::size_t first, std::size_t last,
                    std::complex<double> reference, double level);

/// `fading_range` is how far below `mark_snr` the key-down level may lie at any window (1 for a
/// steady level): a spinning transmitter's nulls take it there for a few marks, faster than any
/// estimate follows. Within that range a window's key-down is taken no lower than half its
/// `peak` (nearby_peak()), so that a faded mark is scored at its own level while the gaps
/// and edges beside a strong mark keep its (no such bound where `peak` is empty); and never
/// below `fading_floor`.
LlrPrefix mark_llr_prefix(std::span<const float> energy, std::span<const float> mark_snr,
                          std::span<const float> peak, int width, double fading_range = 1.0,
                          double fading_floor = FadingFloor);

} // namespace orvane::morse
