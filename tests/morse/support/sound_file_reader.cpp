/*
 * Loads sound files through libsndfile as mono recordings and lays one recording over part of
 * another at a chosen time and peak.
 */
#include "tests/morse/support/sound_file_reader.hpp"

#include <algorithm>
#include <cmath>
#include <sndfile.h>
#include <stdexcept>

namespace orvane::cwgen {

Recording read_sound_file(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    }
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    // Closed before the length check, so the throw below does not leave the file open.
    sf_close(file);
    if (read != info.frames) {
        throw std::runtime_error(path + ": ends before its header says");
    }
    Recording recording;
    recording.sample_rate_hz = info.samplerate;
    recording.samples.resize(static_cast<std::size_t>(info.frames));
    const auto channels = static_cast<std::size_t>(info.channels);
    for (std::size_t i = 0; i < recording.samples.size(); ++i) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < channels; ++c) {
            sum += frames[i * channels + c];
        }
        // Channels are averaged, not summed, so the mix cannot exceed the loudest channel.
        // Recording's default of one channel then fits the result.
        recording.samples[i] = sum / static_cast<float>(channels);
    }
    return recording;
}

void mix_in(Recording& into, const Recording& other, double at_s, double peak) {
    if (other.sample_rate_hz != into.sample_rate_hz || other.channels != 1 || into.channels != 1) {
        throw std::invalid_argument("mix_in needs two one-channel recordings at the same rate");
    }
    float largest = 0.0f;
    for (const float sample : other.samples) {
        largest = std::max(largest, std::abs(sample));
    }
    // With a peak of 0.1 and a largest sample of 0.5 the gain is 0.2; a silent `other` gets 0.
    const float gain = largest > 0.0f ? static_cast<float>(peak) / largest : 0.0f;
    // A negative time starts at the first sample, with nothing cut from the front of `other`. What
    // runs past the end of `into` is dropped, as its length stays fixed.
    const auto start = static_cast<std::size_t>(std::max(0.0, at_s * into.sample_rate_hz));
    for (std::size_t i = 0; i < other.samples.size() && start + i < into.samples.size(); ++i) {
        into.samples[start + i] += gain * other.samples[i];
    }
}

} // namespace orvane::cwgen
