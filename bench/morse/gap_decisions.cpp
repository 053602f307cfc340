// How near the listener comes to a receiver that knows the signal, on the one decision that
// sets a heavy fist's lines apart: ".." against "-". With weighting 70 the two differ only in
// the 0.6-dot key-up between the dits. For every such place in the payload of the sent lines
// this holds the listener's reading against tests that know the true edges and amplitude:
//   expected   the known-signal test's error the noise's density at the tone gives
//   genie      that test over exactly the key-up, with the true carrier phase
//   whole      the same over every span where the two readings differ (a dah longer than two
//              dits and their gap ends later too)
//   neighbour  the key-up held against the phase of the marks either side, as the listener does
//   energy     the key-up's energy alone, no phase
//   ours       the listener read the character with this place the other way
//   ours+gen   of those, the genie wrong too
//   other      the listener read some other wrong character there
// Then the lines each test would keep whole if these places were all that could go wrong.

#include "bench/morse/field_variants.hpp"
#include "bench/morse/line_score.hpp"
#include "morse/morse_alphabet.hpp"
#include "morse/soft_envelope.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/morse/support/recording_listener.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <iostream>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::string_view Usage =
    "usage: morse_gap_decisions [--variant NAME] [--wpm W] [--snr DB] [--beacons N]\n"
    "                           [--seeds S1,S2,...] [--list yes]\n";

/// Share of a dot left out of the phase reference at the far end of each dit beside the gap,
/// as the listener's own test does.
constexpr double ReferenceEdge = 0.25;

/// What became of one place where ".." and "-" differ only in a key-up.
struct Decision {
    bool gap = false;          ///< sent as "..": the window is key-up
    double genie = 0.0;        ///< known-signal test statistic, over its own spread
    double genie_margin = 0.0; ///< distance of the known signals, over the same spread
    bool genie_wrong = false;  ///< true phase, true amplitude
    /// The same over every span where the two readings differ: where a fist's dah is longer
    /// than two dits and their gap, its end tells them apart too.
    bool whole_wrong = false;
    bool neighbour_wrong = false; ///< phase of the marks either side, true amplitude
    bool energy_wrong = false;    ///< no phase at all: energy over the window
    char sent = '?';
    char rival = '?';
    char heard = '?'; ///< the listener's character there, '-' where the line was not heard
    int line = 0;     ///< of all the seeds' lines
};

struct Options {
    std::string variant = "weight70";
    double wpm = 20.0;
    double snr_db = -9.0;
    int beacons = 48;
    std::vector<std::uint32_t> seeds{1, 2, 3, 4};
    bool list = false;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 == argc) {
            throw std::invalid_argument("option " + arg + " needs a value");
        }
        const std::string value = argv[++i];
        if (arg == "--variant") {
            options.variant = value;
        } else if (arg == "--wpm") {
            options.wpm = std::stod(value);
        } else if (arg == "--snr") {
            options.snr_db = std::stod(value);
        } else if (arg == "--beacons") {
            options.beacons = std::stoi(value);
        } else if (arg == "--seeds") {
            options.seeds.clear();
            std::stringstream list(value);
            for (std::string seed; std::getline(list, seed, ',');) {
                options.seeds.push_back(static_cast<std::uint32_t>(std::stoul(seed)));
            }
        } else if (arg == "--list") {
            options.list = value == "yes";
        } else {
            throw std::invalid_argument("unknown option " + arg);
        }
    }
    return options;
}

char letter_of(std::string_view pattern) {
    for (const orvane::morse::MorseSymbol& symbol : orvane::morse::Alphabet) {
        if (symbol.pattern == pattern) {
            return symbol.letter;
        }
    }
    return '?';
}

