#include "morse/audio_file.hpp"

#include "morse/beacon_listener.hpp"
#include "morse/mp3_length_header.hpp"
#include "morse/working_rate.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sndfile.h>
#include <string_view>
#include <vector>

namespace orvane::morse {

namespace {

constexpr sf_count_t BlockFrames = 8192;
/// What libsndfile notes in its log, instead of failing, when a file stops short: a WAV data
/// chunk longer than the file, or an Ogg stream without its end.
constexpr std::array<std::string_view, 2> TruncationNotes{"(should be", "ended unexpectedly"};

/// Sample frames an MP3 may end short of the length its header gives without being cut: the
/// decoder's account of the encoder's delay and padding may differ by a frame or two.
constexpr sf_count_t Mp3LengthSlack = 2 * 1152;

std::string library_log(SNDFILE* file) {
    std::array<char, 4096> log{};
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    return std::string(log.data());
}

/// The note in the library's log that says the file stops short, if there is one.
std::optional<std::string> truncation_note(const std::string& text) {
    std::size_t line_start = 0;
    while (line_start < text.size()) {
        const std::size_t line_end = std::min(text.find('\n', line_start), text.size());
        const std::string_view line =
            std::string_view(text).substr(line_start, line_end - line_start);
        const bool data_chunk = line.starts_with("data") || line.starts_with("Ogg");
        for (const std::string_view note : TruncationNotes) {
            if (data_chunk && line.find(note) != std::string_view::npos) {
                return std::string(line);
            }
        }
        line_start = line_end + 1;
    }
    return std::nullopt;
}

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

/// Moves the listener's new beacons into `beacons`, telling `heard` of each.
void collect(BeaconListener& listener, std::vector<HeardBeacon>& beacons,
             const BeaconCallback& heard) {
    for (HeardBeacon& beacon : listener.take_beacons()) {
        if (heard) {
            heard(beacon);
        }
        beacons.push_back(std::move(beacon));
    }
}

AudioFileResult failure(AudioFileProblem problem, std::string reason) {
    AudioFileResult result;
    result.error = AudioFileError{problem, std::move(reason)};
    return result;
}

} // namespace

AudioFileResult decode_audio_file(const std::filesystem::path& path,
                                  const ProgressCallback& progress, const std::atomic<bool>* cancel,
                                  const BeaconCallback& heard, const ListenerHook& before_block) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        return failure(AudioFileProblem::CannotOpen, "Is a folder, not a sound file");
    }
    // The system's reason reads better than the library's for a missing or unreadable file.
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        return failure(AudioFileProblem::CannotOpen, std::strerror(errno));
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        return failure(AudioFileProblem::CannotOpen,
                       std::string("not a sound file: ") + sf_strerror(nullptr));
    }
    if (info.frames <= 0 || info.channels <= 0) {
        return failure(AudioFileProblem::NoAudio, "no audio in the file");
    }
    if (info.samplerate < MinInputRateHz || info.samplerate > MaxInputRateHz) {
        return failure(AudioFileProblem::UnsupportedRate, "sample rate " +
                                                              std::to_string(info.samplerate) +
                                                              " Hz is outside 8000-96000 Hz");
    }

    AudioFileResult result;
    BeaconListener listener(info.samplerate);
    std::vector<float> block(static_cast<std::size_t>(BlockFrames * info.channels));
    // Streams whose length the header does not tell report SF_COUNT_MAX frames.
    const bool length_known = info.frames != SF_COUNT_MAX;
    // For MP3 the length is an estimate from the bit rate unless a length header gives it.
    const bool length_exact = length_known && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG;
    sf_count_t done = 0;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            collect(listener, result.beacons, heard);
            result.error = AudioFileError{AudioFileProblem::Cancelled, "cancelled"};
            result.seconds = listener.seconds_heard();
            result.dropouts = listener.dropouts();
            return result;
        }
        const sf_count_t got = sf_readf_float(file.get(), block.data(), BlockFrames);
        if (got <= 0) {
            break;
        }
        if (before_block) {
            before_block(listener);
        }
        listener.push_interleaved(block.data(), static_cast<std::size_t>(got), info.channels);
        collect(listener, result.beacons, heard);
        done += got;
        if (progress && length_known) {
            progress(std::min(1.0, static_cast<double>(done) / static_cast<double>(info.frames)));
        }
    }
    listener.finish();
    collect(listener, result.beacons, heard);
    result.seconds = listener.seconds_heard();
    result.dropouts = listener.dropouts();
    if (progress) {
        progress(1.0);
    }
    // An MP3 with a length header that says more than was read: that header, unlike the
    // estimate from the bit rate, gives the length.
    const bool mp3_cut = !length_exact && length_known && done + Mp3LengthSlack < info.frames &&
                         mp3_states_its_length(path);
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        result.error = AudioFileError{AudioFileProblem::Truncated, sf_strerror(file.get())};
    } else if (const auto note = truncation_note(library_log(file.get()))) {
        result.error = AudioFileError{AudioFileProblem::Truncated, "file is cut short: " + *note};
    } else if ((length_exact && done < info.frames) || mp3_cut) {
        result.error = AudioFileError{AudioFileProblem::Truncated,
                                      "audio ends after " + std::to_string(done) + " of " +
                                          std::to_string(info.frames) + " sample frames"};
    }
    if (done == 0 && !result.error) {
        result.error = AudioFileError{AudioFileProblem::NoAudio, "no audio in the file"};
    }
    return result;
}

} // namespace orvane::morse
