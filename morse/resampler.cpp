/*
 * Converts a sample stream between rates by weighing the input around each output instant with a
 * low-pass kernel picked from a precomputed table. The constructor builds the table; process()
 * queues input in history_, and emit_ready() turns it into output as far as the queue reaches.
 * Positions are absolute input indices, so block sizes do not affect timing. flush() comes last,
 * since its padding stays in the queue.
 */
#include "morse/resampler.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::morse {

namespace {

constexpr int KernelPhases = 256;
/// Aliases of input above this fold back below 2700 Hz at an 8 kHz output, so they must be gone.
constexpr double StopbandHz = 5300.0;
constexpr double PassbandHz = 2700.0;
constexpr double KaiserBeta = 5.65; ///< about 60 dB stopband
constexpr double KaiserAttenuationDb = 60.0;

double bessel_i0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

} // namespace

Resampler::Resampler(double input_rate_hz, double output_rate_hz)
    : step_(input_rate_hz / output_rate_hz), passthrough_(input_rate_hz == output_rate_hz) {
    if (passthrough_) {
        return;
    }
    const double transition = (StopbandHz - PassbandHz) / input_rate_hz;
    // Kaiser's length estimate from attenuation and transition width: at 48000 Hz input the
    // transition is about 0.0542, giving 66.9 taps and so a half_taps_ of 34.
    const double taps = (KaiserAttenuationDb - 8.0) / (2.285 * 2.0 * std::numbers::pi * transition);
    half_taps_ = std::max(8, static_cast<int>(std::ceil(taps / 2.0)));
    phases_ = KernelPhases;
    const double cutoff = std::min(0.5 * (StopbandHz + PassbandHz), 0.5 * output_rate_hz) /
                          input_rate_hz; // cycles per input sample
    const int width = 2 * half_taps_;
    // One row more than phases_, because a fraction just below 1 rounds up to phase 256 in
    // emit_ready(), which must find a row there.
    kernels_.assign(static_cast<std::size_t>(phases_ + 1) * width, 0.0f);
    for (int p = 0; p <= phases_; ++p) {
        const double frac = static_cast<double>(p) / phases_;
        double sum = 0.0;
        std::vector<double> row(width);
        for (int j = 0; j < width; ++j) {
            const double tau = frac + half_taps_ - 1 - j; // output time minus tap time
            const double x = 2.0 * cutoff * tau;
            const double sinc =
                x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double r = tau / half_taps_;
            const double window =
                std::abs(r) >= 1.0
                    ? 0.0
                    : bessel_i0(KaiserBeta * std::sqrt(1.0 - r * r)) / bessel_i0(KaiserBeta);
            row[j] = sinc * window;
            sum += row[j];
        }
        // Scaling each row to sum to 1 keeps a constant input at the same level whichever phase is
        // used.
        for (int j = 0; j < width; ++j) {
            kernels_[static_cast<std::size_t>(p) * width + j] = static_cast<float>(row[j] / sum);
        }
    }
    // Silence before the first sample lets the first outputs use the same full-width loop.
    history_.assign(static_cast<std::size_t>(half_taps_), 0.0f);
    history_start_ = -half_taps_;
}

void Resampler::process(std::span<const float> input, std::vector<float>& output) {
    if (passthrough_) {
        output.insert(output.end(), input.begin(), input.end());
        return;
    }
    history_.insert(history_.end(), input.begin(), input.end());
    input_seen_ += static_cast<std::int64_t>(input.size());
    emit_ready(output);
}

void Resampler::flush(std::vector<float>& output) {
    if (passthrough_ || input_seen_ == 0) {
        return;
    }
    // Outputs end at the last real sample: with step_ 6 and 13 samples seen, floor(12 / 6) + 1 = 3
    // outputs, at inputs 0, 6 and 12.
    const std::int64_t wanted_end =
        static_cast<std::int64_t>(std::floor(static_cast<double>(input_seen_ - 1) / step_)) + 1;
    const std::size_t before = output.size();
    history_.insert(history_.end(), static_cast<std::size_t>(2 * half_taps_ + 2), 0.0f);
    emit_ready(output);
    // The padding can complete outputs past that end; these are cut off again, but nothing the
    // caller already had in the output.
    const auto surplus =
        static_cast<std::size_t>(std::max<std::int64_t>(0, next_output_ - wanted_end));
    output.resize(output.size() - std::min(surplus, output.size() - before));
    next_output_ = std::min(next_output_, wanted_end);
}

void Resampler::emit_ready(std::vector<float>& output) {
    const int width = 2 * half_taps_;
    const std::int64_t available_end = history_start_ + static_cast<std::int64_t>(history_.size());
    for (;;) {
        // Computed from the count, not by adding step_ repeatedly, so rounding errors do not build
        // up.
        const double centre = static_cast<double>(next_output_) * step_;
        const auto whole = static_cast<std::int64_t>(std::floor(centre));
        const std::int64_t first = whole - half_taps_ + 1;
        // The last tap needs input whole + half_taps_; until that arrives the output waits, and
        // the next call resumes at the same next_output_.
        if (whole + half_taps_ >= available_end) {
            break;
        }
        const int phase =
            static_cast<int>(std::lround((centre - static_cast<double>(whole)) * phases_));
        const float* taps = &kernels_[static_cast<std::size_t>(phase) * width];
        float acc = 0.0f;
        for (int j = 0; j < width; ++j) {
            acc += taps[j] * history_[static_cast<std::size_t>(first + j - history_start_)];
        }
        output.push_back(acc);
        ++next_output_;
    }
    const std::int64_t keep_from =
        static_cast<std::int64_t>(std::floor(static_cast<double>(next_output_) * step_)) -
        half_taps_ + 1;
    // Old input is dropped only once more than 4096 samples are spare, so the erase, which shifts
    // the rest, need not run for every block.
    if (keep_from > history_start_ + 4096) {
        const auto drop = static_cast<std::size_t>(keep_from - history_start_);
        history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(drop));
        history_start_ = keep_from;
    }
}

} // namespace orvane::morse
