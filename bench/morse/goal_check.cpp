/*
 * Turns measured bench rows into a Markdown table of goals, each with pass or FAIL and the cells
 * that miss it. print_goals() opens a goal on one Goals object, walks the rows that goal covers
 * and reports what it measured; opening the next goal writes out the one before, so checks must
 * stand between their own goal() and the next. Small helpers read a share or a threshold from a
 * row and tell apart the variants that have goals of their own. Later goals judge sums pooled over
 * many cells, and the pool of all beacon cells is built once and used again further down.
 */
#include "bench/morse/goal_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace orvane::morsebench {

namespace {

/// Seconds of one 20 WPM beacon and its word gap, to count false lines in noise per 100.
constexpr double BeaconSeconds20Wpm = 8.6;
/// Lines exact at which the threshold SNR of a variant is read, for "within 2 dB".
constexpr double ThresholdShare = 0.9;
/// Null depth from which a fading variant counts as deep.
constexpr double DeepNullDb = 20.0;
/// The fade variant's shares at -6 and -9 dB from the first build of this decoder (03e6e86) on
/// these same cells; its goal was 90% at -3 dB, and later work must not lose what it had below.
constexpr double FirstFadeShareAt6 = 0.83;
constexpr double FirstFadeShareAt9 = 0.29;

// The pattern must take exactly one double. Text beyond 63 characters is cut off by snprintf,
// which is ample for the short numbers printed here.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

/// Share of the sent lines heard exactly, or with `printed` heard exactly and printed.
std::optional<double> exact_at(const Row& row, double snr, bool printed = false) {
    for (std::size_t s = 0; s < row.snrs.size(); ++s) {
        // Compares doubles for equality, so the grid must hold the very value asked for; whole
        // numbers such as -9.0 are exact. An SNR that is not in the grid gives no share, which
        // callers take as not measured.
        if (row.snrs[s] == snr) {
            const CellResult& r = row.cells[s];
            // Printed lines that were wrong are taken off first: 48 printed, 2 of them wrong, of
            // 50 sent give 0.92. The floor of 1 keeps a cell without sent lines from dividing by
            // zero.
            return printed ? static_cast<double>(r.printed_lines - r.printed_wrong_lines) /
                                 std::max(1, r.score.sent)
                           : r.score.exact_share();
        }
    }
    return std::nullopt;
}

/// Lowest SNR down to which the row keeps ThresholdShare, interpolated between grid points;
/// none when it misses it already at the highest.
std::optional<double> threshold_snr(const Row& row) {
    // Needs the SNRs ordered from highest to lowest: the scan stops at the first share below the
    // threshold and takes the entry before it as the last good one. A later recovery at a lower
    // SNR is ignored.
    for (std::size_t s = 0; s < row.snrs.size(); ++s) {
        const double share = row.cells[s].score.exact_share();
        if (share >= ThresholdShare) {
            continue;
        }
        if (s == 0) {
            return std::nullopt;
        }
        const double above = row.cells[s - 1].score.exact_share();
        // The entry above holds at least 0.9 and this one less, so the divisor is positive. With
        // 0.95 at -6 dB and 0.85 at -9 dB the fraction is 0.5 and the result -7.5 dB.
        const double fraction = (above - ThresholdShare) / (above - share);
        return row.snrs[s - 1] + fraction * (row.snrs[s] - row.snrs[s - 1]);
    }
    // The row never fell below the threshold, so its lowest measured SNR stands in for a threshold
    // that may lie lower still.
    return row.snrs.empty() ? std::nullopt : std::optional<double>(row.snrs.back());
}

// Collects the checks of one goal at a time and writes its table row on close(). Callers count
// each check with measured(), and call miss() as well when it fails. The stream is held by
// reference and must outlive the object.
class Goals {
public:
    explicit Goals(std::ostream& out) : out_(out) {}

