#include "audio_file.hpp"

#include "beacon_listener.hpp"
#include "working_rate.hpp"

#include <memory>
#include <sndfile.h>
#include <vector>

namespace morse {

namespace {

constexpr sf_count_t BlockFrames = 8192;

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

AudioFileResult failure(AudioFileProblem problem, std::string reason) {
    AudioFileResult result;
    result.error = AudioFileError{problem, std::move(reason)};
    return result;
}

} // namespace

AudioFileResult decode_audio_file(const std::filesystem::path& path,
                                  const ProgressCallback& progress,
                                  const std::atomic<bool>* cancel) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        return failure(AudioFileProblem::CannotOpen, sf_strerror(nullptr));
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
    sf_count_t done = 0;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            result.beacons = listener.take_beacons();
            result.error = AudioFileError{AudioFileProblem::Cancelled, "cancelled"};
            result.seconds = listener.seconds_heard();
            return result;
        }
        const sf_count_t got = sf_readf_float(file.get(), block.data(), BlockFrames);
        if (got <= 0) {
            break;
        }
        listener.push_interleaved(block.data(), static_cast<std::size_t>(got), info.channels);
        done += got;
        if (progress) {
            progress(std::min(1.0, static_cast<double>(done) / static_cast<double>(info.frames)));
        }
    }
    listener.finish();
    result.beacons = listener.take_beacons();
    result.seconds = listener.seconds_heard();
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        result.error = AudioFileError{AudioFileProblem::Truncated, sf_strerror(file.get())};
    } else if (done < info.frames) {
        result.error = AudioFileError{AudioFileProblem::Truncated,
                                      "audio ends after " + std::to_string(done) + " of " +
                                          std::to_string(info.frames) + " sample frames"};
    }
    if (done == 0 && !result.error) {
        result.error = AudioFileError{AudioFileProblem::NoAudio, "no audio in the file"};
    }
    return result;
}

} // namespace morse
