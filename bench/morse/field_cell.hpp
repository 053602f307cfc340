#pragma once

#include "bench/morse/field_variants.hpp"
#include "bench/morse/line_score.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace orvane::morsebench {

/// Upper edges of the confidence bins of the calibration; the last bin holds 0.99 to 1.
inline constexpr std::array<double, 6> CalibrationEdges{0.5, 0.8, 0.9, 0.95, 0.99, 1.0};
/// Confidence at or above which a wrong character counts as confidently wrong.
inline constexpr double SureConfidence = 0.99;

/// Payload characters reported within one confidence bin, and how many of them were right.
struct CalibrationBin {
    long chars = 0;
    long right = 0;
    double confidence_sum = 0.0;
};

/// One recording of beacons: a variant at one speed and SNR.
struct CellSpec {
    const FieldVariant* variant = nullptr;
    double wpm = 20.0;
    double snr_db = 0.0;
    int beacons = 24;
    std::uint32_t seed = 1;
    bool keep_characters = false; ///< fill CellResult::characters
};

/// What the listener made of one or more recordings, beyond the line score.
///
/// Characters are counted over the eight payload characters of each heard line; every payload
/// character of a heard line that pairs with no sent line counts as wrong. A line is printed
/// when orvane-decode --audio would print it: every character at the minimum confidence.
struct CellResult {
    LineScore score;
    std::array<CalibrationBin, CalibrationEdges.size()> calibration{};
    long wrong_chars = 0;
    long sure_wrong_chars = 0;     ///< wrong at SureConfidence or above
    int wrong_lines = 0;           ///< heard lines not exactly a sent line, false ones too
    int printed_lines = 0;         ///< heard lines at the minimum confidence
    int printed_wrong_lines = 0;   ///< of those, not exactly a sent line
    int ideal_lines = 0;           ///< sent lines an ideal receiver reads whole
    int ideal_exact = 0;           ///< of those, heard exactly
    int lost_chars = 0;            ///< characters lost to the ideal receiver, in heard lines
    int lost_wrong_chars = 0;      ///< of those, heard wrong
    int lost_wrong_sure_chars = 0; ///< of those, at the minimum confidence or above
    double wpm_sum = 0.0;          ///< speeds the listener reported, over the heard lines
    double audio_s = 0.0;
    double cpu_s = 0.0; ///< decoding only, on this thread
    /// CSV rows of every character heard (see append_character_rows), when asked for; add()
    /// leaves them to the caller.
    std::string characters;

    /// Adds the counts of `other`.
    void add(const CellResult& other);
};

/// Renders the cell's recording and listens to it; characters below `min_confidence` count as
/// flagged unsure, marks below `readable_db` are lost to the ideal receiver.
CellResult run_cell(const CellSpec& spec, double min_confidence, double readable_db);

/// Listens to `seconds` of CW traffic with no beacon at `snr_db`; every heard line is false.
CellResult run_traffic(double seconds, double snr_db, std::uint32_t seed, double min_confidence,
                       bool keep_characters = false);

/// Listens to `seconds` of noise alone; every heard line is false.
CellResult run_noise(double seconds, std::uint32_t seed, double min_confidence,
                     bool keep_characters = false);

} // namespace orvane::morsebench
