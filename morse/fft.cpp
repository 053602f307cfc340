/*
 * Computes a forward discrete Fourier transform of one fixed power-of-two size, with split real
 * and imaginary arrays. The constructor tabulates the input order and the twiddles; each transform
 * then copies its input in that order into member buffers, merges ever longer halves there and
 * copies the result back. Because those buffers are shared by all calls on an object, two threads
 * must not transform with the same one at once.
 */
#include "morse/fft.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace orvane::morse {

namespace {

/// Butterflies per block: a fixed count the compiler turns into vector code.
constexpr int Block = 8;

// Turns the pair (a, b) into (a + w*b, a - w*b) in place; b is written first because it needs a's
// old value.
void butterfly(float* __restrict are, float* __restrict aim, float* __restrict bre,
               float* __restrict bim, const float* __restrict wr, const float* __restrict wi,
               int k) {
    const float tr = wr[k] * bre[k] - wi[k] * bim[k];
    const float ti = wr[k] * bim[k] + wi[k] * bre[k];
    bre[k] = are[k] - tr;
    bim[k] = aim[k] - ti;
    are[k] += tr;
    aim[k] += ti;
}

/// One run of butterflies; the halves never overlap, which lets the compiler vectorise.
void butterflies(float* __restrict are, float* __restrict aim, float* __restrict bre,
                 float* __restrict bim, const float* __restrict wr, const float* __restrict wi,
                 int count) {
    int k = 0;
    for (; k + Block <= count; k += Block) {
        // Every load of a block comes before its stores, so that no store may alias a load
        // and the block becomes vector code once inlined.
        std::array<float, Block> tr{};
        std::array<float, Block> ti{};
        std::array<float, Block> ar{};
        std::array<float, Block> ai{};
#pragma GCC unroll 8
        for (int j = 0; j < Block; ++j) {
            const auto at = static_cast<std::size_t>(j);
            tr[at] = wr[k + j] * bre[k + j] - wi[k + j] * bim[k + j];
            ti[at] = wr[k + j] * bim[k + j] + wi[k + j] * bre[k + j];
            ar[at] = are[k + j];
            ai[at] = aim[k + j];
        }
#pragma GCC unroll 8
        for (int j = 0; j < Block; ++j) {
            const auto at = static_cast<std::size_t>(j);
            bre[k + j] = ar[at] - tr[at];
            bim[k + j] = ai[at] - ti[at];
            are[k + j] = ar[at] + tr[at];
            aim[k + j] = ai[at] + ti[at];
        }
    }
    // Counts are powers of two, so only the stages with halves of 1, 2 and 4 come here; from 8 on
    // the blocks cover everything.
    for (; k < count; ++k) {
        butterfly(are, aim, bre, bim, wr, wi, k);
    }
}

} // namespace

Fft::Fft(int size)
    : size_(size), bit_reversed_(static_cast<std::size_t>(size)),
      re_(static_cast<std::size_t>(size)), im_(static_cast<std::size_t>(size)) {
    // A power of two has a single bit set, so 8 & 7 is 0 while 6 & 5 leaves 4.
    if (size < 2 || (size & (size - 1)) != 0) {
        throw std::invalid_argument("FFT size must be a power of two");
    }
    int bits = 0;
    while ((1 << bits) < size) {
        ++bits;
    }
    // With 3 bits, index 1 (001) maps to 4 (100) and 3 (011) to 6 (110).
    for (int i = 0; i < size; ++i) {
        int reversed = 0;
        for (int b = 0; b < bits; ++b) {
            reversed |= ((i >> b) & 1) << (bits - 1 - b);
        }
        bit_reversed_[static_cast<std::size_t>(i)] = reversed;
    }
    // Stage by stage, so that each stage reads its twiddles in order.
    for (int half = 1; half < size; half *= 2) {
        for (int k = 0; k < half; ++k) {
            const double angle = -std::numbers::pi * k / half;
            cos_.push_back(static_cast<float>(std::cos(angle)));
            sin_.push_back(static_cast<float>(std::sin(angle)));
        }
    }
}

void Fft::forward(std::span<std::complex<float>> data) {
    float* const re = re_.data();
    float* const im = im_.data();
    // `data` must hold at least size_ points, as the indexing is unchecked.
    for (int i = 0; i < size_; ++i) {
        const std::complex<float> value = data[static_cast<std::size_t>(bit_reversed_[i])];
        re[i] = value.real();
        im[i] = value.imag();
    }
    for (int half = 1; half < size_; half *= 2) {
        // The earlier stages stored 1 + 2 + ... + half/2 = half - 1 twiddles, so the stage with
        // half 4 starts at index 3.
        const float* const wr = cos_.data() + (half - 1);
        const float* const wi = sin_.data() + (half - 1);
        for (int start = 0; start < size_; start += 2 * half) {
            butterflies(re + start, im + start, re + start + half, im + start + half, wr, wi, half);
        }
    }
    // Nothing is divided by the size: an input of all ones gives size_ in bin 0.
    for (int i = 0; i < size_; ++i) {
        data[static_cast<std::size_t>(i)] = {re[i], im[i]};
    }
}

} // namespace orvane::morse
