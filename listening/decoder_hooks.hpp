#pragma once

#include "listening/listener_controls.hpp"
#include "listening/spectrum_rows.hpp"
#include "morse/band_spectrum.hpp"

#include <memory>
#include <utility>

namespace orvane::listening {

/// What a decoding thread shares with the window: the user's choices and the spectra it shows.
struct DecoderHooks {
    std::shared_ptr<ListenerControls> controls; ///< none: automatic tone and speed
    std::shared_ptr<SpectrumRows> rows;         ///< none: the spectra are not wanted
};

/// An observer that adds each spectrum to `rows`; none without rows.
inline morse::SpectrumObserver spectrum_observer(const std::shared_ptr<SpectrumRows>& rows) {
    if (!rows) {
        return {};
    }
    return [rows](morse::BandSpectrum spectrum) { rows->push(std::move(spectrum)); };
}

} // namespace orvane::listening
