#include "morse/null_bottoms.hpp"

#include "morse/morse_alphabet.hpp"
#include "morse/soft_envelope.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane::morse {

namespace {

/// Dots two characters' lengths may differ by and still count as one length.
constexpr double SameLength = 0.25;
/// Dots under which a stretch where two characters differ is a rounding sliver, not a unit.
constexpr double Sliver = 0.25;

using Marks = std::vector<std::array<double, 2>>;

/// The key-down frames [from, to) of `pattern` keyed with `timing` from frame `start` at a dot
/// of `unit` frames.
Marks placed(std::string_view pattern, const KeyingTiming& timing, double start, double unit) {
    Marks marks;
    double at = start;
    for (const char element : pattern) {
        const double length = (element == '-' ? timing.dah : timing.dit) * unit;
        marks.push_back({at, at + length});
        at += length + timing.element_gap * unit;
    }
    return marks;
}

/// Whether frame `t` lies within one of `marks`.
bool down_at(const Marks& marks, double t) {
    return std::any_of(marks.begin(), marks.end(), [t](const std::array<double, 2>& mark) {
        return mark[0] <= t && t < mark[1];
    });
}

/// The stretches [from, to) where `a` and `b` differ, with whether `b` is key-down there.
struct Difference {
    double from = 0.0;
    double to = 0.0;
    bool down = false;
};

std::vector<Difference> differences(const Marks& a, const Marks& b) {
    std::vector<double> edges;
    for (const Marks* marks : {&a, &b}) {
        for (const auto& mark : *marks) {
            edges.push_back(mark[0]);
            edges.push_back(mark[1]);
        }
    }
    std::sort(edges.begin(), edges.end());
    std::vector<Difference> found;
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        const double middle = 0.5 * (edges[e] + edges[e + 1]);
        if (edges[e + 1] > edges[e] && down_at(a, middle) != down_at(b, middle)) {
            found.push_back({edges[e], edges[e + 1], down_at(b, middle)});
        }
    }
    return found;
}

/// Log-likelihood ratio of key-down against key-up over the frames [from, to), read through one
/// coherent window at the level the nulls leave there; none where the nulls leave more than
/// NullBottomShare anywhere in it or it holds no frame.
std::optional<double> bottom_llr(const Evidence& evidence, double from, double to) {
    const FollowedNulls& followed = *evidence.followed;
    const double n = static_cast<double>(evidence.energy.size());
    const auto first = static_cast<std::size_t>(std::clamp(std::round(from), 0.0, n));
    const auto last = static_cast<std::size_t>(std::clamp(std::round(to), 0.0, n));
    if (last <= first) {
        return std::nullopt;
    }
    double amplitude = 0.0;
    for (std::size_t k = first; k < last; ++k) {
        const double gain = followed.nulls.gain(static_cast<double>(k));
        if (gain >= NullBottomShare) {
            return std::nullopt;
        }
        amplitude += std::sqrt(gain);
    }
    // A window's mark SNR grows with its frames, and under the nulls with the square of the
    // mean amplitude they leave.
    const auto frames = static_cast<double>(last - first);
    const double level = followed.level / evidence.width * amplitude * amplitude / frames;
    return window_llr(window_energy_over(*evidence.frames, first, last), level);
}

/// How much better a rival fits than the character where they differ (`differences`, at a dot
/// of `dot` frames, key-down in the rival where `down`): the sum of bottom_llr() over them,
/// signed; none where they differ nowhere but in slivers, or anywhere off the nulls' bottoms.
std::optional<double> bottoms_lead(const Evidence& evidence,
                                   const std::vector<Difference>& differences, double dot) {
    double lead = 0.0;
    bool any = false;
    for (const Difference& d : differences) {
        if (d.to - d.from < Sliver * dot) {
            continue;
        }
        const std::optional<double> llr = bottom_llr(evidence, d.from, d.to);
        if (!llr) {
            return std::nullopt;
        }
        lead += d.down ? *llr : -*llr;
        any = true;
    }
    return any ? lead : std::optional<double>{};
}

} // namespace

void weigh_null_bottoms(SearchOutcome& outcome, const Evidence& evidence) {
    if (!evidence.followed || !evidence.frames) {
        return;
    }
    const KeyingTiming& timing = outcome.timing;
    // The prefix is known: only the payload's characters are weighed again.
    for (std::size_t i = BeaconPrefix.size(); i < BeaconLength; ++i) {
        const auto chosen = static_cast<std::size_t>(outcome.symbols[i]);
        const std::string_view pattern = Alphabet[chosen].pattern;
        const double length = timing.pattern_length(pattern);
        const double start = outcome.marks[i][0][0];
        // The character's own dot, as the search stretched or shrank it.
        const double dot = (outcome.marks[i][pattern.size() - 1][1] - start) / length;
        const Marks own = placed(pattern, timing, start, dot);
        auto& scores = outcome.alternatives[i];
        std::size_t best = chosen;
        for (std::size_t s = 0; s < scores.size(); ++s) {
            const std::string_view rival = Alphabet[s].pattern;
            if (s == chosen || std::abs(timing.pattern_length(rival) - length) > SameLength) {
                continue;
            }
            const std::optional<double> lead =
                bottoms_lead(evidence, differences(own, placed(rival, timing, start, dot)), dot);
            if (!lead) {
                continue;
            }
            // The search's windows and the coherent ones read the same few frames, each with
            // its own fault (a noncoherent sum over half dots; a character placed a little off
            // and the neighbours' leak through the frames' filter): each counts half.
            scores[s] = 0.5 * (scores[s] + scores[chosen] + *lead);
            if (scores[s] > scores[best]) {
                best = s;
            }
        }
        // Only a rival weighed here takes the character's place.
        if (best == chosen) {
            continue;
        }
        outcome.symbols[i] = static_cast<int>(best);
        const Marks marks = placed(Alphabet[best].pattern, timing, start, dot);
        outcome.marks[i] = {};
        std::copy(marks.begin(), marks.end(), outcome.marks[i].begin());
    }
}

} // namespace orvane::morse