    /// Starts a goal; misses are noted with miss() until the next goal or the end.
    void goal(const std::string& text) {
        close();
        text_ = text;
        misses_.clear();
        checked_ = 0;
        missed_ = 0;
    }
    void measured() { ++checked_; }
    void miss(const std::string& where) {
        ++missed_;
        // Only the first eight names are kept, but the count goes on, so nine misses out of 40
        // read "9 of 40" with eight names and an ellipsis.
        if (missed_ <= ListedMisses) {
            misses_ += (misses_.empty() ? "" : ", ") + where;
        }
    }
    void close() {
        // Covers the first goal(), which has nothing before it to write, and drops a goal for
        // which nothing was measured, so that it does not show as a pass.
        if (text_.empty() || checked_ == 0) {
            return;
        }
        out_ << "| " << text_ << " | " << (missed_ == 0 ? "pass" : "FAIL") << " | ";
        if (missed_ > 0) {
            out_ << missed_ << " of " << checked_ << ": " << misses_
                 << (missed_ > ListedMisses ? ", ..." : "");
        } else {
            out_ << checked_ << " checked";
        }
        out_ << " |\n";
        // An empty text marks the goal as written, so another close() prints nothing.
        text_.clear();
    }

private:
    /// Misses named in the table; the count says how many there are in all.
    static constexpr int ListedMisses = 8;
    std::ostream& out_;
    std::string text_;
    std::string misses_;
    int checked_ = 0;
    int missed_ = 0;
};

// Builds names such as "base@20wpm-9dB=84%". The share is rounded here only: 0.948 fails a limit
// of 0.95 and is still shown as 95%.
std::string cell_name(const Row& row, double snr, double share) {
    return std::string(row.variant->name) + "@" + format("%.0f", row.wpm) + "wpm" +
           format("%+.0fdB", snr) + "=" + format("%.0f%%", 100.0 * share);
}

/// Fading whose nulls reach 20 dB, spin or slow: there a line can be lost whole whatever the
/// receiver, and it is measured against the ideal receiver instead of the plain shares.
bool deep_nulls(const Row& row) {
    if (row.variant->kind != VariantKind::Fading) {
        return false;
    }
    // The row does not carry its null depth, so the variant is applied to a default recipe and the
    // depth read back from there.
    orvane::cwgen::Recipe recipe;
    row.variant->apply(recipe);
    return recipe.fading.depth_db >= DeepNullDb;
}

bool second_signal(const Row& row) {
    return row.variant->kind == VariantKind::Traffic;
}

bool tone(const Row& row) {
    return row.variant->kind == VariantKind::Tone;
}

// Does nothing when the row has no such SNR, so a partial run counts only the cells it has. A
// share equal to the limit passes.
void at_least(Goals& goals, const Row& row, double snr, double share, bool printed = false) {
    if (const auto exact = exact_at(row, snr, printed)) {
        goals.measured();
        if (*exact < share) {
            goals.miss(cell_name(row, snr, *exact));
        }
    }
}

} // namespace

