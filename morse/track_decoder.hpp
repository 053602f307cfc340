#pragma once

#include "morse/beacon_scanner.hpp"
#include "morse/downconverter.hpp"
#include "morse/heard_beacon.hpp"

#include <complex>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace orvane::morse {

/// Decodes the beacons on one tone track: mixes the track's tone to baseband and scans the
/// frames from where the track starts. A line whose keying plainly holds a word gap is two
/// words of other keying: it is not reported, or reported unsure where the gap may be the one
/// after it.
class TrackDecoder {
public:
    /// Decodes track `track` from baseband frame `first_frame` of the stream on.
    TrackDecoder(std::uint32_t track, std::int64_t first_frame);

    std::uint32_t track() const { return track_; }

    /// Mixes the next frame of working-rate samples at `tone_hz` and adds it with the noise
    /// expected in it and whether the tracker heard the tone.
    void add(std::span<const float> samples, double tone_hz, double noise, bool tone_present);

    /// Decodes what is complete (`at_end`: all of it), appending the beacons with their times
    /// from the start of the stream.
    void scan(bool at_end, std::vector<HeardBeacon>& out);

    /// Reads every beacon at a dot of `unit_frames`; none: at the speed the keying shows.
    void fix_unit(std::optional<double> unit_frames) { scanner_.fix_unit(unit_frames); }

    /// Whether beacons are also looked for after each word gap, or only in the long stretches.
    void set_early_looks(bool on) { scanner_.set_early_looks(on); }

    /// Tone over noise in 2500 Hz of the last stretch with keying.
    double signal_db() const { return scanner_.signal_db(); }

private:
    std::uint32_t track_;
    std::int64_t first_frame_;
    Downconverter downconverter_;
    BeaconScanner scanner_;
    enum class GapCheck { None, Inside, NearTheEnd };
    /// Whether and where the frames under `beacon` show a word gap.
    GapCheck check_gaps(const HeardBeacon& beacon) const;

    std::vector<HeardBeacon> found_;
    std::deque<std::complex<float>> sums_; ///< recent frames, for the check of each line
    std::deque<float> noise_;
    std::int64_t added_ = 0; ///< frames added so far
};

} // namespace orvane::morse
