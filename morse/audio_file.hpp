#pragma once

#include "morse/heard_beacon.hpp"
#include "morse/sample_guard.hpp"

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::morse {

/// Why an audio file could not be decoded to the end.
enum class AudioFileProblem {
    CannotOpen,      ///< missing, unreadable, or not a sound format the library knows
    NoAudio,         ///< a sound file without a single sample
    Truncated,       ///< the samples stop before the file's own header says they end
    UnsupportedRate, ///< sample rate outside 8000-96000 Hz
    Cancelled,       ///< the caller asked to stop
};

/// A problem with its reason in words, ready for "program: FILE: reason".
struct AudioFileError {
    AudioFileProblem problem;
    std::string reason;
};

/// What decoding a file produced. On error, `beacons` holds what was heard before it.
struct AudioFileResult {
    std::vector<HeardBeacon> beacons;
    std::optional<AudioFileError> error;
    double seconds = 0.0;    ///< audio read
    SampleDropouts dropouts; ///< samples heard as silence because they could not be sound
};

/// Called now and then with the share of the file read so far, 0..1.
using ProgressCallback = std::function<void(double)>;

/// Called with each beacon as soon as it is heard, oldest first.
using BeaconCallback = std::function<void(const HeardBeacon&)>;

class BeaconListener;

/// Called before each block of the file goes to the listener: the place to lock a tone, fix a
/// speed or watch the spectra while the file is read.
using ListenerHook = std::function<void(BeaconListener&)>;

/// Decodes every beacon in the sound file at `path` (WAV, FLAC, OGG and whatever else the
/// installed libsndfile reads); polls `cancel` between blocks, so it may run on a worker thread.
/// `heard` gets each beacon while the file is still being read; `beacons` holds them all too.
AudioFileResult decode_audio_file(const std::filesystem::path& path,
                                  const ProgressCallback& progress = {},
                                  const std::atomic<bool>* cancel = nullptr,
                                  const BeaconCallback& heard = {},
                                  const ListenerHook& before_block = {});

} // namespace orvane::morse
