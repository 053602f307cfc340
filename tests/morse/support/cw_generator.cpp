/*
 * Synthesises Morse recordings as sample buffers. Texts become key-down intervals, the intervals
 * gate a sine that is summed into a mono buffer of doubles, and finish() adds noise and copies the
 * result to each channel. The beacon, the QRM and the other stations share one keyed-tone routine
 * and simply add up, so sums may exceed 1 until scale_to_peak() is applied. Keying, QRM, traffic
 * and noise each XOR the recipe's seed with a constant of their own, so switching the noise on,
 * for instance, leaves the keying as it was.
 */
#include "tests/morse/support/cw_generator.hpp"

#include "morse/morse_alphabet.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace orvane::cwgen {

namespace {

/// Adds `marks` keyed on a tone: `hz(t)` its frequency, `gain(t)` its amplitude. The marks
/// must be in time order and apart by more than an edge.
template <typename Hz, typename Gain>
void add_keyed_tone(std::vector<double>& mono, double rate, const std::vector<Mark>& marks,
                    double edge_s, Hz hz, Gain gain) {
    // The phase is accumulated sample by sample instead of computed from t, so a drifting
    // frequency never makes the sine jump. It also runs on through key-ups.
    double phase = 0.0;
    std::size_t next_mark = 0;
    for (std::size_t i = 0; i < mono.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += 2.0 * std::numbers::pi * hz(t) / rate;
        // One subtraction is enough as long as hz(t) lies between 0 and the sample rate, because a
        // step is then under one turn. Keeping the phase small preserves its precision in long
        // recordings.
        if (phase > 2.0 * std::numbers::pi) {
            phase -= 2.0 * std::numbers::pi;
        }
        // The cursor only moves forward, hence the need for time order. Marks that ended before
        // time zero, as a QSO already under way has, are skipped at the first sample.
        while (next_mark < marks.size() && marks[next_mark].to + edge_s < t) {
            ++next_mark;
        }
        double key = 0.0;
        if (next_mark < marks.size()) {
            const Mark& mark = marks[next_mark];
            // Raised-cosine edges centred on the nominal key-down and key-up instants.
            const auto edge = [&](double since) {
                // With a 5 ms edge the key is 0 at 2.5 ms before the nominal instant, 0.5 on it
                // and 1 at 2.5 ms after it, so a mark keeps its nominal length at half amplitude.
                const double x = std::clamp(since / edge_s + 0.5, 0.0, 1.0);
                return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
            };
            // The smaller of rise and fall wins, so a mark shorter than an edge peaks below full
            // amplitude instead of overshooting.
            key = std::min(edge(t - mark.from), edge(mark.to - t));
        }
        mono[i] += gain(t) * key * std::sin(phase);
    }
}

void add_transmission(std::vector<double>& mono, double rate, const Transmission& transmission,
                      double edge_s) {
    add_keyed_tone(
        mono, rate, transmission.marks, edge_s, [&](double) { return transmission.sender.tone_hz; },
        [&](double) { return transmission.sender.amplitude; });
}

/// The QSO a recipe's QRM asks for, throughout `seconds`.
std::vector<Transmission> qrm_transmissions(const Recipe& recipe, double seconds) {
    std::mt19937 rng(recipe.seed ^ 0x51ed270bu);
    const double side = rng() % 2 == 0 ? 1.0 : -1.0;
    const double level = recipe.amplitude * std::pow(10.0, recipe.qrm->level_db / 20.0);
    // Start inside an over, as a QSO already under way is.
    return random_qsos(rng, recipe.tone_hz + side * recipe.qrm->offset_hz, level,
                       -std::uniform_real_distribution<double>(0.0, 20.0)(rng), seconds);
}

/// Cascade of biquads (RBJ cookbook), used to shape the noise to 200-2700 Hz.
class Biquad {
public:
    Biquad(bool high_pass, double corner_hz, double q, double rate) {
        const double w = 2.0 * std::numbers::pi * corner_hz / rate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        if (high_pass) {
            b0_ = (1.0 + c) / 2.0 / a0;
            b1_ = -(1.0 + c) / a0;
        } else {
            b0_ = (1.0 - c) / 2.0 / a0;
            b1_ = (1.0 - c) / a0;
        }
        // Both responses have symmetric numerators, so b2 equals b0 whichever branch ran. All
        // coefficients are already divided by a0, which is why operator() has no division.
        b2_ = b0_;
        a1_ = -2.0 * c / a0;
        a2_ = (1.0 - alpha) / a0;
    }
    double operator()(double x) {
        const double y = b0_ * x + s1_;
        // Transposed direct form II: s1_ must be updated first, since it needs the s2_ left by the
        // previous sample.
        s1_ = b1_ * x - a1_ * y + s2_;
        s2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    double b0_, b1_, b2_, a1_, a2_;
    double s1_ = 0.0, s2_ = 0.0;
};

/// White Gaussian noise band-limited to 200-2700 Hz (8th-order low-pass, 4th-order high-pass)
/// and scaled so that its variance, its power in that band, is `power`.
std::vector<double> band_noise(std::size_t count, double rate, double power, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<Biquad> filters;
    // Each section is second order, so four make the 8th-order low-pass. The cap keeps the corner
    // below half the sample rate: at 4000 Hz it becomes 1800 Hz instead of 2700 Hz.
    for (const double q : {0.5098, 0.6013, 0.9000, 2.5629}) {
        filters.emplace_back(false, std::min(2700.0, 0.45 * rate), q, rate);
    }
    for (const double q : {0.5412, 1.3066}) {
        filters.emplace_back(true, 200.0, q, rate);
    }
    std::vector<double> noise(count);
    double sum = 0.0;
    for (double& value : noise) {
        double x = gauss(rng);
        for (Biquad& filter : filters) {
            x = filter(x);
        }
        value = x;
        sum += x * x;
    }
    // Scales by the power measured in this very buffer, so the mean square comes out as `power`
    // whatever the filters removed. An empty buffer has a zero sum and takes the 0 branch, which
    // avoids dividing by zero.
    const double scale = sum > 0.0 ? std::sqrt(power * static_cast<double>(count) / sum) : 0.0;
    for (double& value : noise) {
        value *= scale;
    }
    return noise;
}

Recording finish(std::vector<double> mono, const Recipe& recipe, std::vector<PlacedLine> lines) {
    if (recipe.snr_db) {
        // A sine of amplitude 0.5 has power 0.125, so an SNR of 10 dB asks for noise of power
        // 0.0125. The nominal amplitude is used, not the rendered signal, so neither fading nor
        // other stations shift the noise level.
        const double tone_power = recipe.amplitude * recipe.amplitude / 2.0;
        const double noise_power = tone_power / std::pow(10.0, *recipe.snr_db / 10.0);
        const std::vector<double> noise =
            band_noise(mono.size(), recipe.sample_rate_hz, noise_power, recipe.seed ^ 0x9e3779b9u);
        for (std::size_t i = 0; i < mono.size(); ++i) {
            mono[i] += noise[i];
        }
    }
    Recording recording;
    recording.sample_rate_hz = recipe.sample_rate_hz;
    recording.channels = recipe.channels;
    recording.lines = std::move(lines);
    recording.samples.reserve(mono.size() * static_cast<std::size_t>(recipe.channels));
    for (const double value : mono) {
        for (int c = 0; c < recipe.channels; ++c) {
            recording.samples.push_back(static_cast<float>(value));
        }
    }
    return recording;
}

} // namespace

std::string random_line(std::mt19937& rng) {
    std::uniform_int_distribution<int> pick(0, orvane::morse::SymbolCount - 1);
    std::string line = "T1";
    while (line.size() < 10) {
        line.push_back(orvane::morse::Alphabet[static_cast<std::size_t>(pick(rng))].letter);
    }
    return line;
}

// One generator runs through all the lines, so with the same seed a larger `count` extends the
// list and leaves its earlier lines unchanged.
std::vector<std::string> random_lines(int count, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back(random_line(rng));
    }
    return lines;
}

