#pragma once

#include "morse/band_spectrum.hpp"
#include "morse/heard_beacon.hpp"
#include "morse/listener_status.hpp"
#include "morse/sample_guard.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orvane::morse {

/// Hears ORVANE-1 beacons in a stream of audio pushed in blocks of any size.
///
/// Memory stays bounded however long the stream runs: only the last half minute or so of
/// analysis is kept. A beacon comes out soon after the word gap that follows it has been
/// heard; one the decoder could not settle then waits for more of what follows, and finish()
/// releases the rest.
class BeaconListener {
public:
    /// Prepares for audio at `sample_rate_hz` (8000 to 96000); throws std::invalid_argument
    /// for other rates.
    explicit BeaconListener(double sample_rate_hz);
    ~BeaconListener();
    BeaconListener(BeaconListener&&) noexcept;
    BeaconListener& operator=(BeaconListener&&) noexcept;

    /// Adds the next block of single-channel samples (full scale ±1). Samples that are not
    /// finite or not below `MaxSampleMagnitude` are heard as silence and counted in dropouts().
    void push(std::span<const float> mono);

    /// Adds the next `frames` frames of `channels` interleaved channels, heard as their mean.
    void push_interleaved(const float* samples, std::size_t frames, int channels);

    /// Ends the stream: decodes what is still buffered. Further pushes are ignored.
    void finish();

    /// Returns the beacons heard since the last call, oldest first.
    std::vector<HeardBeacon> take_beacons();

    /// Decodes only the tone near `hz` from now on, following its drift; none: the strongest
    /// tone in the band again.
    void lock_tone(std::optional<double> hz);

    /// Reads every beacon from now on at `wpm` (10-35, clamped) instead of the speed the keying
    /// shows; none: the speed is found from the keying again.
    void fix_speed(std::optional<double> wpm);

    /// Hands each spectrum the tone search settles to `observer`, on the pushing thread.
    void set_spectrum_observer(SpectrumObserver observer);

    /// Current tone, speed and level, for a live display.
    ListenerStatus status() const;

    /// Samples heard as silence so far because they could not be sound.
    SampleDropouts dropouts() const;

    /// Seconds of audio pushed so far.
    double seconds_heard() const;

private:
    struct Chain;
    std::unique_ptr<Chain> chain_;
};

} // namespace orvane::morse
