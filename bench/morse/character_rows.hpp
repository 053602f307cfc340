#pragma once

#include "bench/morse/line_score.hpp"
#include "morse/heard_beacon.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::morsebench {

/// Column names of the rows append_character_rows writes, comma-separated, with no newline.
std::string character_header();

/// The leading fields of the rows of one recording: where it came from ("field", or a
/// generator's name), the variant and its kind, speed, SNR and seed.
std::string cell_label(std::string_view source, std::string_view variant, std::string_view kind,
                       double wpm, double snr_db, unsigned seed);

/// Appends one CSV row for every character of every line in `heard`: `cell` (the fields that
/// say which recording it was, as many as the header's first six), the line's index, the
/// character's position, whether it and its line are right against the sent line `score`
/// pairs it with (a line paired with none is wrong), its confidence and the terms it was
/// made from, and whether an ideal receiver loses it (`lost`, per sent line, may be absent).
/// These are what the confidence's constants are fitted to.
void append_character_rows(
    std::string& out, std::string_view cell, const std::vector<orvane::morse::HeardBeacon>& heard,
    const std::vector<std::string>& sent, const LineScore& score,
    const std::vector<std::array<bool, orvane::morse::BeaconLength>>* lost = nullptr);

} // namespace orvane::morsebench
