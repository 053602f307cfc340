/*
 * Sifts the beacons that several tone tracks heard into one time-ordered list. A new beacon is
 * first checked against those already reported and those still held, to catch copies, and then
 * against the same two sets for rivals keyed at the same time. What remains waits in a short hold
 * until release() passes it on. Each release also feeds later decisions, through the list of
 * recent reports and the track last believed.
 */
#include "morse/beacon_merging.hpp"

#include "morse/beacon_format.hpp"
#include "morse/line_keying.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::morse {

namespace {

/// Copies of one transmission from tracks within this distance of each other: sidebands and
/// handovers lie within it, a neighbouring QSO's track (150 Hz and more) outside.
constexpr double CloseToneHz = 120.0;
/// Characters two readings of one transmission share at least, when they lie further apart.
constexpr int SharedCharacters = 7;
/// Stream seconds a beacon waits for copies from other tracks: their word gaps end within a
/// few dots of each other.
constexpr double HoldSeconds = 0.5;
/// Reports kept for comparison with copies that come later, in stream seconds.
constexpr double ReportedSeconds = 60.0;
} // namespace

bool same_transmission(const HeardBeacon& a, const HeardBeacon& b) {
    const double fastest = std::max({a.wpm, b.wpm, 1.0});
    // The faster of the two speeds gives the shorter line, so the tighter limit; the floor of 1
    // keeps a zero speed from dividing by zero.
    const double shortest_s = ShortestBeaconUnits * 1.2 / fastest;
    if (std::abs(a.time_offset_s - b.time_offset_s) >= 0.5 * shortest_s) {
        return false;
    }
    if (std::abs(a.tone_hz - b.tone_hz) <= CloseToneHz) {
        return true;
    }
    int shared = 0;
    // Characters are compared place by place, so a reading shifted by one character shares few.
    for (std::size_t i = 0; i < a.line.size() && i < b.line.size(); ++i) {
        shared += a.line[i] == b.line[i] ? 1 : 0;
    }
    return shared >= SharedCharacters;
}

bool keyed_together(const HeardBeacon& a, const HeardBeacon& b) {
    return a.time_offset_s < b.time_offset_s + keyed_seconds(b) &&
           b.time_offset_s < a.time_offset_s + keyed_seconds(a);
}

double line_support(const HeardBeacon& beacon) {
    double support = 0.0;
    for (const CharGuess& guess : beacon.chars) {
        // The floor makes a zero confidence cost about 27.6 instead of minus infinity, so such
        // lines can still be ranked.
        support += std::log(std::max(guess.confidence, 1e-12));
    }
    return support;
}

bool BeaconMerger::loses_to(const TrackBeacon& loser, const TrackBeacon& winner) const {
    if (winner.track == beacon_track_ || loser.track == beacon_track_) {
        return winner.track == beacon_track_;
    }
    return line_support(winner.beacon) > line_support(loser.beacon);
}

void BeaconMerger::add(TrackBeacon found, double now_s) {
    const auto copy_of = [&](const TrackBeacon& other) {
        return same_transmission(other.beacon, found.beacon);
    };
    // A reported beacon has already been handed out, so a late copy is dropped even if better
    // supported.
    if (std::any_of(reported_.begin(), reported_.end(), copy_of)) {
        return;
    }
    for (Held& held : held_) {
        if (copy_of(held.found)) {
            if (line_support(found.beacon) > line_support(held.found.beacon)) {
                // Only the reading is replaced: the release time stays the first copy's, so
                // further copies can't prolong the hold.
                held.found = std::move(found);
            }
            return;
        }
    }
    const auto rival = [&](const TrackBeacon& other) {
        return other.track != found.track && keyed_together(other.beacon, found.beacon);
    };
    for (const TrackBeacon& other : reported_) {
        if (rival(other)) {
            // The earlier report can no longer be changed, so the newcomer is marked whichever
            // track it is on.
            mark_line_unsure(found.beacon);
        }
    }
    for (Held& held : held_) {
        if (rival(held.found)) {
            if (loses_to(found, held.found)) {
                mark_line_unsure(found.beacon);
            } else {
                mark_line_unsure(held.found.beacon);
            }
        }
    }
    held_.push_back({std::move(found), now_s + HoldSeconds});
}

void BeaconMerger::release(double now_s, bool at_end, std::vector<TrackBeacon>& out) {
    const auto due = [&](const Held& held) { return at_end || held.release_s <= now_s; };
    std::vector<TrackBeacon> released;
    for (Held& held : held_) {
        if (due(held)) {
            released.push_back(std::move(held.found));
        }
    }
    // The test reads only the release time, which moving the beacon out left intact.
    std::erase_if(held_, due);
    std::sort(released.begin(), released.end(), [](const TrackBeacon& a, const TrackBeacon& b) {
        return a.beacon.time_offset_s < b.beacon.time_offset_s;
    });
    for (TrackBeacon& found : released) {
        const bool rival = std::all_of(found.beacon.chars.begin(), found.beacon.chars.end(),
                                       [](const CharGuess& guess) { return guess.uncertain; });
        if (!rival) {
            // A line with every character unsure must not decide which track wins later conflicts.
            beacon_track_ = found.track;
        }
        reported_.push_back(found);
        out.push_back(std::move(found));
    }
    while (!reported_.empty() && reported_.front().beacon.time_offset_s < now_s - ReportedSeconds) {
        reported_.pop_front();
    }
}

} // namespace orvane::morse
