/*
 * Turns a stream of sound samples into beacons, for several tones at once. Pushed samples are
 * cleaned, resampled to the working rate and queued, while the tone tracker reads the same samples
 * and reports its estimates of the tones later. Frames are mixed only once an estimate at or
 * beyond them has settled, each followed track feeding a decoder of its own. What the decoders
 * find passes through one merger, and what that releases waits until the caller takes it. `finish`
 * must come last to get the beacons still held in the chain; samples pushed after it are ignored.
 */
#include "morse/beacon_listener.hpp"

#include "morse/beacon_merging.hpp"
#include "morse/keying_speed.hpp"
#include "morse/resampler.hpp"
#include "morse/sample_guard.hpp"
#include "morse/tone_tracker.hpp"
#include "morse/track_decoder.hpp"
#include "morse/working_rate.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace orvane::morse {

namespace {

/// Frames before a new track's first estimate that its decoder also reads: the averaged
/// spectra see a weak tone only once it has lasted a while, and its keying began before.
constexpr std::int64_t LeadFrames = static_cast<std::int64_t>(2.0 * FrameRateHz);

} // namespace

/// The signal chain: rate conversion, tone tracking, then for each tone followed its own
/// mixing to baseband and scanner, and the merging of what the tracks heard.
struct BeaconListener::Chain {
    explicit Chain(double rate) : sample_rate(rate), resampler(rate, WorkingRateHz) {}

    void take_working(std::span<const float> working);
    void mix(bool at_end);
    void mix_frame(std::size_t point);
    TrackDecoder& decoder_for(const TrackPoint& track, std::int64_t frame);
    void retire_missing(const TonePoints& now);
    void choose_primary(const TonePoints& now);
    void release(bool at_end);
    /// Working-rate samples of frame `frame`, which must still be kept.
    std::span<const float> frame_samples(std::int64_t frame) const {
        return std::span<const float>(working).subspan(
            static_cast<std::size_t>(frame * SamplesPerFrame - working_first), SamplesPerFrame);
    }

    double sample_rate;
    // Counted at the input rate, before resampling, so dividing by `sample_rate` gives seconds of
    // the caller's audio.
    std::int64_t samples_in = 0;
    bool finished = false;
    SampleGuard guard;
    Resampler resampler;
    ToneTracker tracker;
    std::vector<TrackDecoder> decoders;
    BeaconMerger merger;
    // Dot length in baseband frames, not seconds; empty while the speed is left open. Kept here so
    // that decoders created later get it too.
    std::optional<double> fixed_unit;
    // Scratch buffer for one push, cleared before each use and kept as a member to reuse its
    // memory.
    std::vector<float> converted;
    std::vector<TonePoints> new_points;
    std::vector<TonePoints> points; ///< settled tone estimates not yet behind the mixer
    std::vector<float> working;     ///< working-rate samples from a lead before the mixer on
    std::int64_t working_first = 0; ///< stream index of working.front()
    std::int64_t next_frame = 0;    ///< next baseband frame to mix
    // Scratch for one decoder's scan; it must be cleared before each scan, since its contents are
    // then filed under that decoder's track.
    std::vector<HeardBeacon> found;
    std::vector<TrackBeacon> released;
    // Released beacons waiting for `take_beacons`.
    std::vector<HeardBeacon> heard;
    // Newest estimate from the tracker, read by `status`; it outlives the trimming of `points`.
    TonePoints latest;
    std::uint32_t beacon_track = 0; ///< track of the last beacon reported
    std::uint32_t primary = 0;      ///< track whose beacons are looked for after each word gap
    double beacon_wpm = 0.0;
    double beacon_signal_db = 0.0;
};

// Queues the samples and the estimates they settle; `mix` consumes both. The tracker may return no
// estimate for a call, and `latest` then keeps its previous value.
void BeaconListener::Chain::take_working(std::span<const float> samples) {
    working.insert(working.end(), samples.begin(), samples.end());
    new_points.clear();
    tracker.process(samples, new_points);
    points.insert(points.end(), new_points.begin(), new_points.end());
    if (!new_points.empty()) {
        latest = new_points.back();
    }
}

