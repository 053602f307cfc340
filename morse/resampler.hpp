#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orvane::morse {

/// Streaming windowed-sinc rate converter from any input rate to the working rate.
///
/// Output sample k stands for input time k / output_rate exactly; the filter only adds latency.
class Resampler {
public:
    /// Prepares conversion from `input_rate_hz` to `output_rate_hz`.
    Resampler(double input_rate_hz, double output_rate_hz);

    /// Converts `input` and appends every output sample that is now complete to `output`.
    void process(std::span<const float> input, std::vector<float>& output);

    /// Appends the output samples that wait for input beyond the end, with zeros as that input.
    void flush(std::vector<float>& output);

private:
    void emit_ready(std::vector<float>& output);

    double step_ = 1.0; ///< input samples per output sample
    bool passthrough_ = false;
    int half_taps_ = 0;
    int phases_ = 0;
    std::vector<float> kernels_; ///< phases_ rows of 2 * half_taps_ taps
    std::vector<float> history_;
    std::int64_t history_start_ = 0; ///< input index of history_[0]
    std::int64_t next_output_ = 0;
    std::int64_t input_seen_ = 0;
};

} // namespace orvane::morse
