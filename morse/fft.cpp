#include "morse/fft.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace orvane::morse {

Fft::Fft(int size) : size_(size), bit_reversed_(static_cast<std::size_t>(size)) {
    if (size < 2 || (size & (size - 1)) != 0) {
        throw std::invalid_argument("FFT size must be a power of two");
    }
    int bits = 0;
    while ((1 << bits) < size) {
        ++bits;
    }
    for (int i = 0; i < size; ++i) {
        int reversed = 0;
        for (int b = 0; b < bits; ++b) {
            reversed |= ((i >> b) & 1) << (bits - 1 - b);
        }
        bit_reversed_[static_cast<std::size_t>(i)] = reversed;
    }
    twiddles_.resize(static_cast<std::size_t>(size / 2));
    for (int k = 0; k < size / 2; ++k) {
        const double angle = -2.0 * std::numbers::pi * k / size;
        twiddles_[static_cast<std::size_t>(k)] = {static_cast<float>(std::cos(angle)),
                                                  static_cast<float>(std::sin(angle))};
    }
}

void Fft::forward(std::span<std::complex<float>> data) const {
    for (int i = 0; i < size_; ++i) {
        const int j = bit_reversed_[static_cast<std::size_t>(i)];
        if (i < j) {
            std::swap(data[static_cast<std::size_t>(i)], data[static_cast<std::size_t>(j)]);
        }
    }
    for (int length = 2; length <= size_; length *= 2) {
        const int half = length / 2;
        const int stride = size_ / length;
        for (int start = 0; start < size_; start += length) {
            for (int k = 0; k < half; ++k) {
                const auto a = static_cast<std::size_t>(start + k);
                const auto b = a + static_cast<std::size_t>(half);
                // Written out: std::complex's operator* checks for infinities on every call.
                const std::complex<float> w = twiddles_[static_cast<std::size_t>(k * stride)];
                const std::complex<float> t{w.real() * data[b].real() - w.imag() * data[b].imag(),
                                            w.real() * data[b].imag() + w.imag() * data[b].real()};
                data[b] = data[a] - t;
                data[a] += t;
            }
        }
    }
}

} // namespace orvane::morse
