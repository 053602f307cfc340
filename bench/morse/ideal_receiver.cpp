#include "bench/morse/ideal_receiver.hpp"

#include <cmath>

namespace orvane::morsebench {

namespace {

/// The bandwidth the SNR is given in.
constexpr double SnrBandwidthHz = 2500.0;

} // namespace

std::vector<std::array<bool, orvane::morse::BeaconLength>>
lost_characters(const orvane::cwgen::Recipe& recipe, const orvane::cwgen::Recording& recording,
                double readable_db) {
    std::vector<std::array<bool, orvane::morse::BeaconLength>> lost(recording.lines.size());
    for (auto& line : lost) {
        line.fill(false);
    }
    if (!recipe.snr_db) {
        return lost;
    }
    const double snr = std::pow(10.0, *recipe.snr_db / 10.0);
    const double readable = std::pow(10.0, readable_db / 10.0);
    for (const orvane::cwgen::Mark& mark : recording.marks) {
        const double energy = snr * SnrBandwidthHz * (mark.to - mark.from) *
                              orvane::cwgen::mark_power_gain(recipe, mark);
        // The prefix is known before a line is heard; only the payload can be lost.
        const auto prefix = static_cast<int>(orvane::morse::BeaconPrefix.size());
        if (energy < readable && mark.character >= prefix &&
            mark.character < orvane::morse::BeaconLength) {
            lost[static_cast<std::size_t>(mark.line)][static_cast<std::size_t>(mark.character)] =
                true;
        }
    }
    return lost;
}

} // namespace orvane::morsebench
