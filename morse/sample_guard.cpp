/*
 * Screens a stream block by block, handing a block back uncopied when each sample in it is usable,
 * while running counters carry positions across calls.
 */
#include "morse/sample_guard.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::morse {

namespace {

bool usable(float sample) {
    // False for NaN too, which compares false with everything.
    return std::fabs(sample) < MaxSampleMagnitude;
}

} // namespace

std::span<const float> SampleGuard::clean(std::span<const float> samples) {
    const auto bad = std::find_if_not(samples.begin(), samples.end(), usable);
    const std::int64_t start = seen_;
    seen_ += static_cast<std::int64_t>(samples.size());
    if (bad == samples.end()) {
        return samples;
    }
    if (!first_replaced_) {
        first_replaced_ = start + (bad - samples.begin());
    }
    // The returned span views this buffer, which the next call to find a bad sample overwrites, so
    // the result must be used before then.
    cleaned_.assign(samples.begin(), samples.end());
    for (float& sample : cleaned_) {
        if (!usable(sample)) {
            sample = 0.0F;
            ++replaced_;
        }
    }
    return cleaned_;
}

} // namespace orvane::morse
