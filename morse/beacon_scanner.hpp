#pragma once

#include "baseband_frame.hpp"
#include "beacon_search.hpp"
#include "heard_beacon.hpp"
#include "stretch_evidence.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace morse {

/// Walks the baseband stream in overlapping stretches, each long enough to hold a beacon that
/// starts in its first part, and reports the beacons that pass the confidence gate.
class BeaconScanner {
public:
    /// Appends the next frame of the stream.
    void add(const BasebandFrame& frame) { frames_.push_back(frame); }

    /// Decodes every stretch that is complete; `at_end` decodes the rest as well.
    void scan(bool at_end, std::vector<HeardBeacon>& out);

    /// Keying speed of the last beacon heard, 0 before the first.
    double wpm() const { return wpm_; }

    /// Tone over noise in 2500 Hz while the key is down, from the last stretch with keying.
    double signal_db() const { return signal_db_; }

private:
    std::optional<HeardBeacon> decode_stretch(std::int64_t end);
    /// The dot length, near `guess`, at which the search explains the stretch best.
    double choose_unit(double guess, SearchRequest request, EvidenceByWidth& evidence);
    double longest_beacon_frames() const;
    bool tone_in(std::int64_t from, std::int64_t to) const;
    const BasebandFrame& at(std::int64_t frame) const {
        return frames_[static_cast<std::size_t>(frame - first_)];
    }

    std::deque<BasebandFrame> frames_;
    std::int64_t first_ = 0;  ///< stream index of frames_.front()
    std::int64_t cursor_ = 0; ///< earliest frame where the next beacon may start
    std::optional<double> locked_unit_;
    int misses_while_locked_ = 0;
    double wpm_ = 0.0;
    double signal_db_ = 0.0;
    BeaconSearch search_;
};

} // namespace morse
