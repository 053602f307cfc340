#pragma once

#include <complex>
#include <span>
#include <vector>

namespace orvane::morse {

/// In-place radix-2 FFT of one fixed power-of-two size; only the tone search needs one.
///
/// Works on the floats themselves with the twiddles in plain arrays: a transform of
/// std::complex values through the stack stalls every butterfly on store forwarding.
class Fft {
public:
    /// Prepares transforms of `size` points; `size` must be a power of two.
    explicit Fft(int size);

    /// Replaces `data` (size() points) by its forward transform.
    void forward(std::span<std::complex<float>> data);

    int size() const { return size_; }

private:
    int size_;
    std::vector<int> bit_reversed_;
    std::vector<float> cos_; ///< cos of -πk/h for k < h, for each stage's h = 1, 2, 4, ...
    std::vector<float> sin_;
    std::vector<float> re_; ///< working copy, real and imaginary parts apart
    std::vector<float> im_;
};

} // namespace orvane::morse
