#pragma once

#include "morse/baseband_frame.hpp"
#include "morse/beacon_search.hpp"
#include "morse/heard_beacon.hpp"
#include "morse/line_reading.hpp"
#include "morse/stretch_evidence.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace orvane::morse {

/// Walks the baseband stream in overlapping stretches, each long enough to hold a beacon that
/// starts in its first part, and reports the beacons that pass the confidence gate.
///
/// A beacon is released early, as soon as the word gap after it has been heard and the search
/// over what is buffered reads it through the gate; the long stretches remain for the rest.
/// The early looks fall at fixed points of the stream, so the result does not depend on how
/// the frames arrive.
class BeaconScanner {
public:
    /// Appends the next frame of the stream.
    void add(const BasebandFrame& frame) { frames_.push_back(frame); }

    /// Decodes every stretch that is complete; `at_end` decodes the rest as well.
    void scan(bool at_end, std::vector<HeardBeacon>& out);

    /// Reads every stretch at a dot of `unit_frames` (give or take the least step) instead of
    /// the speed the keying shows; none: the speed is found again from the keying.
    void fix_unit(std::optional<double> unit_frames);

    /// Whether beacons are also looked for after each word gap (the default), or only in the
    /// long stretches, later but at a fraction of the cost.
    void set_early_looks(bool on) { early_looks_ = on; }

    /// Keying speed of the last beacon heard, 0 before the first.
    double wpm() const { return wpm_; }

    /// Tone over noise in 2500 Hz while the key is down, from the last stretch with keying.
    double signal_db() const { return signal_db_; }

private:
    /// A line read from the frames before some end, not yet reported.
    struct Candidate {
        Reading reading;
        double unit = 0.0;       ///< dot length it was read at
        std::int64_t begin = 0;  ///< stream index of the stretch's first frame
        bool own_timing = false; ///< read with the sender's lengths as measured in the keying
    };

    /// The line starting earliest between the cursor and `last_start` whose reading passes the
    /// gate, from the frames before `end`; changes nothing.
    std::optional<Candidate> find_line(std::int64_t end, std::int64_t last_start);
    /// Reports `candidate`: takes its speed and moves the cursor past it.
    HeardBeacon accept(const Candidate& candidate);
    /// A stretch without a beacon: a locked speed is dropped after a few of these.
    void note_miss();
    /// Early look at the frames before `end`: releases the beacons whose word gap after them
    /// has been heard.
    void look_early(std::int64_t end, std::vector<HeardBeacon>& out);
    /// Whether the frames just before `end` are key-up for a word gap after keying.
    bool word_gap_before(std::int64_t end) const;
    /// Whether the stream has ended within the word gap after `candidate`'s line.
    bool cut_by_end(const Candidate& candidate) const;
    /// Forgets the frames no stretch from the cursor on needs.
    void drop_history();
    /// Dot length the early looks work with.
    double look_unit() const;
    /// Mean energy over expected noise of the frames in [from, to).
    double mean_energy(std::int64_t from, std::int64_t to) const;
    /// A dot length tried and the search's outcome there.
    struct UnitChoice {
        double unit = 0.0;
        SearchOutcome outcome;
    };
    /// The dot length, near `guess`, at which the search with `request`'s timing explains the
    /// stretch best, and the search's outcome there.
    /// `coarse` are the trial factors around `guess` before the finer `steps`.
    UnitChoice choose_unit(double guess, SearchRequest request, EvidenceByWidth& evidence,
                           std::span<const double> coarse, std::span<const double> steps);
    /// What the keying in a stretch shows of the sender's timing.
    struct TimingSeen {
        /// The sender's lengths, when they differ enough from textbook keying to be worth a
        /// search of their own.
        std::optional<SenderTiming> sender;
        /// Whether the runs were too torn by noise to tell the lengths at all.
        bool unreadable = false;
        /// Whether the marks' level swings within the stretch faster than the level follows,
        /// further than a steady level's does at the least SNR timing is read at.
        bool fast_fading = false;
        /// Whether it swings further than a steady level's does at the stretch's own SNR.
        bool fading = false;
    };
    TimingSeen sender_timing(double guess, EvidenceByWidth& evidence) const;
    /// `textbook`, the search with textbook lengths, or the search with one of the likely
    /// fists' where it explains the stretch better by a margin; its lengths go into `request`.
    UnitChoice choose_fist(UnitChoice textbook, SearchRequest& request, EvidenceByWidth& evidence);
    double longest_beacon_frames() const;
    bool tone_in(std::int64_t from, std::int64_t to) const;
    const BasebandFrame& at(std::int64_t frame) const {
        return frames_[static_cast<std::size_t>(frame - first_)];
    }

    std::deque<BasebandFrame> frames_;
    std::int64_t first_ = 0;             ///< stream index of frames_.front()
    std::int64_t cursor_ = 0;            ///< earliest frame where the next beacon may start
    std::int64_t next_look_ = 0;         ///< stream index of the next early look
    int quiet_looks_ = 0;                ///< early look points in a row with a word gap before them
    std::int64_t quiet_search_from_ = 0; ///< earliest early look a gap may start a search at
    std::optional<std::int64_t> recheck_at_; ///< where a line read before its gap was complete
                                             ///< is read again
    std::optional<double> locked_unit_;
    std::optional<double> fixed_unit_; ///< the dot the user fixed; the lock then stays on it
    KeyingTiming locked_timing_;       ///< the sender's lengths while a speed is locked
    bool locked_own_timing_ = false;   ///< whether they were measured in the keying
    int misses_while_locked_ = 0;
    bool early_looks_ = true;
    bool ended_ = false; ///< the frames added are all the stream holds
    double wpm_ = 0.0;
    double signal_db_ = 0.0;
    BeaconSearch search_;
};

} // namespace orvane::morse