// Finds the decoder of a track or starts one. Starting one may move the others in the vector, so
// the returned reference holds only until the next call that adds or erases a decoder.
TrackDecoder& BeaconListener::Chain::decoder_for(const TrackPoint& track, std::int64_t frame) {
    for (TrackDecoder& decoder : decoders) {
        if (decoder.track() == track.track) {
            return decoder;
        }
    }
    // Rounded up to the first frame whose samples are all still in `working`.
    const std::int64_t kept_from = (working_first + SamplesPerFrame - 1) / SamplesPerFrame;
    // At 2.5 ms a frame the lead is 800 frames: a track first seen at frame 1000 is read from
    // frame 200, one first seen at frame 300 from frame 0.
    const std::int64_t first = std::max(frame - LeadFrames, kept_from);
    TrackDecoder& decoder = decoders.emplace_back(track.track, first);
    decoder.fix_unit(fixed_unit);
    // No estimate of this track exists for the lead, so its first tone and noise are used
    // throughout and the tone is marked as not present. The current frame is left out because
    // `mix_frame` adds it next.
    for (std::int64_t lead = first; lead < frame; ++lead) {
        decoder.add(frame_samples(lead), track.tone_hz, track.frame_noise, false);
    }
    return decoder;
}

// Drops the decoders of tracks absent from `now`, after a last scan that hands their remaining
// beacons to the merger; erasing first would lose those.
void BeaconListener::Chain::retire_missing(const TonePoints& now) {
    for (auto decoder = decoders.begin(); decoder != decoders.end();) {
        const bool followed =
            std::any_of(now.tracks.begin(), now.tracks.end(),
                        [&](const TrackPoint& track) { return track.track == decoder->track(); });
        if (followed) {
            ++decoder;
            continue;
        }
        found.clear();
        decoder->scan(true, found);
        const double now_s = static_cast<double>(next_frame) / FrameRateHz;
        for (HeardBeacon& beacon : found) {
            merger.add({std::move(beacon), decoder->track()}, now_s);
        }
        decoder = decoders.erase(decoder);
    }
}

// Picks the one track that gets early looks. With no strongest tone, the present choice stays as
// long as its track is followed, and falls back to 0, no track, after that.
void BeaconListener::Chain::choose_primary(const TonePoints& now) {
    const auto followed = [&](std::uint32_t track) {
        return track != 0 &&
               std::any_of(now.tracks.begin(), now.tracks.end(),
                           [&](const TrackPoint& point) { return point.track == track; });
    };
    // The early looks after each word gap are what a search costs most on busy bands: they
    // go to the track that gave the last beacon, else to the strongest tone; the other tracks
    // find their beacons in the long stretches, later.
    if (followed(beacon_track)) {
        primary = beacon_track;
    } else if (now.strongest >= 0) {
        primary = now.tracks[static_cast<std::size_t>(now.strongest)].track;
    } else if (!followed(primary)) {
        primary = 0;
    }
}

