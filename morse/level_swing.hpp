#pragma once

#include <vector>

namespace orvane::morse {

/// How far key-down `levels` swing: their 90th over their 10th percentile (the values are
/// reordered), 1 where the 10th is not above 0.
double level_swing(std::vector<double> levels);

} // namespace orvane::morse
