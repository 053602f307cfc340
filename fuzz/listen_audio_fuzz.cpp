// A clean beacon after and between bursts of samples that are no sound (NaN, infinities, values
// far beyond full scale), pushed in blocks of the fuzzer's sizes: the listener never crashes,
// tells only finite numbers, and still hears the beacon exactly.
#include "morse/beacon_listener.hpp"
#include "morse/morse_alphabet.hpp"
#include "morse/sample_guard.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr double Rate = 8000.0;
constexpr double ToneHz = 700.0;
constexpr double DotSeconds = 1.2 / 20.0; // 20 WPM
constexpr double LeadSeconds = 1.5;       // where the bursts go, before the beacon
constexpr double TailSeconds = 2.5;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

/// Reads the fuzzer's bytes one at a time, zeros once they run out.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::size_t next16() { return next() | (static_cast<std::size_t>(next()) << 8U); }
    bool empty() const { return pos_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

/// Keys `line` at 20 WPM on a steady tone after `LeadSeconds` of silence.
std::vector<float> keyed(const std::string& line) {
    std::vector<bool> key;
    const auto units = [&](int count, bool down) { key.insert(key.end(), count, down); };
    for (const char c : line) {
        const auto symbol =
            std::find_if(orvane::morse::Alphabet.begin(), orvane::morse::Alphabet.end(),
                         [c](const auto& s) { return s.letter == c; });
        for (const char element : symbol->pattern) {
            units(element == '-' ? orvane::morse::DashUnits : orvane::morse::DotUnits, true);
            units(orvane::morse::ElementGapUnits, false);
        }
        units(orvane::morse::CharacterGapUnits - orvane::morse::ElementGapUnits, false);
    }
    const auto dot = static_cast<std::size_t>(DotSeconds * Rate);
    const auto lead = static_cast<std::size_t>(LeadSeconds * Rate);
    std::vector<float> samples(lead + key.size() * dot +
                               static_cast<std::size_t>(TailSeconds * Rate));
    const std::size_t edge = 40; // 5 ms raised-cosine edges, as a real keyer shapes them
    for (std::size_t u = 0; u < key.size(); ++u) {
        if (!key[u]) {
            continue;
        }
        const bool rise = u == 0 || !key[u - 1];
        const bool fall = u + 1 == key.size() || !key[u + 1];
        for (std::size_t i = 0; i < dot; ++i) {
            double gain = 1.0;
            if (rise && i < edge) {
                gain = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / edge);
            } else if (fall && i >= dot - edge) {
                gain = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(dot - i) / edge);
            }
            const std::size_t n = lead + u * dot + i;
            samples[n] = static_cast<float>(
                0.5 * gain *
                std::sin(2.0 * std::numbers::pi * ToneHz * static_cast<double>(n) / Rate));
        }
    }
    return samples;
}

/// A sample that is no sound: the listener must hear it as silence. (Loud but real samples are
/// no part of this: an impulse far above the beacon is noise of its own kind.)
float extreme(std::uint8_t choice) {
    static const float Values[] = {std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::signaling_NaN(),
                                   -std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(),
                                   1e30F,
                                   -1e30F,
                                   std::numeric_limits<float>::max(),
                                   -std::numeric_limits<float>::max(),
                                   orvane::morse::MaxSampleMagnitude,
                                   -orvane::morse::MaxSampleMagnitude,
                                   std::nextafter(orvane::morse::MaxSampleMagnitude, 1e30F)};
    return Values[choice % std::size(Values)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    std::string line = "T1";
    for (int i = 0; i < 8; ++i) {
        line += orvane::morse::Alphabet[bytes.next() % orvane::morse::Alphabet.size()].letter;
    }
    std::vector<float> samples = keyed(line);
    const auto lead = static_cast<std::size_t>(LeadSeconds * Rate);
    const std::size_t beacon_end = samples.size() - static_cast<std::size_t>(TailSeconds * Rate);

    // Up to eight bursts, in the lead up to 50 ms before the first key-down, or in the tail from
    // a character gap and 75 ms after the last key-up.
    const std::uint8_t bursts = bytes.next() % 9;
    for (std::uint8_t b = 0; b < bursts; ++b) {
        const bool in_tail = (bytes.next() & 1U) != 0;
        const std::size_t first = in_tail ? beacon_end + 600 : 0;
        const std::size_t end = in_tail ? samples.size() : lead - 400;
        const std::size_t start = first + bytes.next16() % (end - first);
        const std::size_t length = std::min<std::size_t>(1 + bytes.next16() % 2000, end - start);
        const std::uint8_t kind = bytes.next();
        const bool mixed = (kind & 0x80U) != 0; // one value, or a new one every sample
        for (std::size_t i = 0; i < length; ++i) {
            samples[start + i] = extreme(mixed ? bytes.next() : kind);
        }
    }

    orvane::morse::BeaconListener listener(Rate);
    std::vector<orvane::morse::HeardBeacon> heard;
    for (std::size_t done = 0; done < samples.size();) {
        const std::size_t block =
            std::min<std::size_t>(1 + bytes.next16() % 6000, samples.size() - done);
        listener.push(std::span<const float>(samples.data() + done, block));
        done += block;
        for (auto& beacon : listener.take_beacons()) {
            heard.push_back(std::move(beacon));
        }
        const orvane::morse::ListenerStatus status = listener.status();
        check(std::isfinite(status.tone_hz) && std::isfinite(status.wpm) &&
              std::isfinite(status.signal_db));
    }
    listener.finish();
    for (auto& beacon : listener.take_beacons()) {
        heard.push_back(std::move(beacon));
    }

    bool found = false;
    for (const orvane::morse::HeardBeacon& beacon : heard) {
        check(std::isfinite(beacon.time_offset_s) && std::isfinite(beacon.wpm) &&
              std::isfinite(beacon.tone_hz));
        for (const orvane::morse::CharGuess& guess : beacon.chars) {
            check(guess.confidence >= 0.0 && guess.confidence <= 1.0);
        }
        found = found || beacon.line == line;
    }
    check(found);
    return 0;
}
