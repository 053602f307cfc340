/*
 * Doubles the first wait up to a cap: by default 4 attempts give 240 s, 8 give 3600 s, not 3840.
 */
#include "sharing/retry_delay.hpp"

#include <algorithm>

namespace orvane::sharing {

std::chrono::milliseconds retry_delay(int attempts, const RetryTiming& timing) {
    std::chrono::milliseconds delay = timing.first;
    for (int k = 1; k < attempts && delay < timing.longest; ++k) {
        delay *= 2;
    }
    return std::min(delay, timing.longest);
}

} // namespace orvane::sharing
