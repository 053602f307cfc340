#pragma once

#include <string>
#include <string_view>

namespace orvane::bench {

/// A log of `frames` beacons as listeners copy them, the same on every call: random telemetry,
/// a tenth in lower case, a tenth with spaces, and now and then a line that is not a frame.
std::string beacon_log(int frames, std::string_view line_end = "\r\n");

} // namespace orvane::bench
