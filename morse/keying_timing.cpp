#include "morse/keying_timing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace orvane::morse {

namespace {

/// Runs of each kind needed before its length is trusted: a beacon holds well over this many.
constexpr std::size_t MinimumPerLength = 4;
/// Runs shorter than this share of a dot are noise spikes, not keying.
constexpr double ShortestRun = 0.3;
/// Key-up longer than this many dots is silence between transmissions (a Farnsworth word gap
/// at 25 WPM keyed for 15 is about 19).
constexpr double LongestGap = 25.0;
/// Rounds of classifying runs by the lengths found so far; two settle weighted keying.
constexpr int Rounds = 2;
/// Dah lengths, in dits, of anything keyed as Morse; other ratios are noise split into runs.
constexpr double ShortestDah = 1.8;
constexpr double LongestDah = 6.0;
/// Key-ups up to this many dahs are element or character gaps: Farnsworth spacing stretches
/// the character gap to twice a dah and more, word gaps lie beyond.
constexpr double ShortGapDahs = 4.0;
/// Ratio of word gap to character gap above which the two are told apart (textbook 7:3).
constexpr double WordGapApart = 1.8;
/// Median absolute deviation to standard deviation for a normal spread.
constexpr double MadToSigma = 1.4826;
/// Departures from textbook lengths, in dots, that are worth a search of their own; smaller
/// ones are within what the search's tolerance absorbs anyway.
constexpr double MarkDeparture = 0.2;
constexpr double DahDeparture = 0.35;
constexpr double GapDeparture = 0.4;
/// The fists tried where the runs cannot tell the lengths: weighting that adds this many dots
/// to every mark and takes as many from every key-up (weighting 70 and 30), dahs of these
/// many dots, and marks this share longer with key-ups as much shorter. Between them they
/// cover the fists of the field to within what the search's tolerance absorbs.
constexpr double FistWeighting = 0.4;
constexpr double ShortFistDah = 2.5;
constexpr double LongFistDah = 3.8;
constexpr double FistStretch = 0.35;
/// And textbook lengths with each element free to stray by this share: a hand key's +-10 to
/// +-20 % that a fixed grid of marks loses track of deep in noise, while lengths measured there
/// show the noise's spread more than the sender's.
constexpr double FistSpread = 0.16;
/// And a keyer that weights by scaling both marks, the key-up after each element making up the
/// dot and the character gap kept near textbook: unixcw's cw at weighting 30 keys dots of half
/// a dot and dahs of 1.6, with element gaps of 1.5 and character gaps of 2.9.
constexpr double ScaledDit = 0.5;
constexpr double ScaledDah = 1.6;
constexpr double ScaledCharacterGap = 2.9;
/// And the same keyer weighting heavier: at weighting 70 unixcw's cw keys dits of 1.48 dots,
/// dahs of three such dits (not two dits and the gap between them, as weighting that adds to
/// every mark keys) and character gaps of 3.17, measured on a clean recording.
constexpr double ScaledHeavyDit = 1.48;
constexpr double ScaledHeavyDah = 3.0 * ScaledHeavyDit;
constexpr double ScaledHeavyCharacterGap = 3.17;

constexpr KeyingTiming weighted(double dots) {
    KeyingTiming timing;
    timing.guessed = true;
    timing.dit = DotUnits + dots;
    timing.dah = DashUnits + dots;
    timing.element_gap = ElementGapUnits - dots;
    timing.character_gap = CharacterGapUnits - dots;
    timing.word_gap = WordGapUnits - dots;
    return timing;
}

constexpr KeyingTiming with_dah(double dots) {
    KeyingTiming timing;
    timing.guessed = true;
    timing.dah = dots;
    return timing;
}

constexpr KeyingTiming stretched(double share) {
    KeyingTiming timing;
    timing.guessed = true;
    timing.dit = DotUnits * (1.0 + share);
    timing.dah = DashUnits * (1.0 + share);
    timing.element_gap = ElementGapUnits * (1.0 - share);
    timing.character_gap = CharacterGapUnits * (1.0 - share);
    timing.word_gap = WordGapUnits * (1.0 - share);
    return timing;
}

constexpr KeyingTiming scaled(double dit, double dah, double character_gap) {
    // Every element with its key-up still making up two dots.
    KeyingTiming timing;
    timing.guessed = true;
    timing.dit = dit;
    timing.dah = dah;
    timing.element_gap = 2.0 * DotUnits - dit;
    timing.character_gap = character_gap;
    return timing;
}

constexpr std::array<KeyingTiming, 6> LikelyFists{
    weighted(FistWeighting), weighted(-FistWeighting),
    with_dah(ShortFistDah),  with_dah(LongFistDah),
    stretched(FistStretch),  scaled(ScaledHeavyDit, ScaledHeavyDah, ScaledHeavyCharacterGap)};

/// The split between short and long values that best separates them on a log scale (the
/// largest variance between the two groups), each group holding at least `least_group`: a
/// single key-up torn out of a mark by noise must not make a group of its own and leave every
/// element and character gap in the other.
double split_in_two(std::vector<double> values, std::size_t least_group = 1) {
    std::sort(values.begin(), values.end());
    std::vector<double> logs(values.size());
    double total = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        logs[i] = std::log(values[i]);
        total += logs[i];
    }
    double best = -1.0;
    double split = values.back();
    double below = 0.0;
    const auto n = static_cast<double>(values.size());
    for (std::size_t i = 1; i < values.size(); ++i) {
        below += logs[i - 1];
        if (i < least_group || values.size() - i < least_group) {
            continue;
        }
        const auto k = static_cast<double>(i);
        const double difference = below / k - (total - below) / (n - k);
        const double between = k * (n - k) * difference * difference;
        if (between > best) {
            best = between;
            split = std::sqrt(values[i - 1] * values[i]);
        }
    }
    return split;
}

