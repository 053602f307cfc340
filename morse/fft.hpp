#pragma once

#include <complex>
#include <span>
#include <vector>

namespace orvane::morse {

/// In-place radix-2 FFT of one fixed power-of-two size; only the tone search needs one.
class Fft {
public:
    /// Prepares transforms of `size` points; `size` must be a power of two.
    explicit Fft(int size);

    /// Replaces `data` (size() points) by its forward transform.
    void forward(std::span<std::complex<float>> data) const;

    int size() const { return size_; }

private:
    int size_;
    std::vector<int> bit_reversed_;
    std::vector<std::complex<float>> twiddles_;
};

} // namespace orvane::morse
