#include "morse/track_decoder.hpp"

#include "morse/keying_speed.hpp"
#include "morse/line_keying.hpp"
#include "morse/working_rate.hpp"

#include <cmath>

namespace orvane::morse {

namespace {

/// Frames kept for the check of each line: a line comes out at the latest when the long
/// stretch it starts in is complete, a slow beacon's length and more after its start.
constexpr std::size_t CheckedFrames = static_cast<std::size_t>(48.0 * FrameRateHz);
/// Share of a line's textbook length that is checked from its start: a sender with shorter
/// dahs, or a speed read a little slow, ends earlier, and what follows its end must not count.
/// A word gap within the first share is surely inside the line, which is dropped; one in the
/// rest may be the gap after it, and the line is only reported unsure.
constexpr double SurelyInsideShare = 0.85;
constexpr double CheckedShare = 0.95;

} // namespace

TrackDecoder::TrackDecoder(std::uint32_t track, std::int64_t first_frame)
    : track_(track), first_frame_(first_frame) {}

void TrackDecoder::add(std::span<const float> samples, double tone_hz, double noise,
                       bool tone_present) {
    BasebandFrame frame;
    frame.sum = downconverter_.mix_frame(samples, tone_hz);
    frame.noise = static_cast<float>(noise);
    frame.tone_hz = static_cast<float>(tone_hz);
    frame.tone_present = tone_present;
    scanner_.add(frame);
    sums_.push_back(frame.sum);
    noise_.push_back(frame.noise);
    if (sums_.size() > CheckedFrames) {
        sums_.pop_front();
        noise_.pop_front();
    }
    ++added_;
}

TrackDecoder::GapCheck TrackDecoder::check_gaps(const HeardBeacon& beacon) const {
    const std::int64_t kept_from = added_ - static_cast<std::int64_t>(sums_.size());
    const std::int64_t from = std::lround(beacon.time_offset_s * FrameRateHz);
    const std::int64_t to = from + std::lround(CheckedShare * keyed_seconds(beacon) * FrameRateHz);
    if (from < kept_from || to > added_ || to <= from) {
        return GapCheck::None;
    }
    const auto first = static_cast<std::ptrdiff_t>(from - kept_from);
    const auto last = static_cast<std::ptrdiff_t>(to - kept_from);
    const std::vector<std::complex<float>> sums(sums_.begin() + first, sums_.begin() + last);
    const std::vector<float> noise(noise_.begin() + first, noise_.begin() + last);
    const std::optional<std::size_t> gap =
        word_gap_inside(sums, noise, unit_seconds(std::max(beacon.wpm, 1.0)) * FrameRateHz,
                        beacon.character_gap_dots);
    if (!gap) {
        return GapCheck::None;
    }
    return static_cast<double>(*gap) <=
                   SurelyInsideShare / CheckedShare * static_cast<double>(to - from)
               ? GapCheck::Inside
               : GapCheck::NearTheEnd;
}

void TrackDecoder::scan(bool at_end, std::vector<HeardBeacon>& out) {
    found_.clear();
    scanner_.scan(at_end, found_);
    for (HeardBeacon& beacon : found_) {
        const GapCheck gap = check_gaps(beacon);
        if (gap == GapCheck::Inside) {
            continue;
        }
        if (gap == GapCheck::NearTheEnd) {
            mark_line_unsure(beacon);
        }
        beacon.time_offset_s += static_cast<double>(first_frame_) / FrameRateHz;
        out.push_back(std::move(beacon));
    }
}

} // namespace orvane::morse
