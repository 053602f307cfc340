#include "morse/tone_tracker.hpp"

#include "morse/working_rate.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace orvane::morse {

namespace {

constexpr int FrameSize = 512; ///< 15.6 Hz bins at the working rate
constexpr int FrameHop = FrameSize / 2;
constexpr int HalfAverage = 32; ///< spectra each side of the one estimated, about 1 s
constexpr double BinHz = WorkingRateHz / FrameSize;
const int LowBin = static_cast<int>(std::floor(LowestToneHz / BinHz));
const int HighBin = static_cast<int>(std::ceil(HighestToneHz / BinHz));
/// Bins beside the peak that count as noise: clear of the tone's main lobe and keying sidebands.
constexpr int NoiseInner = 5;
constexpr int NoiseOuter = 24;
/// Averaged peak over neighbouring noise above which a tone is taken as present; noise alone
/// stays below about 1.6 at this averaging length.
constexpr double PresentRatio = 2.2;
/// Floor of the noise estimate relative to the tone, so clean audio keeps finite likelihoods.
constexpr double CleanFloor = 1e-4;

double median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

ToneTracker::ToneTracker()
    : fft_(FrameSize), window_(FrameSize), scratch_(FrameSize),
      sum_(static_cast<std::size_t>(HighBin - LowBin + 1), 0.0) {
    for (int i = 0; i < FrameSize; ++i) {
        window_[static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / FrameSize));
    }
}

void ToneTracker::process(std::span<const float> working, std::vector<TrackPoint>& out) {
    std::size_t used = 0;
    while (used < working.size()) {
        const std::size_t take =
            std::min(working.size() - used, static_cast<std::size_t>(FrameSize) - pending_.size());
        pending_.insert(pending_.end(), working.begin() + static_cast<std::ptrdiff_t>(used),
                        working.begin() + static_cast<std::ptrdiff_t>(used + take));
        used += take;
        if (pending_.size() == FrameSize) {
            analyse_frame();
            pending_.erase(pending_.begin(), pending_.begin() + FrameHop);
            while (frames_emitted_ + HalfAverage < frames_analysed_) {
                emit(out);
            }
        }
    }
}

void ToneTracker::flush(std::vector<TrackPoint>& out) {
    while (frames_emitted_ < frames_analysed_) {
        emit(out);
    }
}

void ToneTracker::analyse_frame() {
    for (int i = 0; i < FrameSize; ++i) {
        const auto k = static_cast<std::size_t>(i);
        scratch_[k] = {pending_[k] * window_[k], 0.0f};
    }
    fft_.forward(scratch_);
    std::vector<float> band(sum_.size());
    for (std::size_t b = 0; b < band.size(); ++b) {
        band[b] = std::norm(scratch_[b + static_cast<std::size_t>(LowBin)]);
        sum_[b] += band[b];
    }
    spectra_.push_back(std::move(band));
    ++frames_analysed_;
}

void ToneTracker::emit(std::vector<TrackPoint>& out) {
    const std::int64_t frame = frames_emitted_++;
    while (spectra_first_ < frame - HalfAverage) {
        for (std::size_t b = 0; b < sum_.size(); ++b) {
            sum_[b] -= spectra_.front()[b];
        }
        spectra_.pop_front();
        ++spectra_first_;
    }
    const auto bins = static_cast<int>(sum_.size());
    // A locked tone is sought only near where it was last heard.
    int lowest = 0;
    int highest = bins - 1;
    if (lock_hz_) {
        lowest = std::clamp(static_cast<int>(std::ceil((*lock_hz_ - ToneLockToleranceHz) / BinHz)) -
                                LowBin,
                            0, bins - 1);
        highest = std::clamp(
            static_cast<int>(std::floor((*lock_hz_ + ToneLockToleranceHz) / BinHz)) - LowBin,
            lowest, bins - 1);
    }
    int peak = lowest;
    for (int b = lowest + 1; b <= highest; ++b) {
        if (sum_[static_cast<std::size_t>(b)] > sum_[static_cast<std::size_t>(peak)]) {
            peak = b;
        }
    }
    std::vector<double> beside;
    for (int b = peak - NoiseOuter; b <= peak + NoiseOuter; ++b) {
        if (b >= 0 && b < bins && std::abs(b - peak) >= NoiseInner) {
            beside.push_back(sum_[static_cast<std::size_t>(b)]);
        }
    }
    const double peak_power = sum_[static_cast<std::size_t>(peak)];
    const double noise = std::max(median(beside), peak_power * CleanFloor);
    double offset = 0.0;
    if (peak > 0 && peak + 1 < bins) {
        const double left = std::log(std::max(sum_[static_cast<std::size_t>(peak - 1)], 1e-30));
        const double centre = std::log(std::max(peak_power, 1e-30));
        const double right = std::log(std::max(sum_[static_cast<std::size_t>(peak + 1)], 1e-30));
        const double curvature = left - 2.0 * centre + right;
        if (curvature < 0.0) {
            offset = std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5);
        }
    }
    TrackPoint point;
    point.centre_sample = frame * FrameHop + FrameSize / 2;
    point.peak_ratio = noise > 0.0 ? peak_power / noise : 0.0;
    point.tone_present = point.peak_ratio > PresentRatio;
    if (point.tone_present) {
        held_hz_ = (LowBin + peak + offset) * BinHz;
        if (lock_hz_) {
            lock_hz_ = held_hz_;
        }
    }
    point.tone_hz = held_hz_;
    // A Hann frame's noise power relates to a boxcar frame's through the windows' energies.
    const double averaged = static_cast<double>(spectra_.size());
    const double hann_energy = 3.0 * FrameSize / 8.0;
    point.frame_noise = averaged > 0.0 ? noise / averaged * SamplesPerFrame / hann_energy : 0.0;
    out.push_back(point);
    if (observer_) {
        const std::vector<float>& own = spectra_[static_cast<std::size_t>(frame - spectra_first_)];
        BandSpectrum spectrum;
        spectrum.time_s = static_cast<double>(point.centre_sample) / WorkingRateHz;
        spectrum.first_bin_hz = LowBin * BinHz;
        spectrum.bin_hz = BinHz;
        // Relative to a full-scale sine, whose Hann-windowed bin holds (N/4)^2.
        const float full_scale = static_cast<float>(FrameSize * FrameSize) / 16.0f;
        spectrum.power.resize(own.size());
        std::transform(own.begin(), own.end(), spectrum.power.begin(),
                       [full_scale](float p) { return p / full_scale; });
        spectrum.tone_hz = point.tone_hz;
        spectrum.tone_present = point.tone_present;
        observer_(std::move(spectrum));
    }
}

void ToneTracker::lock_tone(std::optional<double> hz) {
    lock_hz_ = hz;
    if (hz) {
        held_hz_ = *hz;
    }
}

} // namespace orvane::morse