double median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

/// Mean of the middle half of `values`: as robust as the median to a stray run, and finer than
/// whole frames, which the median of runs of whole frames is not.
double middle_mean(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t from = values.size() / 4;
    const std::size_t to = values.size() - values.size() / 4;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        sum += values[i];
    }
    return sum / static_cast<double>(to - from);
}

} // namespace

double KeyingTiming::sender_spread() const {
    return std::sqrt(std::max(0.0, spread * spread - noise_spread * noise_spread));
}

double KeyingTiming::pattern_length(std::string_view pattern) const {
    double length = 0.0;
    for (const char element : pattern) {
        length += (element == '-' ? dah : dit) + element_gap;
    }
    return length - element_gap;
}

double KeyingTiming::line_length(std::span<const int> symbols) const {
    double length = 0.0;
    for (const int symbol : symbols) {
        length +=
            pattern_length(Alphabet[static_cast<std::size_t>(symbol)].pattern) + character_gap;
    }
    return length;
}

std::span<const KeyingTiming> likely_fists() {
    return LikelyFists;
}

KeyingTiming scaled_light_fist() {
    return scaled(ScaledDit, ScaledDah, ScaledCharacterGap);
}

KeyingTiming uneven_fist() {
    KeyingTiming timing;
    timing.guessed = true;
    timing.spread = FistSpread;
    return timing;
}