void print_goals(std::ostream& out, const std::vector<Row>& rows,
                 const std::vector<TrafficRow>& traffic) {
    out << "\n### Goals\n\n| goal | result | cells that miss it |\n|---|---|---|\n";
    Goals goals(out);

    goals.goal(">= 95% exact at +3 dB and above, every field variant but -20 dB nulls and "
               "the second signal");
    for (const Row& row : rows) {
        // These three groups are judged by separate goals below, with other limits or other SNRs.
        if (tone(row) || deep_nulls(row) || second_signal(row)) {
            continue;
        }
        for (const double snr : row.snrs) {
            if (snr >= 3.0) {
                at_least(goals, row, snr, 0.95);
            }
        }
    }
    goals.goal(">= 90% exact at 0 dB, the same variants");
    for (const Row& row : rows) {
        if (!tone(row) && !deep_nulls(row) && !second_signal(row)) {
            at_least(goals, row, 0.0, 0.90);
        }
    }
    goals.goal("keying variants within 2 dB of the base at the same speed (SNR of 90% exact)");
    for (const Row& row : rows) {
        if (row.variant->kind != VariantKind::Keying) {
            continue;
        }
        for (const Row& base : rows) {
            if (base.variant->name != "base" || base.wpm != row.wpm) {
                continue;
            }
            const auto mine = threshold_snr(row);
            const auto theirs = threshold_snr(base);
            // Without a threshold for the base there is nothing to compare with, so the pair is
            // not counted.
            if (!theirs) {
                continue;
            }
            goals.measured();
            // A lower threshold is better. Against a base at -7.5 dB, a variant at -5.6 dB passes
            // and one at -5.4 dB misses; a variant without a threshold misses too.
            if (!mine || *mine > *theirs + 2.0) {
                goals.miss(std::string(row.variant->name) + "@" + format("%.0f", row.wpm) + "wpm " +
                           (mine ? format("%+.1f", *mine) : std::string("never")) + " vs " +
                           format("%+.1f dB", *theirs));
            }
        }
    }
    goals.goal("spin fading, -10 dB nulls once a second: >= 90% exact at 0 dB");
    for (const Row& row : rows) {
        if (row.variant->name == "spin10-1") {
            at_least(goals, row, 0.0, 0.90);
        }
    }
    goals.goal("a second signal at equal strength: >= 90% exact at +3 dB");
    for (const Row& row : rows) {
        // The suffix of the variant's name alone decides between this goal and the next one, so
        // renaming a variant can move it to the other limit.
        if (second_signal(row) && !row.variant->name.ends_with("+6")) {
            at_least(goals, row, 3.0, 0.90);
        }
    }
    goals.goal("a second signal at +6 dB: >= 80% exact at +3 dB");
    for (const Row& row : rows) {
        if (second_signal(row) && row.variant->name.ends_with("+6")) {
            at_least(goals, row, 3.0, 0.80);
        }
    }
    goals.goal("-20 dB nulls (spin and slow fading): of the lines an ideal receiver reads, ours >= "
               "90% exact "
               "(over the SNR grid)");
    for (const Row& row : rows) {
        if (!deep_nulls(row)) {
            continue;
        }
        // Lines are summed over the row's SNRs before the ratio is taken, so a cell in which the
        // ideal receiver reads few lines weighs little.
        CellResult pooled;
        for (const CellResult& cell : row.cells) {
            pooled.add(cell);
        }
        if (pooled.ideal_lines == 0) {
            continue;
        }
        goals.measured();
        if (pooled.ideal_exact < 0.9 * pooled.ideal_lines) {
            goals.miss(std::string(row.variant->name) + " " + std::to_string(pooled.ideal_exact) +
                       "/" + std::to_string(pooled.ideal_lines));
        }
    }
    goals.goal("fading: every character the ideal receiver loses and we get wrong is flagged "
               "unsure");
    for (const Row& row : rows) {
        if (row.variant->kind != VariantKind::Fading) {
            continue;
        }
        for (std::size_t s = 0; s < row.snrs.size(); ++s) {
            const CellResult& r = row.cells[s];
            goals.measured();
            // There is no tolerance here: one such character that was not flagged makes the cell a
            // miss.
            if (r.lost_wrong_sure_chars > 0) {
                goals.miss(std::string(row.variant->name) + format("%+.0fdB ", row.snrs[s]) +
                           std::to_string(r.lost_wrong_sure_chars) + " sure of " +
                           std::to_string(r.lost_wrong_chars));
            }
        }
    }
    const auto steady = [](const Row& row) {
        return tone(row) && row.wpm == 20.0 && row.variant->name != "fade";
    };
    const auto faded = [](const Row& row) {
        return tone(row) && row.wpm == 20.0 && row.variant->name == "fade";
    };
    goals.goal("base and drift at 20 WPM: >= 95% exact at -6 dB and >= 85% at -9 dB");
    for (const Row& row : rows) {
        // Each row is checked at two SNRs and can therefore add two misses to the same goal.
        if (steady(row)) {
            at_least(goals, row, -6.0, 0.95);
            at_least(goals, row, -9.0, 0.85);
        }
    }
    goals.goal("the same, counting only the lines printed at the minimum confidence");
    for (const Row& row : rows) {
        if (steady(row)) {
            at_least(goals, row, -6.0, 0.95, true);
            at_least(goals, row, -9.0, 0.85, true);
        }
    }
    goals.goal("fade at 20 WPM: >= 90% exact at -3 dB, no less than the first build at -6 and "
               "-9 dB (83%, 29%)");
    for (const Row& row : rows) {
        if (faded(row)) {
            at_least(goals, row, -3.0, 0.90);
            at_least(goals, row, -6.0, FirstFadeShareAt6);
            at_least(goals, row, -9.0, FirstFadeShareAt9);
        }
    }
    goals.goal("fade at 20 WPM: >= 90% exact and printed at -3 dB");
    for (const Row& row : rows) {
        if (faded(row)) {
            at_least(goals, row, -3.0, 0.90, true);
        }
    }
    goals.goal("under 1 false line per 100 beacons, all cells together (a misread beacon apart)");
    CellResult beacon_cells;
    for (const Row& row : rows) {
        for (const CellResult& cell : row.cells) {
            beacon_cells.add(cell);
        }
    }
    goals.measured();
    // Multiplying instead of dividing keeps this in integers. With 1000 beacons sent, 9 false
    // lines pass and 10 miss.
    if (beacon_cells.score.false_lines * 100 >= beacon_cells.score.sent) {
        goals.miss(std::to_string(beacon_cells.score.false_lines) + " in " +
                   std::to_string(beacon_cells.score.sent));
    }
    for (const TrafficRow& row : traffic) {
        const double hours = row.result.audio_s / 3600.0;
        if (hours <= 0.0) {
            continue;
        }
        const bool noise = row.name == "noise alone";
        // Opened inside the loop, so each traffic recording gets its own table row.
        goals.goal(noise ? "noise alone: under 1 false line per 100 beacons' time"
                         : "unrelated CW traffic at " + format("%+.0f dB", row.snr_db) +
                               ": under 1 false line per hour");
        goals.measured();
        // One hour of noise has room for 3600 / 8.6, about 419 beacons, so the limit is 4.19: four
        // false lines pass and five miss. For traffic the limit is the hours themselves, so half
        // an hour allows none.
        const double limit = noise ? hours * 3600.0 / BeaconSeconds20Wpm / 100.0 : hours;
        if (row.result.score.false_lines >= limit) {
            goals.miss(std::to_string(row.result.score.false_lines) + " lines in " +
                       format("%.2f h", hours));
        }
    }
    // The confidence goals pool each variant's cells, and then all cells: a single cell of a few
    // dozen beacons cannot show a rate under one in a hundred.
    std::vector<std::pair<std::string, CellResult>> pooled;
    for (const Row& row : rows) {
        // Only the last entry is compared, so the rows of one variant must stand next to each
        // other to end up in one pool.
        if (pooled.empty() || pooled.back().first != row.variant->name) {
            pooled.emplace_back(std::string(row.variant->name), CellResult{});
        }
        for (const CellResult& cell : row.cells) {
            pooled.back().second.add(cell);
        }
    }
    const auto sure_wrong = [&](const std::string& name, const CellResult& r) {
        // Without wrong characters there is no rate to judge, and the pool is left out of the
        // count.
        if (r.wrong_chars == 0) {
            return;
        }
        goals.measured();
        // With 200 wrong characters one sure one passes and two miss; with 100 or fewer a single
        // one already misses.
        if (r.sure_wrong_chars * 100 >= r.wrong_chars) {
            goals.miss(name + " " + std::to_string(r.sure_wrong_chars) + "/" +
                       std::to_string(r.wrong_chars));
        }
    };
    const auto printed_wrong = [&](const std::string& name, const CellResult& r) {
        goals.measured();
        if (r.printed_wrong_lines * 100 >= r.score.sent) {
            goals.miss(name + " " + std::to_string(r.printed_wrong_lines) + " in " +
                       std::to_string(r.score.sent));
        }
    };
    goals.goal("wrong payload characters at confidence >= 0.99: under 1% of the wrong ones, "
               "all cells together");
    sure_wrong("all", beacon_cells);
    goals.goal("the same, each variant over its speeds and SNRs");
    for (const auto& [name, result] : pooled) {
        sure_wrong(name, result);
    }
    goals.goal("wrong lines printed at the minimum confidence: under 1 per 100 beacons, all "
               "cells together");
    printed_wrong("all", beacon_cells);
    goals.goal("the same, each variant over its speeds and SNRs");
    for (const auto& [name, result] : pooled) {
        printed_wrong(name, result);
    }
    // A copy, so that adding the traffic recordings for the speed goal leaves the beacon sums as
    // they were.
    CellResult all = beacon_cells;
    for (const TrafficRow& row : traffic) {
        all.add(row.result);
    }
    goals.goal("at least 200x real time on one core, over everything measured");
    if (all.cpu_s > 0.0) {
        goals.measured();
        // An hour of audio decoded in 18 s of processor time is exactly 200x and passes.
        if (all.audio_s / all.cpu_s < 200.0) {
            goals.miss(format("%.0fx", all.audio_s / all.cpu_s));
        }
    }
    // No further goal() follows to write the last row, and Goals has no destructor that would do
    // it.
    goals.close();
}

} // namespace orvane::morsebench
