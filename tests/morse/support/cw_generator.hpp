#pragma once

#include "tests/morse/support/cw_fading.hpp"
#include "tests/morse/support/cw_keying.hpp"
#include "tests/morse/support/cw_traffic.hpp"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace orvane::cwgen {

/// How the tone behaves over the recording.
enum class Variant {
    Base,  ///< steady 700 Hz
    Drift, ///< linear drift from 900 Hz down to 500 Hz, as a Doppler pass does
    Fade,  ///< 700 Hz with slow fades down to -6 dB every 5 s
};

/// A random QSO on a tone `offset_hz` above or below the beacon's (the side drawn from the
/// seed), keyed throughout the recording by stations of their own speed and fist.
struct Qrm {
    double offset_hz = 220.0;
    double level_db = 0.0; ///< its level against the beacon's unfaded level
};

/// What to render.
struct Recipe {
    double sample_rate_hz = 8000.0;
    int channels = 1;
    double wpm = 20.0;
    Variant variant = Variant::Base;
    std::optional<double> snr_db; ///< SNR in 2500 Hz while the key is down; none: no noise
    double tone_hz = 700.0;
    double drift_from_hz = 900.0;
    double drift_to_hz = 500.0;
    double fade_period_s = 5.0;
    double fade_depth_db = 6.0;
    double lead_s = 2.0;   ///< silence (or noise) before the first beacon
    double tail_s = 2.0;   ///< and after the last
    double edge_s = 0.005; ///< raised-cosine rise and fall of each key-down
    double amplitude = 0.5;
    std::uint32_t seed = 1;
    Keying keying;                    ///< how the beacon is keyed; jitter drawn from `seed`
    Fading fading;                    ///< on top of the variant's own fading
    std::optional<Qrm> qrm;           ///< a second signal, unfaded
    std::vector<Transmission> others; ///< further stations keyed into the recording as given
};

/// A beacon line and where its first key-down starts.
struct PlacedLine {
    std::string line;
    double start_s = 0.0;
};

/// Rendered audio, interleaved when there is more than one channel.
struct Recording {
    std::vector<float> samples;
    double sample_rate_hz = 0.0;
    int channels = 1;
    std::vector<PlacedLine> lines;
    std::vector<Mark> marks; ///< the beacon's key-downs, each with its line and character
    double seconds() const {
        return static_cast<double>(samples.size()) / channels / sample_rate_hz;
    }
};

/// A random beacon line: "T1" and eight characters from A-Z and 0-9.
std::string random_line(std::mt19937& rng);

/// `count` random beacon lines.
std::vector<std::string> random_lines(int count, std::uint32_t seed);

/// Keys `lines` one after another with a word gap between them; a drifting tone drifts at
/// 400 Hz over the whole recording, clamped to 1-3 Hz/s.
Recording render(const std::vector<std::string>& lines, const Recipe& recipe);

/// The beacon's amplitude at `t` against its unfaded level: the variant's fade and `fading`.
double beacon_gain(const Recipe& recipe, double t);

/// Mean of the beacon's power gain, beacon_gain() squared, over `mark`.
double mark_power_gain(const Recipe& recipe, const Mark& mark);

/// CW traffic with no beacon in it, as long as `seconds`: two QSOs, another station's beacon
/// and a station sending groups that start with "T1", on random tones in 400-1400 Hz at
/// -3 to +6 dB against the recipe's level, with the recipe's noise.
Recording render_traffic(double seconds, const Recipe& recipe);

/// Noise alone (or silence without an SNR), as long as `seconds`, at the recipe's level.
Recording render_noise(double seconds, const Recipe& recipe);

/// Scales `recording` so that its largest sample is `peak`, for 16-bit files that must not clip;
/// the SNR stays as it was.
void scale_to_peak(Recording& recording, double peak);

/// Adds `other` (same rate and channels) onto `into`, as two stations heard at once; `into`
/// grows to the longer length and keeps its own lines and marks.
void mix_into(Recording& into, const Recording& other);

/// Sound file container and sample format for write_sound_file().
enum class FileKind { Wav16, WavFloat, Flac, OggVorbis, Mp3 };

/// Writes `recording` with libsndfile; throws std::runtime_error when that fails.
void write_sound_file(const std::string& path, const Recording& recording, FileKind kind);

} // namespace orvane::cwgen
