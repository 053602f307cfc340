/*
 * Builds repeatable benchmark text from beacons of "T1" and eight random letters or digits, about
 * a tenth of them in lower case and a tenth split by spaces, with a line of other text after about
 * one in twenty.
 */
#include "bench/support/beacon_log.hpp"

#include <cctype>
#include <random>

namespace orvane::bench {

std::string beacon_log(int frames, std::string_view line_end) {
    // The fixed seed repeats the same sequence on each call.
    std::mt19937 rng(42);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::string text;
    text.reserve(static_cast<std::size_t>(frames) * 16);
    for (int i = 0; i < frames; ++i) {
        std::string beacon = "T1";
        for (int k = 0; k < 8; ++k) {
            beacon += alphabet[pick(rng)];
        }
        const int style = percent(rng);
        if (style < 10) {
            for (char& c : beacon) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        } else if (style < 20) {
            // Groups of 2, 4 and 4: T1ABCD2345 becomes "T1 ABCD 2345".
            beacon = beacon.substr(0, 2) + ' ' + beacon.substr(2, 4) + ' ' + beacon.substr(6);
        }
        text += beacon;
        text += line_end;
        if (percent(rng) < 5) {
            text += "QSB, 73 de QZ4KLM";
            text += line_end;
        }
    }
    return text;
}

} // namespace orvane::bench
