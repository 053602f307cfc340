/*
 * Cuts the working-rate stream into half-overlapping Hann frames, keeps the band powers of recent
 * ones in a deque with their running sum, and estimates the tones from that sum. An estimate for a
 * frame waits until the spectra after it are in, so that the average lies evenly around it;
 * flush() settles the last ones with what there is. Each estimate trims the deque, updates the
 * tracks and then reads them out, in that order. A lock narrows the search to one tone and moves
 * with it.
 */
#include "morse/tone_tracker.hpp"

#include "morse/harmonic_tones.hpp"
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
// Bins in sum_ and in the tracks count from LowBin: at 15.625 Hz a bin, 200 Hz falls in bin 12, so
// index 0 stands for 187.5 Hz.
const int LowBin = static_cast<int>(std::floor(LowestToneHz / BinHz));
const int HighBin = static_cast<int>(std::ceil(HighestToneHz / BinHz));
/// Tones looked at beyond the tracks' number, in case some of them are harmonics.
constexpr std::size_t HarmonicsRoom = 2;

} // namespace

ToneTracker::ToneTracker()
    : fft_(FrameSize), window_(FrameSize), scratch_(FrameSize),
      sum_(static_cast<std::size_t>(HighBin - LowBin + 1), 0.0) {
    // Dividing by FrameSize, not FrameSize - 1, makes the window periodic: two frames half a frame
    // apart weigh each sample by a total of one.
    for (int i = 0; i < FrameSize; ++i) {
        window_[static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / FrameSize));
    }
}

void ToneTracker::process(std::span<const float> working, std::vector<TonePoints>& out) {
    std::size_t used = 0;
    while (used < working.size()) {
        // pending_ is shorter than a frame here, as half of each full one is dropped below, so
        // every pass takes at least one sample.
        const std::size_t take =
            std::min(working.size() - used, static_cast<std::size_t>(FrameSize) - pending_.size());
        pending_.insert(pending_.end(), working.begin() + static_cast<std::ptrdiff_t>(used),
                        working.begin() + static_cast<std::ptrdiff_t>(used + take));
        used += take;
        if (pending_.size() == FrameSize) {
            analyse_frame();
            pending_.erase(pending_.begin(), pending_.begin() + FrameHop);
            // Frame 0 is emitted once frame 32 is analysed. Emitting inside the loop keeps spectra
            // later than that out of sum_, however long `working` is.
            while (frames_emitted_ + HalfAverage < frames_analysed_) {
                emit(out);
            }
        }
    }
}

// The last frame is averaged over itself and up to 32 before it. Samples short of a full frame
// stay in pending_.
void ToneTracker::flush(std::vector<TonePoints>& out) {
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

void ToneTracker::emit(std::vector<TonePoints>& out) {
    const std::int64_t frame = frames_emitted_++;
    // Subtracting the very values analyse_frame() added keeps sum_ equal to the spectra held: 33
    // at the stream's start, 65 from frame 32 on until a flush.
    while (spectra_first_ < frame - HalfAverage) {
        for (std::size_t b = 0; b < sum_.size(); ++b) {
            sum_[b] -= spectra_.front()[b];
        }
        spectra_.pop_front();
        ++spectra_first_;
    }
    follow_tones();
    TonePoints point;
    // Frame 0 covers samples 0 to 511 and is centred on 256, frame 3 on 1024.
    point.centre_sample = frame * FrameHop + FrameSize / 2;
    const auto slots = tracks_.slots();
    const double averaged = static_cast<double>(spectra_.size());
    // A Hann frame's noise power relates to a boxcar frame's through the windows' energies.
    const double hann_energy = 3.0 * FrameSize / 8.0;
    for (std::size_t s = 0; s < MaxTracks; ++s) {
        const ToneTrack& track = slots[s];
        TrackPoint& own = point.tracks[s];
        own.track = track.id;
        own.tone_hz = (LowBin + track.bin) * BinHz;
        own.peak_ratio = track.noise > 0.0 ? track.power / track.noise : 0.0;
        own.tone_present = track.present;
        // track.noise is a sum over the averaged spectra, so it is first brought to one spectrum;
        // dividing by the window's energy (192) leaves the noise power per sample.
        own.frame_noise =
            averaged > 0.0 ? track.noise / averaged * SamplesPerFrame / hann_energy : 0.0;
    }
    point.strongest = tracks_.strongest();
    if (point.strongest >= 0) {
        held_hz_ = point.tracks[static_cast<std::size_t>(point.strongest)].tone_hz;
    }
    point.tone_hz = held_hz_;
    out.push_back(point);
    if (observer_) {
        // The observer gets this frame's own spectrum, not the average; it lies at index 32 once
        // older ones have been dropped.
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
        spectrum.tone_present = point.strongest >= 0;
        observer_(std::move(spectrum));
    }
}

void ToneTracker::follow_tones() {
    const auto bins = static_cast<int>(sum_.size());
    if (!lock_hz_) {
        // A few more than there are tracks, so that harmonics dropped leave room for stations.
        std::vector<BandPeak> peaks =
            distinct_peaks(sum_, TrackSeparationBins, MaxTracks + HarmonicsRoom);
        drop_harmonics(peaks, LowBin, spectra_);
        if (peaks.size() > MaxTracks) {
            peaks.resize(MaxTracks);
        }
        tracks_.follow(peaks, sum_);
        return;
    }
    // A locked tone is sought only near where it was last heard.
    const int lowest =
        std::clamp(static_cast<int>(std::ceil((*lock_hz_ - ToneLockToleranceHz) / BinHz)) - LowBin,
                   0, bins - 1);
    // Taking `lowest` as the lower bound leaves at least one bin to search, even for a lock
    // outside the band.
    const int highest =
        std::clamp(static_cast<int>(std::floor((*lock_hz_ + ToneLockToleranceHz) / BinHz)) - LowBin,
                   lowest, bins - 1);
    const BandPeak peak = strongest_peak(sum_, lowest, highest);
    tracks_.follow_locked(peak, sum_);
    // Without a peak the lock stays where it was, so a tone that fades is sought again at its last
    // place.
    if (peak.present()) {
        lock_hz_ = (LowBin + peak.bin) * BinHz;
    }
}

void ToneTracker::lock_tone(std::optional<double> hz) {
    lock_hz_ = hz;
    if (hz) {
        // Set at once, so that the estimates report the locked tone even before it is heard.
        held_hz_ = *hz;
        tracks_.keep_only(*hz / BinHz - LowBin, ToneLockToleranceHz / BinHz);
    }
}

} // namespace orvane::morse
