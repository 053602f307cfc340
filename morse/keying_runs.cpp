#include "morse/keying_runs.hpp"

#include <cmath>

namespace orvane::morse {

namespace {

/// Half-width of the hysteresis around the midpoint between noise and key-down amplitude, as a
/// share of their difference, so that noise on a key-down does not split it.
constexpr double Hysteresis = 0.15;

} // namespace

std::vector<KeyRun> keying_runs(std::span<const float> energy, double mark_snr) {
    const double noise_amplitude = 1.0;
    const double mark_amplitude = std::sqrt(1.0 + mark_snr);
    const double middle = 0.5 * (noise_amplitude + mark_amplitude);
    const double spread = Hysteresis * (mark_amplitude - noise_amplitude);
    const double rise = (middle + spread) * (middle + spread);
    const double fall = (middle - spread) * (middle - spread);
    std::vector<KeyRun> runs;
    bool down = false;
    std::size_t run_start = 0;
    for (std::size_t k = 0; k < energy.size(); ++k) {
        const bool next = down ? energy[k] > fall : energy[k] > rise;
        if (next != down) {
            if (k > run_start) {
                runs.push_back({static_cast<double>(k - run_start), down});
            }
            run_start = k;
            down = next;
        }
    }
    // The first and last runs are cut by the region edges, so their lengths say nothing.
    if (runs.size() > 2) {
        runs.erase(runs.begin());
    }
    return runs;
}

} // namespace orvane::morse