/// Raised-cosine key edge of the generator, rising through `since` = 0.
double rise(double since, double edge_s) {
    const double x = std::clamp(since / edge_s + 0.5, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

/// The recording's samples, the tone's phase at each and its amplitude.
struct Signal {
    const std::vector<float>* noisy = nullptr;
    double rate = 0.0;
    double hz = 0.0;
    double amplitude = 0.0;
    double edge_s = 0.0;
    double noise_psd = 0.0; ///< variance of sum(n_i c_i) per sum(c_i^2), for a tone c

    double phase(std::size_t i) const {
        return 2.0 * std::numbers::pi * hz * static_cast<double>(i + 1) / rate;
    }
    std::size_t sample(double t) const {
        return static_cast<std::size_t>(
            std::clamp(std::ceil(t * rate), 0.0, static_cast<double>(noisy->size())));
    }
    /// The coherent sum of [from, to) seconds against the tone.
    std::complex<double> sum(double from, double to) const {
        std::complex<double> z;
        for (std::size_t i = sample(from); i < sample(to); ++i) {
            z += static_cast<double>((*noisy)[i]) * std::polar(1.0, -phase(i));
        }
        return z;
    }
};

/// Key-down of `marks` at `t` with the generator's edges.
double keyed(double t, const std::vector<std::array<double, 2>>& marks, double edge_s) {
    double key = 0.0;
    for (const auto& [from, to] : marks) {
        key = std::max(key, std::min(rise(t - from, edge_s), rise(to - t, edge_s)));
    }
    return key;
}

/// Whether the known-signal test between keying `sent` and keying `rival` reads the rival.
bool rival_wins(const Signal& signal, const std::vector<std::array<double, 2>>& sent,
                const std::vector<std::array<double, 2>>& rival) {
    double from = sent.front()[0];
    double to = sent.back()[1];
    for (const auto& mark : rival) {
        from = std::min(from, mark[0]);
        to = std::max(to, mark[1]);
    }
    double statistic = 0.0;
    for (std::size_t i = signal.sample(from - signal.edge_s); i < signal.sample(to + signal.edge_s);
         ++i) {
        const double t = static_cast<double>(i) / signal.rate;
        const double tone = signal.amplitude * std::sin(signal.phase(i));
        const double a = keyed(t, sent, signal.edge_s) * tone;
        const double b = keyed(t, rival, signal.edge_s) * tone;
        statistic += (static_cast<double>((*signal.noisy)[i]) - 0.5 * (a + b)) * (b - a);
    }
    return statistic > 0.0;
}

/// Tests the window [from, to) of key-up between marks ending at `from` and starting at `to`
/// (under "..") against key-down throughout (under "-"); `reference` are the spans of the
/// marks either side that give the phase. `gap` says which was sent.
Decision decide(const Signal& signal, double from, double to,
                const std::array<std::array<double, 2>, 2>& reference, bool gap) {
    Decision decision;
    decision.gap = gap;
    // Known signals: the tone throughout, or the tone's edges leaking in from the marks beside.
    double statistic = 0.0;
    double distance = 0.0;
    const std::size_t first = signal.sample(from);
    const std::size_t last = signal.sample(to);
    for (std::size_t i = first; i < last; ++i) {
        const double t = static_cast<double>(i) / signal.rate;
        const double tone = signal.amplitude * std::sin(signal.phase(i));
        const double leak =
            std::max(rise(from - t, signal.edge_s), rise(t - to, signal.edge_s)) * tone;
        const double difference = tone - leak;
        statistic += (static_cast<double>((*signal.noisy)[i]) - 0.5 * (tone + leak)) * difference;
        distance += difference * difference;
    }
    const double spread = std::sqrt(signal.noise_psd * distance);
    decision.genie = statistic / spread;
    decision.genie_margin = 0.5 * distance / spread;
    decision.genie_wrong = gap ? statistic > 0.0 : statistic < 0.0;
    // The phase from the marks either side; the amplitude known.
    const std::complex<double> around =
        signal.sum(reference[0][0], reference[0][1]) + signal.sum(reference[1][0], reference[1][1]);
    const std::complex<double> inside = signal.sum(from, to);
    const double count = static_cast<double>(last - first);
    const double in_phase = (inside * std::conj(around)).real() / std::abs(around);
    decision.neighbour_wrong = gap == (in_phase > 0.25 * signal.amplitude * count);
    // No phase: the window's energy, Rician key-down against exponential key-up.
    const double energy_noise = signal.noise_psd * count;
    const double level = std::pow(0.5 * signal.amplitude * count, 2.0) / energy_noise;
    const double energy = std::norm(inside) / energy_noise;
    const double llr = -level + orvane::morse::log_bessel_i0(2.0 * std::sqrt(level * energy));
    decision.energy_wrong = gap == (llr > 0.0);
    return decision;
}

/// Every ".." and "-" place of the payload characters of the recording's lines.
std::vector<Decision> decisions_of(const orvane::cwgen::Recording& noisy,
                                   const orvane::cwgen::Recipe& recipe,
                                   const std::vector<std::string>& heard_at_sent) {
    const double unit = 1.2 / recipe.wpm;
    // The sender's dit and element gap, as keyed: the shortest mark and element key-up.
    std::vector<double> dits;
    std::vector<double> gaps;
    for (std::size_t k = 0; k < noisy.marks.size(); ++k) {
        const orvane::cwgen::Mark& mark = noisy.marks[k];
        dits.push_back(mark.to - mark.from);
        if (k + 1 < noisy.marks.size() && noisy.marks[k + 1].line == mark.line &&
            noisy.marks[k + 1].character == mark.character) {
            gaps.push_back(noisy.marks[k + 1].from - mark.to);
        }
    }
    std::sort(dits.begin(), dits.end());
    std::sort(gaps.begin(), gaps.end());
    const double dit = dits[dits.size() / 4];
    const double dah = dits[dits.size() * 3 / 4];
    const double element_gap = gaps[gaps.size() / 2];
    const double reference = dit - ReferenceEdge * unit;

    Signal signal;
    signal.noisy = &noisy.samples;
    signal.rate = noisy.sample_rate_hz;
    signal.hz = recipe.tone_hz;
    signal.amplitude = recipe.amplitude;
    signal.edge_s = recipe.edge_s;
    // The noise's density at the tone, from the silence before the first line and after the
    // last: the band's filters leave it a little lower than flat over 2500 Hz would.
    const double window_s = 0.03;
    const double last_mark = noisy.marks.back().to + recipe.edge_s;
    double noise_energy = 0.0;
    double noise_samples = 0.0;
    for (const auto& [from, to] : {std::array<double, 2>{0.0, recipe.lead_s - recipe.edge_s},
                                   std::array<double, 2>{last_mark, noisy.seconds()}}) {
        for (double t = from; t + window_s < to; t += window_s) {
            noise_energy += std::norm(signal.sum(t, t + window_s));
            noise_samples += static_cast<double>(signal.sample(t + window_s) - signal.sample(t));
        }
    }
    signal.noise_psd = noise_energy / noise_samples;

    std::vector<Decision> decisions;
    std::map<std::pair<int, int>, std::vector<orvane::cwgen::Mark>> characters;
    for (const orvane::cwgen::Mark& mark : noisy.marks) {
        characters[{mark.line, mark.character}].push_back(mark);
    }
    for (const auto& [where, marks] : characters) {
        const auto [line, character] = where;
        if (character < static_cast<int>(orvane::morse::BeaconPrefix.size())) {
            continue;
        }
        const std::string& text = noisy.lines[static_cast<std::size_t>(line)].line;
        const char sent = text[static_cast<std::size_t>(character)];
        const std::string pattern(orvane::cwgen::pattern_of(sent));
        const std::string& heard = heard_at_sent[static_cast<std::size_t>(line)];
        const char heard_char = heard.empty() ? '-' : heard[static_cast<std::size_t>(character)];
        for (std::size_t e = 0; e < pattern.size(); ++e) {
            const orvane::cwgen::Mark& mark = marks[e];
            if (pattern[e] == '-') {
                const double from = mark.from + dit;
                Decision decision = decide(signal, from, from + element_gap,
                                           {{{from - reference, from},
                                             {from + element_gap, from + element_gap + reference}}},
                                           false);
                decision.whole_wrong = rival_wins(
                    signal, {{mark.from, mark.to}},
                    {{mark.from, mark.from + dit}, {from + element_gap, from + element_gap + dit}});
                decision.sent = sent;
                decision.rival = letter_of(pattern.substr(0, e) + ".." + pattern.substr(e + 1));
                decision.heard = heard_char;
                decision.line = line;
                decisions.push_back(decision);
            } else if (e + 1 < pattern.size() && pattern[e + 1] == '.') {
                const orvane::cwgen::Mark& next = marks[e + 1];
                Decision decision = decide(
                    signal, mark.to, next.from,
                    {{{mark.to - reference, mark.to}, {next.from, next.from + reference}}}, true);
                decision.whole_wrong =
                    rival_wins(signal, {{mark.from, mark.to}, {next.from, next.to}},
                               {{mark.from, mark.from + dah}});
                decision.sent = sent;
                decision.rival = letter_of(pattern.substr(0, e) + "-" + pattern.substr(e + 2));
                decision.heard = heard_char;
                decision.line = line;
                decisions.push_back(decision);
            }
        }
    }
    return decisions;
}

double tail_probability(double z) {
    return 0.5 * std::erfc(z / std::sqrt(2.0));
}

void run(const Options& options) {
    const orvane::morsebench::FieldVariant& variant =
        orvane::morsebench::field_variant(options.variant);
    std::vector<Decision> all;
    std::map<std::string, int> confusions;
    int sent_lines = 0;
    int exact_lines = 0;
    for (const std::uint32_t seed : options.seeds) {
        orvane::cwgen::Recipe recipe;
        recipe.snr_db = options.snr_db;
        recipe.wpm = options.wpm;
        recipe.seed = seed;
        variant.apply(recipe);
        const std::vector<std::string> lines = orvane::cwgen::random_lines(options.beacons, seed);
        const orvane::cwgen::Recording noisy = orvane::cwgen::render(lines, recipe);
        const auto heard = orvane::cwgen::listen(noisy);
        const orvane::morsebench::LineScore score =
            orvane::morsebench::score_lines(lines, orvane::cwgen::lines_of(heard));
        std::vector<std::string> heard_at_sent(lines.size());
        for (std::size_t h = 0; h < heard.size(); ++h) {
            const int paired = score.sent_of_heard[h];
            if (paired >= 0) {
                heard_at_sent[static_cast<std::size_t>(paired)] = heard[h].line;
            }
        }
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const std::string& h = heard_at_sent[l];
            for (std::size_t c = orvane::morse::BeaconPrefix.size(); c < h.size(); ++c) {
                if (h[c] != lines[l][c]) {
                    ++confusions[std::string(1, lines[l][c]) + ">" + h[c]];
                }
            }
        }
        sent_lines += score.sent;
        exact_lines += score.exact;
        std::vector<Decision> decisions = decisions_of(noisy, recipe, heard_at_sent);
        for (Decision& d : decisions) {
            d.line += sent_lines - score.sent;
        }
        all.insert(all.end(), decisions.begin(), decisions.end());
    }

    struct Count {
        int places = 0;
        int heard = 0;
        int genie = 0;
        int whole = 0;
        int neighbour = 0;
        int energy = 0;
        int ours = 0;       ///< the listener read the rival
        int ours_other = 0; ///< the listener read some other wrong character
        int both = 0;       ///< the listener and the genie both wrong
        double expected = 0.0;
    };
    std::array<Count, 2> counts{};
    for (const Decision& d : all) {
        Count& c = counts[d.gap ? 1 : 0];
        ++c.places;
        c.genie += d.genie_wrong;
        c.whole += d.whole_wrong;
        c.neighbour += d.neighbour_wrong;
        c.energy += d.energy_wrong;
        c.expected += tail_probability(d.genie_margin);
        if (d.heard != '-') {
            ++c.heard;
            const bool ours = d.rival != '?' && d.heard == d.rival;
            c.ours += ours;
            c.ours_other += !ours && d.heard != d.sent;
            c.both += ours && d.genie_wrong;
        }
        if (options.list && d.heard != '-' && (d.genie_wrong || d.heard == d.rival)) {
            std::printf("line %d: %c sent, rival %c, heard %c: genie %+.2f (margin %.2f)%s\n",
                        d.line, d.sent, d.rival, d.heard, d.genie, d.genie_margin,
                        d.genie_wrong ? " wrong" : "");
        }
    }
    std::printf("%s %.0f WPM %.0f dB, %zu seeds of %d beacons: %d of %d lines exact\n",
                options.variant.c_str(), options.wpm, options.snr_db, options.seeds.size(),
                options.beacons, exact_lines, sent_lines);
    std::printf("%-6s %7s %7s %9s %9s %9s %9s %9s %9s %9s %9s\n", "sent", "places", "heard",
                "expected", "genie", "whole", "neighbour", "energy", "ours", "ours+gen", "other");
    for (std::size_t k = 0; k < counts.size(); ++k) {
        const Count& c = counts[k];
        const auto share = [](double n, int of) { return of > 0 ? 100.0 * n / of : 0.0; };
        std::printf("%-6s %7d %7d %8.2f%% %8.2f%% %8.2f%% %8.2f%% %8.2f%% %8.2f%% %8.2f%% "
                    "%8.2f%%\n",
                    k == 1 ? "\"..\"" : "\"-\"", c.places, c.heard, share(c.expected, c.places),
                    share(c.genie, c.places), share(c.whole, c.places),
                    share(c.neighbour, c.places), share(c.energy, c.places), share(c.ours, c.heard),
                    share(c.both, c.heard), share(c.ours_other, c.heard));
    }
    // Lines the known-signal test would lose on these places alone.
    std::vector<bool> genie_lost(static_cast<std::size_t>(sent_lines), false);
    std::vector<bool> neighbour_lost(static_cast<std::size_t>(sent_lines), false);
    std::vector<bool> whole_lost(static_cast<std::size_t>(sent_lines), false);
    for (const Decision& d : all) {
        genie_lost[static_cast<std::size_t>(d.line)] =
            genie_lost[static_cast<std::size_t>(d.line)] || d.genie_wrong;
        neighbour_lost[static_cast<std::size_t>(d.line)] =
            neighbour_lost[static_cast<std::size_t>(d.line)] || d.neighbour_wrong;
        whole_lost[static_cast<std::size_t>(d.line)] =
            whole_lost[static_cast<std::size_t>(d.line)] || d.whole_wrong;
    }
    const auto kept = [&](const std::vector<bool>& lost) {
        return sent_lines - static_cast<int>(std::count(lost.begin(), lost.end(), true));
    };
    std::printf("lines whole on these places alone: genie %d, whole %d, neighbour phase %d; heard "
                "exact %d (of %d)\n",
                kept(genie_lost), kept(whole_lost), kept(neighbour_lost), exact_lines, sent_lines);
    if (options.list) {
        for (const auto& [pair, n] : confusions) {
            const std::string sent(orvane::cwgen::pattern_of(pair[0]));
            const std::string heard(orvane::cwgen::pattern_of(pair[2]));
            std::printf("%s %s %s %d\n", pair.c_str(), sent.c_str(), heard.c_str(), n);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    try {
        run(parse(argc, argv));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n' << Usage;
        return 2;
    }
}
