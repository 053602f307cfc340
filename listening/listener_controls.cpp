/*
 * Keeps the tone and speed choices under one mutex, each with a counter that its setter raises.
 * The decoding side calls apply, which passes on a choice only when its counter differs from the
 * one that listener last took up.
 */
#include "listening/listener_controls.hpp"

#include "morse/beacon_listener.hpp"

namespace orvane::listening {

void ListenerControls::lock_tone(std::optional<double> hz) {
    const std::lock_guard lock(mutex_);
    tone_hz_ = hz;
    // Counts even an unchanged value, so choosing the same tone again locks the listener anew.
    ++tone_choice_;
}

void ListenerControls::fix_speed(std::optional<double> wpm) {
    const std::lock_guard lock(mutex_);
    wpm_ = wpm;
    ++speed_choice_;
}

std::optional<double> ListenerControls::locked_tone() const {
    const std::lock_guard lock(mutex_);
    return tone_hz_;
}

std::optional<double> ListenerControls::fixed_speed() const {
    const std::lock_guard lock(mutex_);
    return wpm_;
}

void ListenerControls::apply(morse::BeaconListener& listener, Applied& applied) const {
    const std::lock_guard lock(mutex_);
    // A new Applied holds 0, matching the counter before any choice, so an untouched setting is
    // not sent.
    if (applied.tone != tone_choice_) {
        listener.lock_tone(tone_hz_);
        applied.tone = tone_choice_;
    }
    if (applied.speed != speed_choice_) {
        listener.fix_speed(wpm_);
        applied.speed = speed_choice_;
    }
}

} // namespace orvane::listening
