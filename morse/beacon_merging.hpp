#pragma once

#include "morse/heard_beacon.hpp"

#include <cstdint>
#include <deque>
#include <vector>

namespace orvane::morse {

/// A beacon as one tone track heard it.
struct TrackBeacon {
    HeardBeacon beacon;
    std::uint32_t track = 0;
};

/// Whether `a` and `b` are one transmission heard on two tracks: they overlap in time and lie
/// close in tone (a keying sideband, or one tone handed from track to track) or read nearly
/// the same (one tone leaking into a neighbour's track).
bool same_transmission(const HeardBeacon& a, const HeardBeacon& b);

/// Whether `a` and `b` were keyed at the same time, in part at least.
bool keyed_together(const HeardBeacon& a, const HeardBeacon& b);

/// How well the audio supports `beacon`: the log of the probability that every character is right.
double line_support(const HeardBeacon& beacon);

/// Reports each transmission once however many tracks heard it: the copies that come within a
/// short hold of the first are compared and the best supported is kept; later copies are
/// dropped. Two different lines keyed at once on two tracks cannot both be the satellite's:
/// the one off the track that gave the last beacon (else the less supported) is reported with
/// every character unsure. Driven by stream time only, so the result does not depend on how
/// audio arrives.
class BeaconMerger {
public:
    /// Takes a beacon a track released when the stream had reached `now_s`.
    void add(TrackBeacon found, double now_s);

    /// Appends to `out`, oldest first, the beacons whose hold has passed at `now_s`; `at_end`:
    /// every beacon still held.
    void release(double now_s, bool at_end, std::vector<TrackBeacon>& out);

private:
    struct Held {
        TrackBeacon found;
        double release_s = 0.0;
    };

    /// Marks `loser` unsure against `winner`, both keyed at once on two tracks.
    bool loses_to(const TrackBeacon& loser, const TrackBeacon& winner) const;

    std::vector<Held> held_;
    std::deque<TrackBeacon> reported_; ///< recent reports, for copies that come late
    std::uint32_t beacon_track_ = 0;   ///< track of the last beacon reported sure of its place
};

} // namespace orvane::morse
