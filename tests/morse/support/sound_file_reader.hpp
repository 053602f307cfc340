#pragma once

#include "tests/morse/support/cw_generator.hpp"

#include <string>

namespace orvane::cwgen {

/// Reads a sound file with libsndfile as one channel, the mean of its channels; throws
/// std::runtime_error when that fails.
Recording read_sound_file(const std::string& path);

/// Adds `other` (one channel, at the same rate) into `into` from `at_s` on, scaled so that its
/// largest sample is `peak`; what runs past the end of `into` is dropped.
void mix_in(Recording& into, const Recording& other, double at_s, double peak);

} // namespace orvane::cwgen
