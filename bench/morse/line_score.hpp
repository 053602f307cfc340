#pragma once

#include <string>
#include <vector>

namespace orvane::morsebench {

/// How well the heard lines match the lines sent.
struct LineScore {
    int sent = 0;
    int exact = 0;       ///< heard exactly
    int missed = 0;      ///< sent but not heard
    int false_lines = 0; ///< heard where none was sent, or too unlike any sent line
    /// Of the lines too unlike any sent line, those heard in the place of one that was missed:
    /// a beacon misread, not a line where none was. Counted apart from `false_lines` only by
    /// separate_misreadings().
    int misread_lines = 0;
    int char_errors = 0; ///< wrong characters of matched lines plus ten for each missed line
    std::vector<int> sent_of_heard; ///< for each heard line the sent line it pairs with, or -1

    double exact_share() const { return sent > 0 ? static_cast<double>(exact) / sent : 0.0; }
    double char_error_rate() const {
        return sent > 0 ? static_cast<double>(char_errors) / (10.0 * sent) : 0.0;
    }
};

/// Pairs heard lines with sent lines in order, as many as possible, each pair differing in at
/// most half its characters; unpaired heard lines are false, unpaired sent lines missed.
LineScore score_lines(const std::vector<std::string>& sent, const std::vector<std::string>& heard);

/// Where a line was keyed, in seconds from the recording's start.
struct LineSpan {
    double from = 0.0;
    double to = 0.0;
};

/// Moves from `false_lines` to `misread_lines` each unpaired heard line that starts within half
/// a line's length of the start of a sent line no heard line pairs with, one at most for each;
/// `heard_starts` holds the heard lines' starts, `sent` the sent lines' spans, in the order `score`
/// was made from.
void separate_misreadings(LineScore& score, const std::vector<LineSpan>& sent,
                          const std::vector<double>& heard_starts);

/// Beacon-like lines in free decoder output: ten characters from each "T1" in a word, and from
/// each "T1" after that line, so that lines run together or after a stray letter count.
std::vector<std::string> beacon_words(const std::string& text);

} // namespace orvane::morsebench
