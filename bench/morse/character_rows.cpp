/*
 * Turns the scored lines of a recording into CSV text, one row per heard character. A caller makes
 * the recording's leading fields once with cell_label and passes them to append_character_rows,
 * which repeats them at the front of each row. Header and rows are built separately, so a column
 * added or moved in one needs the same change in the other.
 */
#include "bench/morse/character_rows.hpp"

#include <algorithm>
#include <cstdio>

namespace orvane::morsebench {

std::string character_header() {
    std::string header =
        "source,variant,kind,wpm,snr,seed,line,position,right,exact,confidence,"
        "own_shortfall,line_shortfall,fast_fade,level,mark_missing,doubt,weakest_spreads,lost,"
        "gap_silence";
    // One column per lead, to match the loop over t.leads that ends each row.
    for (std::size_t r = 0; r < orvane::morse::RivalsWeighed; ++r) {
        header += ",lead" + std::to_string(r);
    }
    return header;
}

std::string cell_label(std::string_view source, std::string_view variant, std::string_view kind,
                       double wpm, double snr_db, unsigned seed) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, ",%g,%g,%u", wpm, snr_db, seed);
    std::string label = std::string(source) + "," + std::string(variant);
    // A label's own commas ("25 WPM, Farnsworth 15") would shift the columns.
    std::replace(label.begin(), label.end(), ',', ';');
    // The replacement also hit the separator after the source, so it is put back by position: for
    // "field", index 5 turns "field;25 WPM; Farnsworth 15" into "field,25 WPM; Farnsworth 15". The
    // kind is added afterwards, so it must hold no comma itself.
    label[source.size()] = ',';
    return label + "," + std::string(kind) + numbers;
}

void append_character_rows(std::string& out, std::string_view cell,
                           const std::vector<orvane::morse::HeardBeacon>& heard,
                           const std::vector<std::string>& sent, const LineScore& score,
                           const std::vector<std::array<bool, orvane::morse::BeaconLength>>* lost) {
    char field[64];
    for (std::size_t h = 0; h < heard.size(); ++h) {
        const orvane::morse::HeardBeacon& beacon = heard[h];
        // A heard line past the end of the pairing counts as unpaired, like -1. truth is then
        // null, and right, exact and lost all come out as 0.
        const int paired = h < score.sent_of_heard.size() ? score.sent_of_heard[h] : -1;
        const std::string* truth = paired >= 0 ? &sent[static_cast<std::size_t>(paired)] : nullptr;
        const bool exact = truth && *truth == beacon.line;
        for (std::size_t c = 0; c < beacon.chars.size(); ++c) {
            const orvane::morse::CharGuess& guess = beacon.chars[c];
            const orvane::morse::ConfidenceTerms& t = guess.terms;
            const bool right = truth && c < truth->size() && (*truth)[c] == beacon.line[c];
            out += cell;
            std::snprintf(field, sizeof field, ",%zu,%zu,%d,%d,%.6g", h, c, right ? 1 : 0,
                          exact ? 1 : 0, guess.confidence);
            out += field;
            std::snprintf(field, sizeof field, ",%.5g,%.5g,%.5g,%.5g,%d", t.own_shortfall,
                          t.line_shortfall, t.fast_fade, t.level, t.mark_missing ? 1 : 0);
            out += field;
            // Indexed by sent line, not heard line, so it is read only when a pairing exists. A
            // null pointer and an empty vector both give 0.
            const bool lost_char =
                truth && lost && !lost->empty() && (*lost)[static_cast<std::size_t>(paired)][c];
            std::snprintf(field, sizeof field, ",%.6g,%.5g,%d,%.5g", t.doubt, t.weakest_spreads,
                          lost_char ? 1 : 0, t.gap_silence);
            out += field;
            for (const double lead : t.leads) {
                std::snprintf(field, sizeof field, ",%.6g", lead);
                out += field;
            }
            out += '\n';
        }
    }
}

} // namespace orvane::morsebench
