#include "morse/tone_tracks.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane::morse {

namespace {

/// How far (in 15.6 Hz bins) a track takes a peak from where it was: the two stations of a QSO
/// tuned by ear, or a few seconds of Doppler drift through a fade.
constexpr double FollowBins = 2.6;
/// Spectra (32 ms apart) without its tone after which a track ends: longer than the gaps
/// between a beacon's lines and the nulls of a fade, even a slow two-path fade's that at low
/// SNR hide the tone for ten seconds and more; a track that ended there would come back as a
/// new one and lose the beacon's speed and the start of the next line.
constexpr int EndAfterAbsent = 800;
/// Spectra without its tone after which a track gives its slot to a new tone: the pauses
/// between the overs of a QSO are shorter.
constexpr int YieldAfterAbsent = 100;

} // namespace

void ToneTracks::hold(ToneTrack& track, std::span<const double> power) const {
    const int bin =
        std::clamp(static_cast<int>(std::lround(track.bin)), 0, static_cast<int>(power.size()) - 1);
    track.power = power[static_cast<std::size_t>(bin)];
    track.noise = noise_beside(power, bin);
    track.present = false;
    ++track.absent;
}

void ToneTracks::take(ToneTrack& track, const BandPeak& peak) const {
    track.bin = peak.bin;
    track.power = peak.power;
    track.noise = peak.noise;
    track.present = true;
    track.absent = 0;
}

ToneTrack* ToneTracks::free_slot() {
    for (ToneTrack& slot : slots_) {
        if (slot.id == 0) {
            return &slot;
        }
    }
    // A slot whose tone has long been gone makes room for a tone that is heard now.
    ToneTrack* longest = nullptr;
    for (ToneTrack& slot : slots_) {
        if (slot.absent > YieldAfterAbsent &&
            (longest == nullptr || slot.absent > longest->absent)) {
            longest = &slot;
        }
    }
    return longest;
}

void ToneTracks::follow(std::span<const BandPeak> peaks, std::span<const double> power) {
    struct Pair {
        double distance;
        std::size_t slot;
        std::size_t peak;
    };
    std::vector<Pair> pairs;
    for (std::size_t s = 0; s < slots_.size(); ++s) {
        if (slots_[s].id == 0) {
            continue;
        }
        for (std::size_t p = 0; p < peaks.size(); ++p) {
            const double distance = std::abs(peaks[p].bin - slots_[s].bin);
            if (distance <= FollowBins) {
                pairs.push_back({distance, s, p});
            }
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.slot < b.slot);
    });
    std::array<bool, MaxTracks> moved{};
    std::vector<bool> taken(peaks.size(), false);
    for (const Pair& pair : pairs) {
        if (!moved[pair.slot] && !taken[pair.peak]) {
            take(slots_[pair.slot], peaks[pair.peak]);
            moved[pair.slot] = true;
            taken[pair.peak] = true;
        }
    }
    for (std::size_t s = 0; s < slots_.size(); ++s) {
        if (slots_[s].id != 0 && !moved[s]) {
            hold(slots_[s], power);
            if (slots_[s].absent > EndAfterAbsent) {
                slots_[s] = ToneTrack{};
            }
        }
    }
    // Peaks come strongest first, so the strongest new tones get the free slots.
    for (std::size_t p = 0; p < peaks.size(); ++p) {
        if (taken[p]) {
            continue;
        }
        const bool apart = std::all_of(slots_.begin(), slots_.end(), [&](const ToneTrack& slot) {
            return slot.id == 0 || std::abs(slot.bin - peaks[p].bin) >= TrackSeparationBins;
        });
        ToneTrack* slot = apart ? free_slot() : nullptr;
        if (slot != nullptr) {
            *slot = ToneTrack{};
            slot->id = next_id_++;
            take(*slot, peaks[p]);
        }
    }
}

void ToneTracks::follow_locked(const BandPeak& peak, std::span<const double> power) {
    for (ToneTrack& slot : slots_) {
        if (slot.id == 0) {
            continue;
        }
        if (peak.present()) {
            take(slot, peak);
        } else {
            hold(slot, power);
        }
    }
}

void ToneTracks::keep_only(double bin, double reach) {
    ToneTrack* kept = nullptr;
    for (ToneTrack& slot : slots_) {
        if (slot.id != 0 && std::abs(slot.bin - bin) <= reach &&
            (kept == nullptr || std::abs(slot.bin - bin) < std::abs(kept->bin - bin))) {
            kept = &slot;
        }
    }
    for (ToneTrack& slot : slots_) {
        if (&slot != kept) {
            slot = ToneTrack{};
        }
    }
    if (kept == nullptr) {
        kept = &slots_.front();
        kept->id = next_id_++;
    }
    kept->bin = bin;
}

int ToneTracks::strongest() const {
    int best = -1;
    for (std::size_t s = 0; s < slots_.size(); ++s) {
        const ToneTrack& slot = slots_[s];
        if (slot.id != 0 && slot.present &&
            (best < 0 || slot.power > slots_[static_cast<std::size_t>(best)].power)) {
            best = static_cast<int>(s);
        }
    }
    return best;
}

} // namespace orvane::morse
