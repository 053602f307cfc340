/*
 * Runs the listener over one generated recording and reduces what it heard to counts and sums that
 * can be added across recordings. The run_ functions build a recipe and render it,
 * listen_and_judge times the listening, and judge pairs heard lines with sent ones and tallies
 * them by line and by character. Sent lines, their spans and the lost flags share one index, the
 * line's place in the recording, and the pairing leads from a heard line to that index.
 */
#include "bench/morse/field_cell.hpp"

#include "bench/morse/character_rows.hpp"
#include "bench/morse/ideal_receiver.hpp"
#include "morse/char_confidence.hpp"
#include "tests/morse/support/recording_listener.hpp"

#include <algorithm>
#include <ctime>

namespace orvane::morsebench {

namespace {

// Counts the calling thread's CPU time only, so cells run on parallel threads don't inflate each
// other's figures. Only the difference of two readings on the same thread means anything.
double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Each edge is the exclusive upper end of its bin, so a confidence equal to the first edge falls
// in the second bin. The last edge is never compared: whatever passes the others lands in the last
// bin.
std::size_t bin_of(double confidence) {
    for (std::size_t bin = 0; bin + 1 < CalibrationEdges.size(); ++bin) {
        if (confidence < CalibrationEdges[bin]) {
            return bin;
        }
    }
    return CalibrationEdges.size() - 1;
}

// A span starts with zero length at the line's start and grows to the latest end among its marks,
// whatever order they come in. Marks with a negative or out-of-range line index belong to no sent
// line and are skipped.
std::vector<LineSpan> spans_of(const orvane::cwgen::Recording& recording) {
    std::vector<LineSpan> spans;
    for (const orvane::cwgen::PlacedLine& line : recording.lines) {
        spans.push_back({line.start_s, line.start_s});
    }
    for (const orvane::cwgen::Mark& mark : recording.marks) {
        if (mark.line >= 0 && static_cast<std::size_t>(mark.line) < spans.size()) {
            LineSpan& span = spans[static_cast<std::size_t>(mark.line)];
            span.to = std::max(span.to, mark.to);
        }
    }
    return spans;
}

std::vector<double> starts_of(const std::vector<orvane::morse::HeardBeacon>& heard) {
    std::vector<double> starts;
    for (const orvane::morse::HeardBeacon& beacon : heard) {
        starts.push_back(beacon.time_offset_s);
    }
    return starts;
}

/// Scores `heard` against the recording's sent lines; `lost` may be empty. With a `cell`
/// label, its characters are kept as CSV rows too.
CellResult judge(const orvane::cwgen::Recording& recording,
                 const std::vector<orvane::morse::HeardBeacon>& heard,
                 const std::vector<std::array<bool, orvane::morse::BeaconLength>>& lost,
                 double min_confidence, const std::string* cell) {
    std::vector<std::string> sent;
    for (const orvane::cwgen::PlacedLine& line : recording.lines) {
        sent.push_back(line.line);
    }
    CellResult result;
    result.score = score_lines(sent, orvane::cwgen::lines_of(heard));
    // Needs the pairing from score_lines, and runs before the rows and tallies below so that they
    // all read the same finished score.
    separate_misreadings(result.score, spans_of(recording), starts_of(heard));
    if (cell) {
        append_character_rows(result.characters, *cell, heard, sent, result.score, &lost);
    }
    for (std::size_t h = 0; h < heard.size(); ++h) {
        const orvane::morse::HeardBeacon& beacon = heard[h];
        const int paired = result.score.sent_of_heard[h];
        const std::string* truth = paired >= 0 ? &sent[static_cast<std::size_t>(paired)] : nullptr;
        const bool exact = truth && *truth == beacon.line;
        result.wpm_sum += beacon.wpm;
        const bool printed = orvane::morse::line_trusted(beacon, min_confidence);
        for (std::size_t c = 0; c < beacon.chars.size(); ++c) {
            const orvane::morse::CharGuess& guess = beacon.chars[c];
            const bool sure = guess.confidence >= min_confidence;
            // Characters of an unpaired line have no truth and so count as wrong, also in the
            // calibration bins.
            const bool right = truth && c < truth->size() && (*truth)[c] == beacon.line[c];
            // Stands before the prefix check on purpose: the lost counts take in the prefix
            // characters, while the calibration and wrong_chars leave them out.
            if (truth && !lost.empty() && lost[static_cast<std::size_t>(paired)][c]) {
                ++result.lost_chars;
                result.lost_wrong_chars += right ? 0 : 1;
                result.lost_wrong_sure_chars += !right && sure ? 1 : 0;
            }
            if (c < orvane::morse::BeaconPrefix.size()) {
                continue;
            }
            CalibrationBin& bin = result.calibration[bin_of(guess.confidence)];
            ++bin.chars;
            bin.right += right ? 1 : 0;
            bin.confidence_sum += guess.confidence;
            if (!right) {
                ++result.wrong_chars;
                // A fixed threshold, unlike min_confidence above, so sure_wrong_chars stays
                // comparable between runs with different print limits.
                result.sure_wrong_chars += guess.confidence >= SureConfidence ? 1 : 0;
            }
        }
        // Counts lines that the listener got fully right and the ideal receiver could read too;
        // the loop below counts the ideal receiver's lines over all sent lines, heard or not.
        if (exact && !lost.empty()) {
            const auto& line = lost[static_cast<std::size_t>(paired)];
            result.ideal_exact += std::none_of(line.begin(), line.end(), [](bool l) { return l; });
        }
        result.wrong_lines += exact ? 0 : 1;
        result.printed_lines += printed ? 1 : 0;
        result.printed_wrong_lines += printed && !exact ? 1 : 0;
    }
    for (const auto& line : lost) {
        result.ideal_lines += std::none_of(line.begin(), line.end(), [](bool l) { return l; });
    }
    result.audio_s = recording.seconds();
    return result;
}

CellResult listen_and_judge(const orvane::cwgen::Recording& recording,
                            const std::vector<std::array<bool, orvane::morse::BeaconLength>>& lost,
                            double min_confidence, const std::string* cell) {
    // The two readings enclose the listening alone. Rendering and the lost flags are finished
    // before this call, and judging comes after, so neither slows the reported speed.
    const double before = thread_cpu_seconds();
    const std::vector<orvane::morse::HeardBeacon> heard = orvane::cwgen::listen(recording);
    const double cpu = thread_cpu_seconds() - before;
    CellResult result = judge(recording, heard, lost, min_confidence, cell);
    result.cpu_s = cpu;
    return result;
}

} // namespace

void CellResult::add(const CellResult& other) {
    score.sent += other.score.sent;
    score.exact += other.score.exact;
    score.missed += other.score.missed;
    score.false_lines += other.score.false_lines;
    score.misread_lines += other.score.misread_lines;
    score.char_errors += other.score.char_errors;
    for (std::size_t bin = 0; bin < calibration.size(); ++bin) {
        calibration[bin].chars += other.calibration[bin].chars;
        calibration[bin].right += other.calibration[bin].right;
        calibration[bin].confidence_sum += other.calibration[bin].confidence_sum;
    }
    wrong_chars += other.wrong_chars;
    sure_wrong_chars += other.sure_wrong_chars;
    wrong_lines += other.wrong_lines;
    printed_lines += other.printed_lines;
    printed_wrong_lines += other.printed_wrong_lines;
    ideal_lines += other.ideal_lines;
    ideal_exact += other.ideal_exact;
    lost_chars += other.lost_chars;
    lost_wrong_chars += other.lost_wrong_chars;
    lost_wrong_sure_chars += other.lost_wrong_sure_chars;
    wpm_sum += other.wpm_sum;
    audio_s += other.audio_s;
    cpu_s += other.cpu_s;
}

CellResult run_cell(const CellSpec& spec, double min_confidence, double readable_db) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = spec.snr_db;
    recipe.wpm = spec.wpm;
    recipe.seed = spec.seed;
    // Comes after the cell's own settings, so a variant can override them, and before rendering.
    // The label below still carries the values of the spec.
    spec.variant->apply(recipe);
    const orvane::cwgen::Recording recording =
        orvane::cwgen::render(orvane::cwgen::random_lines(spec.beacons, spec.seed), recipe);
    const std::string cell = cell_label("field", spec.variant->name, kind_name(spec.variant->kind),
                                        spec.wpm, spec.snr_db, spec.seed);
    // The lost flags must come from the same recipe and recording that the listener hears, or they
    // would describe other fading.
    return listen_and_judge(recording, lost_characters(recipe, recording, readable_db),
                            min_confidence, spec.keep_characters ? &cell : nullptr);
}

CellResult run_traffic(double seconds, double snr_db, std::uint32_t seed, double min_confidence,
                       bool keep_characters) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = snr_db;
    recipe.seed = seed;
    const std::string cell = cell_label("field", "traffic", "none", recipe.wpm, snr_db, seed);
    // With no lost flags, the lost and ideal counts stay zero. The label takes its speed from the
    // recipe's default, as no speed is passed in.
    return listen_and_judge(orvane::cwgen::render_traffic(seconds, recipe), {}, min_confidence,
                            keep_characters ? &cell : nullptr);
}

CellResult run_noise(double seconds, std::uint32_t seed, double min_confidence,
                     bool keep_characters) {
    orvane::cwgen::Recipe recipe;
    // Set explicitly and repeated as 0.0 in the label; change both together, or the rows name the
    // wrong level.
    recipe.snr_db = 0.0;
    recipe.seed = seed;
    const std::string cell = cell_label("field", "noise", "none", recipe.wpm, 0.0, seed);
    return listen_and_judge(orvane::cwgen::render_noise(seconds, recipe), {}, min_confidence,
                            keep_characters ? &cell : nullptr);
}

} // namespace orvane::morsebench
