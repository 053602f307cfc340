#include "morse/stretch_evidence.hpp"

#include "morse/morse_alphabet.hpp"
#include "morse/working_rate.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::morse {

namespace {

/// Coherent window as a share of the dot.
constexpr double WindowShare = 0.5;
/// Frames either side over which the key-down level is averaged, to follow fading.
constexpr double LevelSeconds = 0.8;

} // namespace

int window_width(double unit) {
    return std::max(2, static_cast<int>(std::lround(WindowShare * unit)));
}

Evidence evidence_at(std::span<const std::complex<float>> sums, std::span<const float> noise,
                     int width) {
    Evidence evidence;
    evidence.width = width;
    evidence.energy = window_energy(sums, noise, evidence.width);
    const double level = mark_snr_from_moments(evidence.energy);
    evidence.level = local_mark_snr(evidence.energy,
                                    static_cast<std::size_t>(LevelSeconds * FrameRateHz), level);
    evidence.prefix = mark_llr_prefix(evidence.energy, evidence.level, evidence.width);
    return evidence;
}

const Evidence& EvidenceByWidth::at(double unit) {
    const int width = window_width(unit);
    auto found = by_width_.find(width);
    if (found == by_width_.end()) {
        found = by_width_.emplace(width, evidence_at(sums_, noise_, width)).first;
    }
    return found->second;
}

void follow_level(Evidence& evidence, const SearchOutcome& outcome, double unit) {
    const std::size_t n = evidence.energy.size();
    std::vector<double> sum(n + 1, 0.0);
    std::vector<double> count(n + 1, 0.0);
    std::vector<double> excess(n, 0.0);
    std::vector<double> marked(n, 0.0);
    for (std::size_t i = 0; i < outcome.symbols.size(); ++i) {
        const auto& pattern = Alphabet[static_cast<std::size_t>(outcome.symbols[i])].pattern;
        double t = outcome.char_starts[i];
        for (const char element : pattern) {
            const double length = (element == '-' ? outcome.timing.dah : outcome.timing.dit) * unit;
            const auto from = static_cast<std::size_t>(std::clamp(t + 0.25 * unit, 0.0, double(n)));
            const auto to =
                static_cast<std::size_t>(std::clamp(t + length - 0.25 * unit, 0.0, double(n)));
            for (std::size_t k = from; k < to; ++k) {
                excess[k] = evidence.energy[k] - 1.0;
                marked[k] = 1.0;
            }
            t += length + outcome.timing.element_gap * unit;
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        sum[k + 1] = sum[k] + excess[k];
        count[k + 1] = count[k] + marked[k];
    }
    const auto reach = static_cast<std::ptrdiff_t>(LevelSeconds * FrameRateHz);
    for (std::size_t k = 0; k < n; ++k) {
        const auto lo = static_cast<std::size_t>(
            std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(k) - reach));
        const std::size_t hi = std::min(n, k + static_cast<std::size_t>(reach) + 1);
        const double frames = count[hi] - count[lo];
        if (frames > 4.0 * unit) {
            evidence.level[k] = static_cast<float>(std::max((sum[hi] - sum[lo]) / frames, 0.01));
        }
    }
    evidence.prefix = mark_llr_prefix(evidence.energy, evidence.level, evidence.width);
}

} // namespace orvane::morse
