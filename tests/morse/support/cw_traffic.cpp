/*
 * Invents random traffic: callsigns, contacts, beacon texts and the senders that key them. Texts
 * are keyed one over at a time on a clock that each over pushes forward, which keeps a station's
 * marks in time order. The caller's generator is passed through everything, so adding or removing
 * a draw changes whatever is drawn after it.
 */
#include "tests/morse/support/cw_traffic.hpp"

#include "morse/keying_speed.hpp"
#include "morse/morse_alphabet.hpp"

#include <array>
#include <string_view>

namespace orvane::cwgen {

namespace {

constexpr std::array<std::string_view, 12> Names{"HANS", "BOB",  "JIM", "ANNA", "YURI", "KEN",
                                                 "PETE", "MARC", "ALI", "TOM",  "JAN",  "LUC"};
constexpr std::array<std::string_view, 10> Places{"BERLIN", "LONDON", "PRAGUE", "OSLO", "TOKYO",
                                                  "DALLAS", "LYON",   "TURIN",  "KIEV", "PERTH"};
constexpr std::array<std::string_view, 6> Rigs{"IC7300", "K3",     "FT991",
                                               "TS590",  "QRP 5W", "HOMEBREW"};

// The index range is inclusive, so the list must not be empty: size() - 1 would wrap around.
template <typename List> std::string pick(std::mt19937& rng, const List& list) {
    std::uniform_int_distribution<std::size_t> index(0, list.size() - 1);
    return std::string(list[index(rng)]);
}

int between(std::mt19937& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}

double uniform(std::mt19937& rng, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(rng);
}

char random_symbol(std::mt19937& rng) {
    return orvane::morse::Alphabet[static_cast<std::size_t>(
                                       between(rng, 0, orvane::morse::SymbolCount - 1))]
        .letter;
}

std::string random_group(std::mt19937& rng, int length) {
    std::string group;
    for (int i = 0; i < length; ++i) {
        group.push_back(random_symbol(rng));
    }
    return group;
}

// Gives reports such as "579" or "57NN"; the draw of 0 or 1 chooses between a plain 9 and "NN".
std::string report(std::mt19937& rng) {
    return std::string("5") + std::to_string(between(rng, 3, 9)) +
           (between(rng, 0, 1) ? "9" : "NN");
}

/// Keys one over from `t` and moves `t` past it and the pause after it.
std::vector<Mark> key_over(std::mt19937& rng, const Sender& sender, double& t,
                           const std::string& over) {
    const KeyedTexts keyed = key_texts({over}, orvane::morse::unit_seconds(sender.wpm), t,
                                       sender.keying, static_cast<std::uint32_t>(rng()));
    // keyed.end already includes a word gap, so the silence between overs is that gap plus 0.8 to
    // 3 s.
    t = keyed.end + uniform(rng, 0.8, 3.0);
    return keyed.marks;
}

} // namespace

// Only speed, weighting, dah length and jitter are drawn; the gaps and the mark and space scales
// stay at their defaults.
Sender random_sender(std::mt19937& rng, double tone_hz, double amplitude) {
    Sender sender;
    sender.tone_hz = tone_hz;
    sender.amplitude = amplitude;
    sender.wpm = uniform(rng, 14.0, 30.0);
    sender.keying.weighting = uniform(rng, 40.0, 65.0);
    sender.keying.dah_units = uniform(rng, 2.8, 3.5);
    sender.keying.jitter = uniform(rng, 0.03, 0.12);
    return sender;
}

std::string random_call(std::mt19937& rng) {
    constexpr std::array<std::string_view, 14> Prefixes{"DL", "G",  "K",  "W",  "OK", "JA", "VK",
                                                        "F",  "EA", "SP", "OH", "PA", "UA", "N"};
    std::string call = pick(rng, Prefixes);
    call.push_back(static_cast<char>('0' + between(rng, 0, 9)));
    // The suffix length is drawn once, when the loop starts, and gives one to three letters.
    for (int i = between(rng, 1, 3); i > 0; --i) {
        call.push_back(static_cast<char>('A' + between(rng, 0, 25)));
    }
    return call;
}

std::vector<std::string> qso_overs(std::mt19937& rng, const std::string& first,
                                   const std::string& second) {
    const std::string a = first;
    const std::string b = second;
    // The order matters: random_qsos() gives even entries to the calling station and odd ones to
    // the answering one. Each character other than a space needs a pattern in pattern_of(), or
    // keying the over throws.
    return {
        "CQ CQ CQ DE " + a + " " + a + " " + a + " K",
        a + " DE " + b + " " + b + " K",
        b + " DE " + a + " GM TNX FER CALL UR RST " + report(rng) + " " + report(rng) + " NAME " +
            pick(rng, Names) + " QTH " + pick(rng, Places) + " HW? " + b + " DE " + a + " KN",
        "R " + a + " DE " + b + " FB TNX RST " + report(rng) + " NAME " + pick(rng, Names) +
            " QTH " + pick(rng, Places) + " RIG " + pick(rng, Rigs) + " ANT DIPOLE = " + a +
            " DE " + b + " KN",
        b + " DE " + a + " TNX FER QSO 73 ES GL " + b + " DE " + a + " SK",
        "73 " + a + " DE " + b + " TU SK",
    };
}

std::string other_beacon_text(std::mt19937& rng) {
    std::string call = random_call(rng);
    std::string locator;
    // Builds a six-character Maidenhead locator: two letters A-R, two digits, two letters A-X.
    // Drawing the number from 10 up means it has two digits without padding.
    locator.push_back(static_cast<char>('A' + between(rng, 0, 17)));
    locator.push_back(static_cast<char>('A' + between(rng, 0, 17)));
    locator += std::to_string(between(rng, 10, 99));
    locator.push_back(static_cast<char>('A' + between(rng, 0, 23)));
    locator.push_back(static_cast<char>('A' + between(rng, 0, 23)));
    return "VVV VVV DE " + call + "/B " + locator + " PWR " + std::to_string(between(rng, 1, 50)) +
           "W";
}

std::string lookalike_over(std::mt19937& rng) {
    // Splits eight symbols over two groups: with a head of 3 the text reads "T1" and three
    // symbols, a gap, then five more, ten characters in all. Neither group is empty, as the second
    // gets 1 to 6.
    const int head = between(rng, 2, 7);
    std::string over =
        "RST " + report(rng) + " T1" + random_group(rng, head) + " " + random_group(rng, 8 - head);
    // This second "T1" group is followed by one of independent length, so the two together have 6
    // to 16 characters and match a line's length only by chance.
    over += " TEMP " + std::to_string(between(rng, 10, 40)) + " T1" +
            random_group(rng, between(rng, 1, 5)) + " " + random_group(rng, between(rng, 3, 9));
    return over + " DE " + random_call(rng) + " K";
}

std::vector<Transmission> random_qsos(std::mt19937& rng, double tone_hz, double amplitude,
                                      double start, double until) {
    // The second station answers a few hertz off, as stations tuned by ear do.
    Transmission first{random_sender(rng, tone_hz, amplitude), {}};
    Transmission second{random_sender(rng, tone_hz + uniform(rng, -25.0, 25.0), amplitude), {}};
    // Both stations share this clock, so they take turns and never key at the same time. Their
    // tones and fists last for the whole call, while the callsigns are new in each QSO.
    double t = start;
    while (t < until) {
        const std::vector<std::string> overs = qso_overs(rng, random_call(rng), random_call(rng));
        // The time is checked before each over and not within it, so the last one is keyed to its
        // end and its marks may lie beyond `until`.
        for (std::size_t i = 0; i < overs.size() && t < until; ++i) {
            Transmission& station = i % 2 == 0 ? first : second;
            const std::vector<Mark> marks = key_over(rng, station.sender, t, overs[i]);
            station.marks.insert(station.marks.end(), marks.begin(), marks.end());
        }
    }
    return {first, second};
}

// `overs` must not be empty when `start` is before `until`: the clock moves only when an over is
// keyed, so the outer loop would not end.
Transmission repeated_overs(std::mt19937& rng, const Sender& sender,
                            const std::vector<std::string>& overs, double start, double until) {
    Transmission transmission{sender, {}};
    double t = start;
    while (t < until) {
        for (std::size_t i = 0; i < overs.size() && t < until; ++i) {
            const std::vector<Mark> marks = key_over(rng, sender, t, overs[i]);
            transmission.marks.insert(transmission.marks.end(), marks.begin(), marks.end());
        }
    }
    return transmission;
}

} // namespace orvane::cwgen
