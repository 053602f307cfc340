#include "morse/element_chain.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>

namespace orvane::morse {

namespace {

/// Spreads of an element's length its departure may reach, and the most steps of it, which
/// keeps the order of neighbouring edges.
constexpr double RoomSpreads = 2.0;
constexpr int MostRoom = 6;
/// Steps either side of each edge that count for neither key state: the evidence windows blur
/// every edge, and a sender's spread more, as the fixed offsets give the later edges of a
/// character.
constexpr int EdgeMargin = 1;
/// Packed scores: evidence in units of 1/Resolution nat above EndBits bits of steps to the
/// last mark's end. The evidence of one window is bounded (see soft_envelope.cpp), so a
/// character's stays far inside the range.
constexpr double Resolution = 256.0;
constexpr int EndBits = 9;
constexpr std::int32_t EndSpan = 1 << EndBits;
/// Below every packed score a placement can reach, and the sums of two stay in range.
constexpr std::int32_t Unreachable = -(1 << 29);
constexpr std::int32_t ReachableFloor = -(1 << 28);
/// Elements per block of the inner loops: a fixed count the compiler turns into vector code.
constexpr int Block = 8;

std::int32_t packed(double nats, int steps) {
    const double units = nats * Resolution;
    return static_cast<std::int32_t>(units < 0.0 ? units - 0.5 : units + 0.5) * EndSpan + steps;
}

/// to[g] = max(to[g], from[g] + add[g]).
void relax(const std::int32_t* __restrict from, const std::int32_t* __restrict add,
           std::int32_t* __restrict to, int count) {
    int g = 0;
    for (; g + Block <= count; g += Block) {
        for (int k = 0; k < Block; ++k) {
            to[g + k] = std::max(to[g + k], from[g + k] + add[g + k]);
        }
    }
    for (; g < count; ++g) {
        to[g] = std::max(to[g], from[g] + add[g]);
    }
}

/// Evidence of the grid steps [from, to) held key-down or key-up, against keying of unknown
/// text, from the prefix sums of SearchRequest; the steps next to each edge count for neither.
double held(const double* llr, const double* outside, int from, int to, bool key_down) {
    from += EdgeMargin;
    to = std::max(from, to - EdgeMargin);
    return (key_down ? llr[to] - llr[from] : 0.0) - (outside[to] - outside[from]);
}

/// Evidence of the element gap [from, to) as key-up: where `tests` has its length, the
/// evidence the gap would have held key-down with its edges, less the test's ratio, so that a
/// mark keyed through differs from it by the test alone.
double gap_held(const double* llr, const double* outside, int from, int to,
                std::span<const GapTest> tests) {
    const double up = held(llr, outside, from, to, false);
    for (const GapTest& test : tests) {
        if (test.steps == to - from) {
            const double through = llr[to + EdgeMargin] - llr[from - EdgeMargin] -
                                   (outside[from + EdgeMargin] - outside[from - EdgeMargin]) -
                                   (outside[to + EdgeMargin] - outside[to - EdgeMargin]);
            return up + test.share[from] * through - test.llr[from];
        }
    }
    return up;
}

} // namespace

std::vector<int> ElementChain::gap_lengths() const {
    std::vector<int> lengths;
    for (const Choice& choice : gaps_) {
        lengths.push_back(choice.steps);
    }
    return lengths;
}

bool ElementChain::set_timing(const KeyingTiming& timing, int steps_per_unit) {
    // The lengths an element may take, each with the log odds of its departure under a normal
    // spread of the sender's.
    const double spread = timing.sender_spread();
    const auto choices = [&](double dots) {
        const int nominal = std::max(1, static_cast<int>(std::lround(dots * steps_per_unit)));
        const double sigma = std::max(1e-6, spread * dots * steps_per_unit);
        const int room = std::min(MostRoom, static_cast<int>(std::lround(RoomSpreads * sigma)));
        std::vector<Choice> lengths;
        for (int d = -room; d <= room; ++d) {
            if (nominal + d >= 1) {
                const double z = d / sigma;
                lengths.push_back({nominal + d, 0.5 * z * z});
            }
        }
        return lengths;
    };
    marks_ = {choices(timing.dit), choices(timing.dah)};
    gaps_ = choices(timing.element_gap);
    if (marks_[1].size() < 2) {
        return false;
    }
    tails_.clear();
    std::map<std::string_view, int> known;
    // Shorter tails first, so that each tail's continuation is scored before it.
    const auto add = [&](std::string_view tail, auto& self) -> int {
        if (tail.empty()) {
            return -1;
        }
        if (const auto found = known.find(tail); found != known.end()) {
            return found->second;
        }
        const int next = self(tail.substr(1), self);
        tails_.push_back({tail.front() == '-', next});
        known.emplace(tail, static_cast<int>(tails_.size()) - 1);
        return static_cast<int>(tails_.size()) - 1;
    };
    longest_ = 0;
    for (int s = 0; s < SymbolCount; ++s) {
        const std::string_view pattern = Alphabet[static_cast<std::size_t>(s)].pattern;
        whole_[static_cast<std::size_t>(s)] = add(pattern, add);
        int least = -gaps_.front().steps;
        int most = -gaps_.back().steps;
        for (const char element : pattern) {
            const std::vector<Choice>& mark = marks_[element == '-' ? 1 : 0];
            least += mark.front().steps + gaps_.front().steps;
            most += mark.back().steps + gaps_.back().steps;
        }
        least_[static_cast<std::size_t>(s)] = least;
        most_[static_cast<std::size_t>(s)] = most;
        longest_ = std::max(longest_, most);
    }
    // The steps to the last mark's end must fit their bits.
    return longest_ < EndSpan;
}

void ElementChain::mark_scores(const double* llr, const double* outside, int tail_steps, int count,
                               double* rows, int* lengths, int stride,
                               std::span<const GapTest> tests) {
    // Every tail is scored from each start up to the latest any character may need.
    const int extent = count + longest_;
    const auto size = static_cast<std::size_t>(extent);
    const auto down = [&](int from, int to) { return held(llr, outside, from, to, true); };
    const auto up = [&](int from, int to) { return held(llr, outside, from, to, false); };
    for (std::size_t kind = 0; kind < marks_.size(); ++kind) {
        mark_evidence_[kind].resize(marks_[kind].size());
        for (std::size_t c = 0; c < marks_[kind].size(); ++c) {
            const Choice& choice = marks_[kind][c];
            std::vector<std::int32_t>& evidence = mark_evidence_[kind][c];
            evidence.assign(size, Unreachable);
            for (int p = 0; p + choice.steps < extent; ++p) {
                evidence[static_cast<std::size_t>(p)] =
                    packed(down(p, p + choice.steps) - choice.cost, choice.steps);
            }
        }
    }
    gap_evidence_.resize(gaps_.size());
    for (std::size_t c = 0; c < gaps_.size(); ++c) {
        const Choice& choice = gaps_[c];
        std::vector<std::int32_t>& evidence = gap_evidence_[c];
        evidence.assign(size, Unreachable);
        for (int p = 0; p + choice.steps < extent; ++p) {
            evidence[static_cast<std::size_t>(p)] = packed(
                gap_held(llr, outside, p, p + choice.steps, tests) - choice.cost, choice.steps);
        }
    }
    best_.resize(tails_.size());
    ahead_.resize(size);
    for (std::size_t t = 0; t < tails_.size(); ++t) {
        const Tail& tail = tails_[t];
        // Best continuation from a mark ending at q: the rest of the tail after its gap, or
        // after the last mark the character gap up to the next character.
        if (tail.next < 0) {
            for (int q = 0; q < extent; ++q) {
                ahead_[static_cast<std::size_t>(q)] = packed(up(q, q + tail_steps), 0);
            }
        } else {
            std::fill(ahead_.begin(), ahead_.end(), Unreachable);
            const std::vector<std::int32_t>& next = best_[static_cast<std::size_t>(tail.next)];
            for (std::size_t c = 0; c < gaps_.size(); ++c) {
                const int shift = gaps_[c].steps;
                if (shift < extent) {
                    relax(next.data() + shift, gap_evidence_[c].data(), ahead_.data(),
                          extent - shift);
                }
            }
        }
        std::vector<std::int32_t>& best = best_[t];
        best.assign(size, Unreachable);
        const std::size_t kind = tail.dah ? 1 : 0;
        for (std::size_t c = 0; c < marks_[kind].size(); ++c) {
            const int shift = marks_[kind][c].steps;
            if (shift < extent) {
                relax(ahead_.data() + shift, mark_evidence_[kind][c].data(), best.data(),
                      extent - shift);
            }
        }
    }
    for (int s = 0; s < SymbolCount; ++s) {
        const std::vector<std::int32_t>& best =
            best_[static_cast<std::size_t>(whole_[static_cast<std::size_t>(s)])];
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(s) * stride;
        for (int g = 0; g < count; ++g) {
            const std::int32_t value = best[static_cast<std::size_t>(g)];
            const bool reachable = value > ReachableFloor;
            rows[row + g] = reachable ? static_cast<double>(value >> EndBits) / Resolution
                                      : -std::numeric_limits<double>::infinity();
            lengths[row + g] = reachable ? std::max(1, value & (EndSpan - 1)) : 1;
        }
    }
}

std::array<std::array<int, 2>, MostMarks>
ElementChain::place(int symbol, int length, const double* llr, const double* outside,
                    std::span<const GapTest> tests) const {
    // The same choices as mark_scores() for one start, kept with the choice that led to each
    // edge so that the placement can be read back.
    const std::string_view pattern = Alphabet[static_cast<std::size_t>(symbol)].pattern;
    const auto positions = static_cast<std::size_t>(length + 1);
    const double impossible = -std::numeric_limits<double>::infinity();
    // Edge k: the end of element k; even elements are marks, odd ones gaps.
    const std::size_t edges = 2 * pattern.size() - 1;
    std::vector<std::vector<double>> best(edges, std::vector<double>(positions, impossible));
    std::vector<std::vector<int>> came(edges, std::vector<int>(positions, 0));
    for (std::size_t k = 0; k < edges; ++k) {
        const bool mark = k % 2 == 0;
        const std::vector<Choice>& lengths = mark ? marks_[pattern[k / 2] == '-' ? 1 : 0] : gaps_;
        for (std::size_t p = 0; p < positions; ++p) {
            for (const Choice& choice : lengths) {
                const auto from = static_cast<std::ptrdiff_t>(p) - choice.steps;
                const double before = k == 0      ? (from == 0 ? 0.0 : impossible)
                                      : from >= 0 ? best[k - 1][static_cast<std::size_t>(from)]
                                                  : impossible;
                if (before == impossible) {
                    continue;
                }
                const double evidence =
                    mark ? held(llr, outside, static_cast<int>(from), static_cast<int>(p), true)
                         : gap_held(llr, outside, static_cast<int>(from), static_cast<int>(p),
                                    tests);
                const double offered = before + evidence - choice.cost;
                if (offered > best[k][p]) {
                    best[k][p] = offered;
                    came[k][p] = choice.steps;
                }
            }
        }
    }
    std::array<std::array<int, 2>, MostMarks> placed{};
    int at = length;
    for (std::size_t k = edges; k-- > 0;) {
        const int from = at - came[k][static_cast<std::size_t>(at)];
        if (k % 2 == 0) {
            placed[k / 2] = {from, at};
        }
        at = from;
    }
    return placed;
}

} // namespace orvane::morse
