#pragma once

#include "morse/band_spectrum.hpp"
#include "morse/fft.hpp"
#include "morse/tone_tracks.hpp"

#include <array>
#include <complex>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace orvane::morse {

/// One track's tone as seen around one instant of the working-rate stream.
struct TrackPoint {
    std::uint32_t track = 0;  ///< the track's id; 0: the slot holds no track
    double tone_hz = 0.0;     ///< the track's tone, held at its last value while not heard
    double frame_noise = 0.0; ///< expected noise energy of one baseband frame at the tone
    double peak_ratio = 0.0;  ///< tone bin over the noise beside it, both averaged over ~2 s
    bool tone_present = false;
};

/// Every tone followed, around one instant of the working-rate stream.
struct TonePoints {
    std::int64_t centre_sample = 0; ///< working-rate sample the estimates belong to
    std::array<TrackPoint, MaxTracks> tracks;
    int strongest = -1;     ///< slot of the strongest tone heard (the locked one); none: -1
    double tone_hz = 700.0; ///< that tone, held at its last value while none is heard
};

/// Finds the tones that stand out in 200-2700 Hz and follows each one's drift on a track of
/// its own, from spectra averaged symmetrically over about two seconds so that a linear
/// Doppler drift causes no lag.
class ToneTracker {
public:
    ToneTracker();

    /// Analyses `working` (continuing the stream) and appends the estimates now settled.
    void process(std::span<const float> working, std::vector<TonePoints>& out);

    /// Appends the estimates still waiting for later spectra, averaging what there is.
    void flush(std::vector<TonePoints>& out);

    /// Follows only the tone within ToneLockToleranceHz of `hz`, moving with it as it drifts;
    /// with none, every tone in the band again.
    void lock_tone(std::optional<double> hz);

    /// Where the locked tone is now; none when not locked.
    std::optional<double> locked_tone() const { return lock_hz_; }

    /// Hands every settled spectrum to `observer` (none: no more).
    void set_spectrum_observer(SpectrumObserver observer) { observer_ = std::move(observer); }

private:
    void analyse_frame();
    void emit(std::vector<TonePoints>& out);
    void follow_tones();

    Fft fft_;
    std::vector<float> window_;
    std::vector<float> pending_; ///< samples not yet consumed by a full frame
    std::vector<std::complex<float>> scratch_;
    std::deque<std::vector<float>> spectra_; ///< band powers of recent frames
    std::vector<double> sum_;                ///< sum of spectra_ entries
    std::int64_t frames_analysed_ = 0;
    std::int64_t frames_emitted_ = 0;
    std::int64_t spectra_first_ = 0; ///< frame index of spectra_.front()
    ToneTracks tracks_;
    double held_hz_ = 700.0;
    std::optional<double> lock_hz_;
    SpectrumObserver observer_;
};

} // namespace orvane::morse
