#pragma once

#include "morse/band_spectrum.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace orvane::listening {

/// The spectra the decoder computed, handed from its thread to a display that takes them at
/// its own pace. Only the newest `capacity` are kept: a display that falls behind (a recording
/// read faster than it draws) gets those, and the decoder never waits for it.
class SpectrumRows {
public:
    explicit SpectrumRows(std::size_t capacity);

    /// Adds the next spectrum of the stream (any thread).
    void push(morse::BandSpectrum spectrum);

    /// A new stream begins: its times start again at 0, so what came before is dropped.
    void restart();

    struct Taken {
        bool restarted = false;                   ///< a new stream began since the last take
        std::vector<morse::BandSpectrum> spectra; ///< oldest first
    };

    /// The spectra added since the last take (at most `capacity`).
    Taken take();

private:
    mutable std::mutex mutex_;
    std::size_t capacity_;
    std::deque<morse::BandSpectrum> pending_;
    bool restarted_ = false;
};

} // namespace orvane::listening
