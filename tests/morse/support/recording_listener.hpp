#pragma once

#include "morse/heard_beacon.hpp"
#include "tests/morse/support/cw_generator.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace orvane::cwgen {

/// Pushes a whole recording through a fresh listener in blocks of `block_frames` and finishes it.
std::vector<orvane::morse::HeardBeacon> listen(const Recording& recording,
                                               std::size_t block_frames = 4096);

/// The lines of what was heard, in order.
std::vector<std::string> lines_of(const std::vector<orvane::morse::HeardBeacon>& heard);

} // namespace orvane::cwgen
