#pragma once

#include <chrono>

namespace orvane::sharing {

/// How long a reception that could not be delivered waits before it is sent again.
struct RetryTiming {
    std::chrono::milliseconds first{std::chrono::seconds(30)}; ///< after the first attempt
    std::chrono::milliseconds longest{std::chrono::hours(1)};  ///< the delay stops growing here
};

/// The wait after `attempts` unsuccessful requests (at least 1): `first`, doubling with each
/// further attempt, never more than `longest`.
std::chrono::milliseconds retry_delay(int attempts, const RetryTiming& timing = {});

} // namespace orvane::sharing