// Mixes frame `next_frame` for every followed track, then scans and releases. `point` is the
// estimate at or before the frame's centre, or the first one if the frame precedes them all.
void BeaconListener::Chain::mix_frame(std::size_t point) {
    const std::int64_t frame = next_frame;
    const double centre = (static_cast<double>(frame) + 0.5) * SamplesPerFrame;
    const TonePoints& before = points[point];
    const TonePoints& after = point + 1 < points.size() ? points[point + 1] : before;
    // Estimates centred on samples 1000 and 2000 give a frame centred on 1250 a share of 0.25, so
    // a tone going from 600 to 608 Hz is mixed at 602 Hz. The clamp holds the first estimate for
    // frames before it, and with no later estimate the share stays 0.
    double share = 0.0;
    if (after.centre_sample > before.centre_sample) {
        share = std::clamp((centre - static_cast<double>(before.centre_sample)) /
                               static_cast<double>(after.centre_sample - before.centre_sample),
                           0.0, 1.0);
    }
    // Retiring comes before the decoders are fed, so a track that has gone is closed with only its
    // own frames.
    retire_missing(before);
    choose_primary(before);
    for (std::size_t s = 0; s < MaxTracks; ++s) {
        const TrackPoint& from = before.tracks[s];
        if (from.track == 0) {
            continue;
        }
        // Between two estimates the tone is taken to move linearly, as Doppler drift does.
        const TrackPoint& to = after.tracks[s].track == from.track ? after.tracks[s] : from;
        const double tone_hz = from.tone_hz + share * (to.tone_hz - from.tone_hz);
        const double noise = from.frame_noise + share * (to.frame_noise - from.frame_noise);
        TrackDecoder& decoder = decoder_for(from, frame);
        decoder.set_early_looks(from.track == primary);
        decoder.add(frame_samples(frame), tone_hz, noise, from.tone_present || to.tone_present);
    }
    // Advanced before the scans, so the time given to the merger is the end of the frame just
    // added.
    ++next_frame;
    // Each frame is scanned as it comes, so what the tracks release, and so the merging,
    // falls at the same frames however the audio arrives.
    const double now_s = static_cast<double>(next_frame) / FrameRateHz;
    for (TrackDecoder& decoder : decoders) {
        found.clear();
        decoder.scan(false, found);
        for (HeardBeacon& beacon : found) {
            merger.add({std::move(beacon), decoder.track()}, now_s);
        }
    }
    release(false);
}

// Moves what the merger lets go into `heard` and remembers the last beacon's track, speed and
// signal. If that track's decoder has already been retired, the signal level of an earlier beacon
// stays.
void BeaconListener::Chain::release(bool at_end) {
    released.clear();
    merger.release(static_cast<double>(next_frame) / FrameRateHz, at_end, released);
    for (TrackBeacon& beacon : released) {
        beacon_track = beacon.track;
        beacon_wpm = beacon.beacon.wpm;
        for (const TrackDecoder& decoder : decoders) {
            if (decoder.track() == beacon.track) {
                beacon_signal_db = decoder.signal_db();
            }
        }
        heard.push_back(std::move(beacon.beacon));
    }
}

// Mixes every whole frame that has both its samples and a settled estimate, then trims the queues.
void BeaconListener::Chain::mix(bool at_end) {
    if (points.empty()) {
        return;
    }
    const std::int64_t working_end = working_first + static_cast<std::int64_t>(working.size());
    // Frames past the newest estimate wait for the next one, so that the tone can be interpolated
    // between two. At the end none will follow, so the last estimate is held over the remaining
    // whole frames; a final part of a frame is not mixed.
    const std::int64_t settled_end = at_end ? working_end : points.back().centre_sample;
    std::size_t point = 0;
    while ((next_frame + 1) * SamplesPerFrame <= std::min(working_end, settled_end)) {
        const double centre = (static_cast<double>(next_frame) + 0.5) * SamplesPerFrame;
        while (point + 1 < points.size() &&
               static_cast<double>(points[point + 1].centre_sample) <= centre) {
            ++point;
        }
        mix_frame(point);
    }
    // The estimate at `point` itself stays, because the next frame still interpolates from it.
    if (point > 0) {
        points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(point));
    }
    // Samples of the lead a new track's decoder reads are kept behind the mixer.
    const std::int64_t keep_from =
        std::max<std::int64_t>(0, (next_frame - LeadFrames) * SamplesPerFrame);
    // The cut falls on a frame boundary, and `working_first` must move with it, or `frame_samples`
    // would return the wrong samples.
    if (keep_from > working_first) {
        working.erase(working.begin(),
                      working.begin() + static_cast<std::ptrdiff_t>(keep_from - working_first));
        working_first = keep_from;
    }
}

BeaconListener::BeaconListener(double sample_rate_hz) {
    // Written as a negated range check so that a NaN rate, which fails every comparison, is
    // refused too.
    if (!(sample_rate_hz >= MinInputRateHz && sample_rate_hz <= MaxInputRateHz)) {
        throw std::invalid_argument("sample rate " + std::to_string(sample_rate_hz) +
                                    " Hz is outside 8000-96000 Hz");
    }
    chain_ = std::make_unique<Chain>(sample_rate_hz);
}