double beacon_gain(const Recipe& recipe, double t) {
    double gain = fading_gain(recipe.fading, t);
    if (recipe.variant == Variant::Fade) {
        // The dip is 0 at t = 0 and 1 half a period later. With 6 dB and 5 s, the gain falls from
        // 1 to about 0.5 at 2.5 s and is back at 1 at 5 s.
        const double dip = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * t / recipe.fade_period_s);
        gain *= std::pow(10.0, -recipe.fade_depth_db * dip / 20.0);
    }
    return gain;
}

// Averages over 64 equal slices of the mark, each sampled at its middle. Gains are squared before
// averaging, so a steady amplitude gain of 0.5 yields 0.25.
double mark_power_gain(const Recipe& recipe, const Mark& mark) {
    constexpr int Steps = 64;
    double sum = 0.0;
    for (int i = 0; i < Steps; ++i) {
        const double gain =
            beacon_gain(recipe, mark.from + (mark.to - mark.from) * (i + 0.5) / Steps);
        sum += gain * gain;
    }
    return sum / Steps;
}

Recording render(const std::vector<std::string>& lines, const Recipe& recipe) {
    // The length of a dot in seconds: 20 WPM gives 0.06 s.
    const double unit = 1.2 / recipe.wpm;
    const KeyedTexts keyed =
        key_texts(lines, unit, recipe.lead_s, recipe.keying, recipe.seed ^ 0x2545f491u);
    std::vector<PlacedLine> placed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        placed.push_back({lines[i], keyed.starts[i]});
    }
    const std::vector<Mark>& marks = keyed.marks;
    // Taken from the last key-up and not from keyed.end, which includes the closing word gap, so
    // tail_s counts from where the tone stops.
    const double keyed_end = marks.empty() ? recipe.lead_s : marks.back().to;
    const double seconds = keyed_end + recipe.tail_s;
    const auto count = static_cast<std::size_t>(std::ceil(seconds * recipe.sample_rate_hz));
    const double rate = recipe.sample_rate_hz;
    // From 900 to 500 Hz in 200 s the rate is -2 Hz/s. In 100 s it would be 4, is held to 3 and
    // the tone only gets down to about 600 Hz; in 800 s it is raised to 1 and the tone rests at
    // 500 Hz after 400 s.
    const double drift_rate =
        std::clamp(std::abs(recipe.drift_to_hz - recipe.drift_from_hz) / seconds, 1.0, 3.0) *
        (recipe.drift_to_hz < recipe.drift_from_hz ? -1.0 : 1.0);

    std::vector<double> mono(count, 0.0);
    add_keyed_tone(
        mono, rate, marks, recipe.edge_s,
        [&](double t) {
            if (recipe.variant != Variant::Drift) {
                return recipe.tone_hz;
            }
            const double low = std::min(recipe.drift_from_hz, recipe.drift_to_hz);
            const double high = std::max(recipe.drift_from_hz, recipe.drift_to_hz);
            return std::clamp(recipe.drift_from_hz + drift_rate * t, low, high);
        },
        [&](double t) { return recipe.amplitude * beacon_gain(recipe, t); });
    if (recipe.qrm) {
        for (const Transmission& station : qrm_transmissions(recipe, seconds)) {
            add_transmission(mono, rate, station, recipe.edge_s);
        }
    }
    for (const Transmission& station : recipe.others) {
        add_transmission(mono, rate, station, recipe.edge_s);
    }
    Recording recording = finish(std::move(mono), recipe, std::move(placed));
    // finish() fills in the lines but not the marks, so they are added here. Only the beacon's are
    // kept; those of QRM and other stations are not reported.
    recording.marks = marks;
    return recording;
}

