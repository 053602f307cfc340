#pragma once

#include "morse/beacon_search.hpp"
#include "morse/soft_envelope.hpp"
#include "morse/spin_nulls.hpp"

#include <complex>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orvane::morse {

/// Spin nulls read into a stretch's evidence (follow_nulls()).
struct FollowedNulls {
    PeriodicNulls nulls;
    double level = 0.0; ///< key-down level (mark SNR of one window) between the nulls
};

/// Soft evidence of one stretch for one window width.
struct Evidence {
    int width = 0;
    std::vector<float> energy; ///< window_energy() of the stretch
    std::vector<float> level;  ///< key-down level (mark SNR) per frame
    std::vector<float> peak;   ///< nearby_peak() of the energy, within a window's width
    LlrPrefix prefix;
    /// The stretch's frames, shared by the evidence of every width.
    std::shared_ptr<const CoherentPrefix> frames;
    /// The nulls its level follows, where follow_nulls() read them in.
    std::optional<FollowedNulls> followed;

    /// The frames with this evidence's level, for the search's test of short key-ups.
    KeyUpFrames key_ups() const { return {frames.get(), level, width}; }
};

/// Coherent window width in frames for a dot of `unit` frames: long enough to gather the
/// dot's energy, short enough to keep the one-dot gaps inside a character visible.
int window_width(double unit);

/// Evidence of the stretch `sums` (with its per-frame `noise`) at window `width`, its key-down
/// level following the stretch's own moments.
Evidence evidence_at(std::span<const std::complex<float>> sums, std::span<const float> noise,
                     int width);
/// The same from the stretch's `frames` (coherent_prefix()), made once for every width.
Evidence evidence_at(std::shared_ptr<const CoherentPrefix> frames, int width);

/// The same evidence scored for a first reading that allows every window a -20 dB null's
/// depth, bounded by the nearby peak: for a second look where the steady first reading found
/// no line.
Evidence deepest_first_reading(const Evidence& evidence);

/// Evidence of one stretch worked out once per window width: it depends on the dot length only
/// through the width, which nearby trial speeds share.
class EvidenceByWidth {
public:
    EvidenceByWidth(std::span<const std::complex<float>> sums, std::span<const float> noise)
        : frames_(std::make_shared<const CoherentPrefix>(coherent_prefix(sums, noise))) {}

    /// The evidence for a dot of `unit` frames.
    const Evidence& at(double unit);

private:
    std::shared_ptr<const CoherentPrefix> frames_;
    std::map<int, Evidence> by_width_;
};

/// How deep under the followed level a faded window's key-down may be taken.
enum class FadeDepth {
    Shown,   ///< as deep as the swing the marks show
    Deepest, ///< as deep as a -20 dB null, wherever the marks show a swing at all
};

/// Re-levels `evidence` from the key-down frames of a first reading `outcome` near each frame,
/// which follows fading more closely than the moments can; returns whether the marks' level
/// swings faster than the steady estimate follows.
bool follow_level(Evidence& evidence, const SearchOutcome& outcome, double unit,
                  FadeDepth depth = FadeDepth::Shown);

/// The nulls recurring at a steady rate that the peaks of the marks of `outcome` show on
/// `evidence`, read at a dot of `unit` frames (spin_nulls.hpp), at any SNR.
std::optional<PeriodicNulls> marks_nulls(const Evidence& evidence, const SearchOutcome& outcome,
                                         double unit);

/// Whether follow_nulls() read nulls into the evidence, and how sure their depth is.
enum class NullsRead {
    No,           ///< no deep nulls at a steady rate, or the marks too weak: evidence as it was
    Fitted,       ///< deep as fitted to the marks' peaks, the marks well above NullsReadable
    MeasuredDeep, ///< deep as measured at their bottoms too, where the marks keep hardly any
    NearNoise,    ///< the marks near NullsReadable, followed only as their bottoms show them deep
};

/// Re-levels `evidence` from nulls recurring at a steady rate that the marks of a first reading
/// `outcome` show (spin_nulls.hpp): each window's key-down is taken at the level between the
/// nulls times the share the nulls leave it, however deep, and key-up stays key-up. That is done
/// where such nulls show deep, with the marks between them well above NullsReadable
/// (spin_nulls.hpp), or near it where the marks' key-down at the nulls' bottoms shows them deep
/// as well; `evidence` is left as it was where not.
NullsRead follow_nulls(Evidence& evidence, const SearchOutcome& outcome, double unit);

} // namespace orvane::morse
