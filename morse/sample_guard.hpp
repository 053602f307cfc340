#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::morse {

/// Samples at or beyond this size (full scale is 1) are no sound: 120 dB above full scale, far
/// above any recording, even one of integers stored as floats without scaling (±32768), yet
/// well below what would swamp the running sums of the analysis in single precision.
inline constexpr float MaxSampleMagnitude = 1e6F;

/// Samples heard as silence because they could not be sound.
struct SampleDropouts {
    std::int64_t samples = 0; ///< how many
    double first_s = 0.0;     ///< time of the first in the stream, when there is one
};

/// Stands at the listener's input: a sample that is not a number, infinite or absurdly large
/// (a broken file or driver) is heard as silence, a dropout, so that it cannot poison the sums
/// the analysis keeps; they are counted for the user.
class SampleGuard {
public:
    /// `samples`, or a copy with every unusable sample replaced by 0 when there is one.
    std::span<const float> clean(std::span<const float> samples);

    /// Number of samples replaced so far.
    std::int64_t replaced() const { return replaced_; }

    /// Index in the stream (from 0) of the first sample replaced, if any.
    std::optional<std::int64_t> first_replaced() const { return first_replaced_; }

private:
    std::vector<float> cleaned_;
    std::int64_t seen_ = 0;
    std::int64_t replaced_ = 0;
    std::optional<std::int64_t> first_replaced_;
};

} // namespace orvane::morse
