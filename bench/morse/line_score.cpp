#include "bench/morse/line_score.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace orvane::morsebench {

namespace {

constexpr std::size_t LineLength = 10;
/// A heard line pairs with a sent line when it differs in at most half its characters.
constexpr int MostDifferences = static_cast<int>(LineLength / 2);
/// Worth of one pairing in the alignment, above any number of differences.
constexpr int PairValue = 100;

int differences(const std::string& a, const std::string& b) {
    int count = 0;
    for (std::size_t i = 0; i < LineLength; ++i) {
        count += (i < a.size() ? a[i] : '\0') != (i < b.size() ? b[i] : '\0') ? 1 : 0;
    }
    return count;
}

} // namespace

LineScore score_lines(const std::vector<std::string>& sent, const std::vector<std::string>& heard) {
    // Order-preserving alignment that pairs as many lines as it can, the closest pairs first;
    // missed stretches of any length do not throw the rest out of step.
    const std::size_t rows = heard.size() + 1;
    const std::size_t columns = sent.size() + 1;
    std::vector<int> best(rows * columns, 0);
    const auto at = [&](std::size_t i, std::size_t j) -> int& { return best[i * columns + j]; };
    for (std::size_t i = 1; i < rows; ++i) {
        for (std::size_t j = 1; j < columns; ++j) {
            int value = std::max(at(i - 1, j), at(i, j - 1));
            const int d = differences(heard[i - 1], sent[j - 1]);
            if (d <= MostDifferences) {
                value = std::max(value, at(i - 1, j - 1) + PairValue - d);
            }
            at(i, j) = value;
        }
    }
    LineScore score;
    score.sent = static_cast<int>(sent.size());
    score.sent_of_heard.assign(heard.size(), -1);
    std::size_t i = heard.size();
    std::size_t j = sent.size();
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0) {
            const int d = differences(heard[i - 1], sent[j - 1]);
            if (d <= MostDifferences && at(i, j) == at(i - 1, j - 1) + PairValue - d) {
                score.char_errors += d;
                score.exact += d == 0 ? 1 : 0;
                score.sent_of_heard[i - 1] = static_cast<int>(j - 1);
                --i;
                --j;
                continue;
            }
        }
        if (i > 0 && at(i, j) == at(i - 1, j)) {
            ++score.false_lines;
            --i;
        } else {
            ++score.missed;
            score.char_errors += static_cast<int>(LineLength);
            --j;
        }
    }
    return score;
}

void separate_misreadings(LineScore& score, const std::vector<LineSpan>& sent,
                          const std::vector<double>& heard_starts) {
    std::vector<bool> heard_sent(sent.size(), false);
    for (const int s : score.sent_of_heard) {
        if (s >= 0 && static_cast<std::size_t>(s) < sent.size()) {
            heard_sent[static_cast<std::size_t>(s)] = true;
        }
    }
    for (std::size_t h = 0; h < score.sent_of_heard.size() && h < heard_starts.size(); ++h) {
        if (score.sent_of_heard[h] >= 0) {
            continue;
        }
        for (std::size_t s = 0; s < sent.size(); ++s) {
            const double half = 0.5 * (sent[s].to - sent[s].from);
            if (!heard_sent[s] && std::abs(heard_starts[h] - sent[s].from) <= half) {
                // A second reading of the same missed line is false again.
                heard_sent[s] = true;
                --score.false_lines;
                ++score.misread_lines;
                break;
            }
        }
    }
}

std::vector<std::string> beacon_words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word) {
        // A decoder that misses a word gap runs lines together, or a stray element before a
        // line; every "T1" with nine or more characters after it starts a line.
        std::size_t at = word.find("T1");
        while (at != std::string::npos && word.size() - at >= LineLength) {
            words.push_back(word.substr(at, LineLength));
            at = word.find("T1", at + LineLength);
        }
    }
    return words;
}

} // namespace orvane::morsebench
