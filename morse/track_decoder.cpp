#include "morse/track_decoder.hpp"

#include "morse/working_rate.hpp"

namespace orvane::morse {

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
}

void TrackDecoder::scan(bool at_end, std::vector<HeardBeacon>& out) {
    found_.clear();
    scanner_.scan(at_end, found_);
    for (HeardBeacon& beacon : found_) {
        beacon.time_offset_s += static_cast<double>(first_frame_) / FrameRateHz;
        out.push_back(std::move(beacon));
    }
}

} // namespace orvane::morse