// Defined here, where `Chain` is a complete type. A moved-from listener has no chain, so it may
// only be destroyed or assigned to.
BeaconListener::~BeaconListener() = default;
BeaconListener::BeaconListener(BeaconListener&&) noexcept = default;
BeaconListener& BeaconListener::operator=(BeaconListener&&) noexcept = default;

// Runs one piece of audio through the whole chain; beacons it completes are ready for
// `take_beacons` on return.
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
}

// Averages the channels into one: a stereo frame of 0.5 and -0.1 becomes 0.2. Blocks of at most
// 4096 frames bound the extra memory. The sample guard sees the average, so dropouts count frames,
// not single channel samples.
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

// Drains the chain in signal order: the resampler's tail must reach the tracker before the tracker
// is flushed, and all frames must be mixed before the decoders' last scan and the merger's final
// release. A second call does nothing.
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
    const double now_s = static_cast<double>(chain.next_frame) / FrameRateHz;
    for (TrackDecoder& decoder : chain.decoders) {
        chain.found.clear();
        decoder.scan(true, chain.found);
        for (HeardBeacon& beacon : chain.found) {
            chain.merger.add({std::move(beacon), decoder.track()}, now_s);
        }
    }
    chain.release(true);
}

void BeaconListener::lock_tone(std::optional<double> hz) {
    chain_->tracker.lock_tone(hz);
}

// Clamps the speed to the supported range and converts it to a dot length in frames. It applies to
// running decoders at once; an empty value lifts the restriction.
void BeaconListener::fix_speed(std::optional<double> wpm) {
    std::optional<double> unit;
    if (wpm) {
        unit = unit_seconds(std::clamp(*wpm, SlowestWpm, FastestWpm)) * FrameRateHz;
    }
    chain_->fixed_unit = unit;
    for (TrackDecoder& decoder : chain_->decoders) {
        decoder.fix_unit(unit);
    }
}

void BeaconListener::set_spectrum_observer(SpectrumObserver observer) {
    chain_->tracker.set_spectrum_observer(std::move(observer));
}

// Hands over each beacon once: the swap leaves `heard` empty.
std::vector<HeardBeacon> BeaconListener::take_beacons() {
    std::vector<HeardBeacon> taken;
    taken.swap(chain_->heard);
    return taken;
}

ListenerStatus BeaconListener::status() const {
    const Chain& chain = *chain_;
    const TonePoints& latest = chain.latest;
    // The track that gave the last beacon while it is followed; else the strongest tone.
    const TrackPoint* shown = nullptr;
    for (const TrackPoint& track : latest.tracks) {
        if (track.track != 0 && track.track == chain.beacon_track) {
            shown = &track;
        }
    }
    if (shown == nullptr && latest.strongest >= 0) {
        shown = &latest.tracks[static_cast<std::size_t>(latest.strongest)];
    }
    // Speed and signal level describe the last beacon released and are 0 before the first,
    // whichever tone is shown.
    ListenerStatus status;
    status.tone_present = shown != nullptr && shown->tone_present;
    status.tone_hz = shown != nullptr ? shown->tone_hz : latest.tone_hz;
    status.tone_locked = chain.tracker.locked_tone().has_value();
    status.wpm = chain.beacon_wpm;
    status.signal_db = chain.beacon_signal_db;
    return status;
}

SampleDropouts BeaconListener::dropouts() const {
    SampleDropouts dropouts;
    dropouts.samples = chain_->guard.replaced();
    if (const auto first = chain_->guard.first_replaced()) {
        // The guard works ahead of the resampler, so its index is divided by the input rate.
        dropouts.first_s = static_cast<double>(*first) / chain_->sample_rate;
    }
    return dropouts;
}

double BeaconListener::seconds_heard() const {
    return static_cast<double>(chain_->samples_in) / chain_->sample_rate;
}

} // namespace orvane::morse