Recording render_traffic(double seconds, const Recipe& recipe) {
    std::mt19937 rng(recipe.seed ^ 0x7f4a7c15u);
    std::uniform_real_distribution<double> tone(400.0, 1400.0);
    std::uniform_real_distribution<double> level_db(-3.0, 6.0);
    const auto level = [&] { return recipe.amplitude * std::pow(10.0, level_db(rng) / 20.0); };
    std::vector<Transmission> stations;
    for (int qso = 0; qso < 2; ++qso) {
        for (Transmission& station : random_qsos(rng, tone(rng), level(), 0.5, seconds)) {
            stations.push_back(std::move(station));
        }
    }
    Sender beacon = random_sender(rng, tone(rng), level());
    // Replaces the random fist with textbook keying but keeps the random speed, tone and level.
    beacon.keying = Keying{};
    stations.push_back(repeated_overs(rng, beacon, {other_beacon_text(rng)}, 1.0, seconds));
    // Machine-keyed like the satellite, at a speed and weighting of its own.
    Sender lookalike = random_sender(rng, tone(rng), level());
    lookalike.keying.jitter = 0.0;
    lookalike.keying.dah_units = 3.0;
    lookalike.keying.word_gap_units = std::uniform_real_distribution<double>(5.0, 7.0)(rng);
    std::vector<std::string> overs;
    for (int i = 0; i < 20; ++i) {
        overs.push_back(lookalike_over(rng));
    }
    stations.push_back(repeated_overs(rng, lookalike, overs, 2.0, seconds));

    const auto count = static_cast<std::size_t>(std::ceil(seconds * recipe.sample_rate_hz));
    std::vector<double> mono(count, 0.0);
    for (const Transmission& station : stations) {
        add_transmission(mono, recipe.sample_rate_hz, station, recipe.edge_s);
    }
    return finish(std::move(mono), recipe, {});
}

void scale_to_peak(Recording& recording, double peak) {
    float largest = 0.0f;
    for (const float sample : recording.samples) {
        largest = std::max(largest, std::abs(sample));
    }
    // A silent recording is left alone, since there is no peak to divide by. Otherwise one gain
    // applies to all samples: a peak of 0.9 over a largest sample of 1.8 halves everything.
    if (largest > 0.0f) {
        const auto gain = static_cast<float>(peak / largest);
        for (float& sample : recording.samples) {
            sample *= gain;
        }
    }
}

void mix_into(Recording& into, const Recording& other) {
    if (other.samples.size() > into.samples.size()) {
        into.samples.resize(other.samples.size(), 0.0f);
    }
    for (std::size_t i = 0; i < other.samples.size(); ++i) {
        into.samples[i] += other.samples[i];
    }
}

Recording render_noise(double seconds, const Recipe& recipe) {
    const auto count = static_cast<std::size_t>(std::ceil(seconds * recipe.sample_rate_hz));
    return finish(std::vector<double>(count, 0.0), recipe, {});
}

} // namespace orvane::cwgen
