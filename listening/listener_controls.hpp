#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace orvane::morse {
class BeaconListener;
}

namespace orvane::listening {

/// What the user asks of the decoder while it runs: the tone to decode and the speed. Set on
/// the window's thread, taken up by the decoding thread before each block.
class ListenerControls {
public:
    /// Decodes only the tone near `hz`, following its drift; none: every tone in the band.
    void lock_tone(std::optional<double> hz);
    /// Reads at `wpm` (10-35); none: the speed the keying shows.
    void fix_speed(std::optional<double> wpm);

    std::optional<double> locked_tone() const;
    std::optional<double> fixed_speed() const;

    /// What one listener has taken up so far; a new listener starts with none.
    struct Applied {
        std::uint64_t tone = 0;
        std::uint64_t speed = 0;
    };

    /// Applies to `listener` what changed since `applied`. A lock once applied is left to
    /// follow its tone's drift until the user chooses again.
    void apply(morse::BeaconListener& listener, Applied& applied) const;

private:
    mutable std::mutex mutex_;
    std::optional<double> tone_hz_;
    std::optional<double> wpm_;
    std::uint64_t tone_choice_ = 0;
    std::uint64_t speed_choice_ = 0;
};

} // namespace orvane::listening
