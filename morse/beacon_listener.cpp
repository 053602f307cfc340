#include "morse/beacon_listener.hpp"

#include "morse/beacon_scanner.hpp"
#include "morse/downconverter.hpp"
#include "morse/keying_speed.hpp"
#include "morse/resampler.hpp"
#include "morse/sample_guard.hpp"
#include "morse/tone_tracker.hpp"
#include "morse/working_rate.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace orvane::morse {

/// The signal chain: rate conversion, tone tracking, mixing to baseband, then the scanner.
struct BeaconListener::Chain {
    explicit Chain(double rate) : sample_rate(rate), resampler(rate, WorkingRateHz) {}

    void take_working(std::span<const float> working);
    void mix(bool at_end);

    double sample_rate;
    std::int64_t samples_in = 0;
    bool finished = false;
    SampleGuard guard;
    Resampler resampler;
    ToneTracker tracker;
    Downconverter downconverter;
    BeaconScanner scanner;
    std::vector<float> converted;
    std::vector<TrackPoint> new_points;
    std::vector<TrackPoint> points; ///< settled tone estimates not yet behind the mixer
    std::vector<float> working;     ///< working-rate samples not yet mixed
    std::int64_t working_first = 0; ///< stream index of working.front()
    std::vector<HeardBeacon> heard;
    TrackPoint latest;
};

void BeaconListener::Chain::take_working(std::span<const float> samples) {
    working.insert(working.end(), samples.begin(), samples.end());
    new_points.clear();
    tracker.process(samples, new_points);
    points.insert(points.end(), new_points.begin(), new_points.end());
    if (!new_points.empty()) {
        latest = new_points.back();
    }
}

void BeaconListener::Chain::mix(bool at_end) {
    if (points.empty()) {
        return;
    }
    const std::int64_t settled_end = at_end
                                         ? working_first + static_cast<std::int64_t>(working.size())
                                         : points.back().centre_sample;
    std::size_t used = 0;
    std::size_t point = 0;
    while (working.size() - used >= SamplesPerFrame &&
           working_first + static_cast<std::int64_t>(used) + SamplesPerFrame <= settled_end) {
        const double centre = static_cast<double>(working_first + static_cast<std::int64_t>(used)) +
                              0.5 * SamplesPerFrame;
        while (point + 1 < points.size() &&
               static_cast<double>(points[point + 1].centre_sample) <= centre) {
            ++point;
        }
        // Between two estimates the tone is taken to move linearly, as Doppler drift does.
        const TrackPoint& before = points[point];
        const TrackPoint& after = point + 1 < points.size() ? points[point + 1] : before;
        double share = 0.0;
        if (after.centre_sample > before.centre_sample) {
            share = std::clamp((centre - static_cast<double>(before.centre_sample)) /
                                   static_cast<double>(after.centre_sample - before.centre_sample),
                               0.0, 1.0);
        }
        const double tone_hz = before.tone_hz + share * (after.tone_hz - before.tone_hz);
        BasebandFrame frame;
        frame.sum = downconverter.mix_frame(
            std::span<const float>(working).subspan(used, SamplesPerFrame), tone_hz);
        frame.noise = static_cast<float>(before.frame_noise +
                                         share * (after.frame_noise - before.frame_noise));
        frame.tone_hz = static_cast<float>(tone_hz);
        frame.tone_present = before.tone_present || after.tone_present;
        scanner.add(frame);
        used += SamplesPerFrame;
    }
    working.erase(working.begin(), working.begin() + static_cast<std::ptrdiff_t>(used));
    working_first += static_cast<std::int64_t>(used);
    if (point > 0) {
        points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(point));
    }
}

BeaconListener::BeaconListener(double sample_rate_hz) {
    if (!(sample_rate_hz >= MinInputRateHz && sample_rate_hz <= MaxInputRateHz)) {
        throw std::invalid_argument("sample rate " + std::to_string(sample_rate_hz) +
                                    " Hz is outside 8000-96000 Hz");
    }
    chain_ = std::make_unique<Chain>(sample_rate_hz);
}

BeaconListener::~BeaconListener() = default;
BeaconListener::BeaconListener(BeaconListener&&) noexcept = default;
BeaconListener& BeaconListener::operator=(BeaconListener&&) noexcept = default;

void BeaconListener::push(std::span<const float> samples) {
    Chain& chain = *chain_;
    if (chain.finished || samples.empty()) {
        return;
    }
    const std::span<const float> mono = chain.guard.clean(samples);
    chain.samples_in += static_cast<std::int64_t>(mono.size());
    chain.converted.clear();
    chain.resampler.process(mono, chain.converted);
    chain.take_working(chain.converted);
    chain.mix(false);
    chain.scanner.scan(false, chain.heard);
}

void BeaconListener::push_interleaved(const float* samples, std::size_t frames, int channels) {
    if (channels <= 1) {
        push(std::span<const float>(samples, frames));
        return;
    }
    constexpr std::size_t Block = 4096;
    std::vector<float> mono(std::min(frames, Block));
    for (std::size_t done = 0; done < frames; done += Block) {
        const std::size_t count = std::min(Block, frames - done);
        for (std::size_t f = 0; f < count; ++f) {
            const float* frame = samples + (done + f) * static_cast<std::size_t>(channels);
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c) {
                sum += frame[c];
            }
            mono[f] = sum / static_cast<float>(channels);
        }
        push(std::span<const float>(mono.data(), count));
    }
}

void BeaconListener::finish() {
    Chain& chain = *chain_;
    if (chain.finished) {
        return;
    }
    chain.finished = true;
    chain.converted.clear();
    chain.resampler.flush(chain.converted);
    chain.take_working(chain.converted);
    chain.new_points.clear();
    chain.tracker.flush(chain.new_points);
    chain.points.insert(chain.points.end(), chain.new_points.begin(), chain.new_points.end());
    if (!chain.new_points.empty()) {
        chain.latest = chain.new_points.back();
    }
    chain.mix(true);
    chain.scanner.scan(true, chain.heard);
}

void BeaconListener::lock_tone(std::optional<double> hz) {
    chain_->tracker.lock_tone(hz);
}

void BeaconListener::fix_speed(std::optional<double> wpm) {
    std::optional<double> unit;
    if (wpm) {
        unit = unit_seconds(std::clamp(*wpm, SlowestWpm, FastestWpm)) * FrameRateHz;
    }
    chain_->scanner.fix_unit(unit);
}

void BeaconListener::set_spectrum_observer(SpectrumObserver observer) {
    chain_->tracker.set_spectrum_observer(std::move(observer));
}

std::vector<HeardBeacon> BeaconListener::take_beacons() {
    std::vector<HeardBeacon> taken;
    taken.swap(chain_->heard);
    return taken;
}

ListenerStatus BeaconListener::status() const {
    ListenerStatus status;
    status.tone_present = chain_->latest.tone_present;
    status.tone_hz = chain_->latest.tone_hz;
    status.tone_locked = chain_->tracker.locked_tone().has_value();
    status.wpm = chain_->scanner.wpm();
    status.signal_db = chain_->scanner.signal_db();
    return status;
}

SampleDropouts BeaconListener::dropouts() const {
    SampleDropouts dropouts;
    dropouts.samples = chain_->guard.replaced();
    if (const auto first = chain_->guard.first_replaced()) {
        dropouts.first_s = static_cast<double>(*first) / chain_->sample_rate;
    }
    return dropouts;
}

double BeaconListener::seconds_heard() const {
    return static_cast<double>(chain_->samples_in) / chain_->sample_rate;
}

} // namespace orvane::morse
