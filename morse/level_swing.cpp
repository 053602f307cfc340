/*
 * Gauges fading as a ratio of two order statistics, picked by partial selection, not a full sort.
 */
#include "morse/level_swing.hpp"

#include <algorithm>
#include <cstddef>

namespace orvane::morse {

double level_swing(std::vector<double> levels) {
    if (levels.empty()) {
        return 1.0;
    }
    // Ten levels give indices 1 and 9; fewer give the minimum and maximum.
    const auto low = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 10);
    const auto high = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() * 9 / 10);
    std::nth_element(levels.begin(), low, levels.end());
    // Copied out because the second selection may put another value at `low`.
    const double low_level = *low;
    std::nth_element(levels.begin(), high, levels.end());
    return low_level > 0.0 ? *high / low_level : 1.0;
}

} // namespace orvane::morse
