/*
 * Plays a rendered recording into the beacon listener block by block, as a live source would
 * deliver it, and extracts the decoded lines for comparison.
 */
#include "tests/morse/support/recording_listener.hpp"

#include "morse/beacon_listener.hpp"

#include <algorithm>

namespace orvane::cwgen {

std::vector<orvane::morse::HeardBeacon> listen(const Recording& recording,
                                               std::size_t block_frames) {
    orvane::morse::BeaconListener listener(recording.sample_rate_hz);
    const auto channels = static_cast<std::size_t>(recording.channels);
    const std::size_t frames = recording.samples.size() / channels;
    // Counts in frames, while the data offset is in samples, hence the factor of channels.
    // block_frames must be above zero for the loop to advance; the last block is cut to what
    // remains.
    for (std::size_t at = 0; at < frames; at += block_frames) {
        listener.push_interleaved(recording.samples.data() + at * channels,
                                  std::min(block_frames, frames - at), recording.channels);
    }
    listener.finish();
    return listener.take_beacons();
}

std::vector<std::string> lines_of(const std::vector<orvane::morse::HeardBeacon>& heard) {
    std::vector<std::string> lines;
    lines.reserve(heard.size());
    for (const orvane::morse::HeardBeacon& beacon : heard) {
        lines.push_back(beacon.line);
    }
    return lines;
}

} // namespace orvane::cwgen
