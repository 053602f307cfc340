#include "line_score.hpp"

#include <algorithm>
#include <sstream>

namespace morsebench {

namespace {

constexpr std::size_t LineLength = 10;
/// Sent lines ahead of the last pairing that a heard line may pair with, so that a few missed
/// lines do not stop the pairing.
constexpr std::size_t Lookahead = 4;

int differences(const std::string& a, const std::string& b) {
    int count = 0;
    for (std::size_t i = 0; i < LineLength; ++i) {
        count += (i < a.size() ? a[i] : '\0') != (i < b.size() ? b[i] : '\0') ? 1 : 0;
    }
    return count;
}

} // namespace

LineScore score_lines(const std::vector<std::string>& sent, const std::vector<std::string>& heard) {
    LineScore score;
    score.sent = static_cast<int>(sent.size());
    std::vector<bool> paired(sent.size(), false);
    std::size_t next = 0;
    for (const std::string& line : heard) {
        std::size_t best = sent.size();
        int best_differences = static_cast<int>(LineLength / 2) + 1;
        for (std::size_t i = next; i < std::min(sent.size(), next + Lookahead); ++i) {
            const int d = differences(line, sent[i]);
            if (!paired[i] && d < best_differences) {
                best = i;
                best_differences = d;
            }
        }
        if (best == sent.size()) {
            ++score.false_lines;
            continue;
        }
        paired[best] = true;
        next = best + 1;
        score.char_errors += best_differences;
        score.exact += best_differences == 0 ? 1 : 0;
    }
    for (const bool was_paired : paired) {
        if (!was_paired) {
            ++score.missed;
            score.char_errors += static_cast<int>(LineLength);
        }
    }
    return score;
}

std::vector<std::string> beacon_words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word) {
        if (word.size() == LineLength && word.starts_with("T1")) {
            words.push_back(word);
        }
    }
    return words;
}

} // namespace morsebench
