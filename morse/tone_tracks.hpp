#pragma once

#include "morse/band_peaks.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvane::morse {

/// Tones followed at once: the beacon, a QSO beside it and one more.
inline constexpr std::size_t MaxTracks = 3;

/// Least distance between two tones on tracks of their own, in the tracker's 15.6 Hz bins
/// (70 Hz): a QSO's two stations, tuned by ear within some 25 Hz of each other, stay one tone.
inline constexpr double TrackSeparationBins = 4.5;

/// One tone followed from spectrum to spectrum, in bins of the band.
struct ToneTrack {
    std::uint32_t id = 0; ///< 0: the slot holds no track; a new track gets a new id
    double bin = 0.0;     ///< where the tone is, held while it is not heard
    double power = 0.0;   ///< averaged power there
    double noise = 0.0;   ///< noise beside it
    bool present = false; ///< its tone stands out of the noise in this spectrum
    int absent = 0;       ///< spectra in a row without its tone
};

/// Keeps every tone of the band on a track of its own by continuity of frequency: a track
/// takes the nearest peak within reach of where it was, a peak no track takes starts a new
/// one while a slot is free, and a track whose tone has long been gone ends.
class ToneTracks {
public:
    /// Moves the tracks on to the `peaks` of the next averaged spectrum `power`.
    void follow(std::span<const BandPeak> peaks, std::span<const double> power);

    /// Moves the one locked track on to `peak`, the strongest near it, when that is present.
    void follow_locked(const BandPeak& peak, std::span<const double> power);

    /// Keeps only the track within `reach` bins of `bin` (the nearest), moved there, or a new
    /// track there; for a lock on that tone.
    void keep_only(double bin, double reach);

    /// The slots, each a track or empty.
    std::span<const ToneTrack, MaxTracks> slots() const { return slots_; }

    /// Slot of the strongest present track; none: -1.
    int strongest() const;

private:
    void hold(ToneTrack& track, std::span<const double> power) const;
    void take(ToneTrack& track, const BandPeak& peak) const;
    ToneTrack* free_slot();

    std::array<ToneTrack, MaxTracks> slots_{};
    std::uint32_t next_id_ = 1;
};

} // namespace orvane::morse