std::optional<SenderTiming> estimate_sender_timing(std::span<const KeyRun> runs) {
    // Marks fall in two lengths whatever the speed and weighting; the key-ups are first taken
    // as long as the marks, then each length is refined from the runs closest to it.
    std::vector<double> marks;
    for (const KeyRun& run : runs) {
        if (run.key_down) {
            marks.push_back(run.frames);
        }
    }
    if (marks.size() < 2 * MinimumPerLength) {
        return std::nullopt;
    }
    const double first_split = split_in_two(marks, MinimumPerLength);
    std::vector<double> dits, dahs, element_gaps, character_gaps, word_gaps;
    for (const double mark : marks) {
        (mark < first_split ? dits : dahs).push_back(mark);
    }
    double dit = dits.size() >= MinimumPerLength ? median(dits) : 0.0;
    double dah = dahs.size() >= MinimumPerLength ? median(dahs) : 0.0;
    if (dah < ShortestDah * dit || dah > LongestDah * dit) {
        return std::nullopt;
    }
    // Key-ups shorter than a few dahs are element or character gaps, split likewise.
    std::vector<double> short_gaps;
    for (const KeyRun& run : runs) {
        if (!run.key_down && run.frames >= ShortestRun * dit && run.frames < ShortGapDahs * dah) {
            short_gaps.push_back(run.frames);
        }
    }
    if (short_gaps.size() < 2 * MinimumPerLength) {
        return std::nullopt;
    }
    const double gap_split = split_in_two(short_gaps, MinimumPerLength);
    for (const double gap : short_gaps) {
        (gap < gap_split ? element_gaps : character_gaps).push_back(gap);
    }
    if (element_gaps.size() < MinimumPerLength || character_gaps.size() < MinimumPerLength) {
        return std::nullopt;
    }
    double element_gap = median(element_gaps);
    double character_gap = median(character_gaps);
    double word_gap = WordGapUnits / CharacterGapUnits * character_gap;
    // The longer key-ups may hold word gaps too: split off where they stand well apart.
    if (character_gaps.size() >= 2 * MinimumPerLength) {
        const double word_split = split_in_two(character_gaps);
        std::vector<double> shorter, longer;
        for (const double gap : character_gaps) {
            (gap < word_split ? shorter : longer).push_back(gap);
        }
        if (shorter.size() >= MinimumPerLength &&
            median(longer) >= WordGapApart * median(shorter)) {
            character_gap = median(shorter);
            word_gap = median(longer);
        }
    }
    for (int round = 0; round < Rounds; ++round) {
        dits.clear();
        dahs.clear();
        element_gaps.clear();
        character_gaps.clear();
        word_gaps.clear();
        const double unit = 0.5 * (dit + element_gap);
        // Each run goes to the nearer length on a log scale.
        const double mark_split = std::sqrt(dit * dah);
        const double short_split = std::sqrt(element_gap * character_gap);
        const double long_split = std::sqrt(character_gap * word_gap);
        for (const KeyRun& run : runs) {
            if (run.frames < ShortestRun * unit || run.frames > LongestGap * unit) {
                continue;
            }
            if (run.key_down) {
                (run.frames < mark_split ? dits : dahs).push_back(run.frames);
            } else if (run.frames < short_split) {
                element_gaps.push_back(run.frames);
            } else {
                (run.frames < long_split ? character_gaps : word_gaps).push_back(run.frames);
            }
        }
        if (dits.size() < MinimumPerLength || dahs.size() < MinimumPerLength ||
            element_gaps.size() < MinimumPerLength || character_gaps.size() < MinimumPerLength) {
            return std::nullopt;
        }
        dit = middle_mean(dits);
        dah = middle_mean(dahs);
        element_gap = middle_mean(element_gaps);
        character_gap = middle_mean(character_gaps);
        const double unit_now = 0.5 * (dit + element_gap);
        // Without word gaps in the stretch, one in proportion to the character gap.
        word_gap = word_gaps.empty() ? std::max(WordGapUnits * unit_now,
                                                WordGapUnits / CharacterGapUnits * character_gap)
                                     : median(word_gaps);
    }
    std::vector<double> deviations;
    const auto add = [&](const std::vector<double>& values, double centre) {
        for (const double value : values) {
            deviations.push_back(std::abs(std::log(value / centre)));
        }
    };
    add(dits, dit);
    add(dahs, dah);
    add(element_gaps, element_gap);
    add(character_gaps, character_gap);

    SenderTiming sender;
    sender.unit_frames = 0.5 * (dit + element_gap);
    const double unit = sender.unit_frames;
    sender.timing.dit = dit / unit;
    sender.timing.dah = dah / unit;
    sender.timing.element_gap = element_gap / unit;
    sender.timing.character_gap = character_gap / unit;
    sender.timing.word_gap = word_gap / unit;
    sender.timing.word_gap_measured = !word_gaps.empty();
    sender.timing.spread = MadToSigma * median(deviations);
    return sender;
}

bool differs_from_textbook(const KeyingTiming& timing) {
    return std::abs(timing.dit - DotUnits) > MarkDeparture ||
           std::abs(timing.dah - DashUnits) > DahDeparture ||
           std::abs(timing.character_gap - CharacterGapUnits) > GapDeparture;
}

} // namespace orvane::morse
