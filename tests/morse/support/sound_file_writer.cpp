/*
 * Encodes a recording into a sound file through libsndfile, with the container and sample encoding
 * chosen by the file kind; a failed open, write or close ends in a std::runtime_error whose text
 * begins with the path.
 */
#include "tests/morse/support/cw_generator.hpp"

#include <sndfile.h>
#include <stdexcept>

namespace orvane::cwgen {

void write_sound_file(const std::string& path, const Recording& recording, FileKind kind) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(recording.sample_rate_hz);
    info.channels = recording.channels;
    switch (kind) {
    case FileKind::Wav16:
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        break;
    case FileKind::WavFloat:
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        break;
    case FileKind::Flac:
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        break;
    case FileKind::OggVorbis:
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        break;
    case FileKind::Mp3: // with the length header (Xing) libsndfile writes
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        break;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // No handle exists after a failed open, so the reason is asked for with a null one.
        throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    }
    // Clip rather than wrap when noise peaks pass full scale in 16-bit files.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // A frame is one sample for each channel, so 48000 samples in 2 channels make 24000 frames.
    // The channel count must not be zero.
    const auto frames = static_cast<sf_count_t>(recording.samples.size() /
                                                static_cast<std::size_t>(recording.channels));
    const sf_count_t written = sf_writef_float(file, recording.samples.data(), frames);
    const int closed = sf_close(file);
    // Closing comes before this check, so the handle is released even when a short write leads to
    // the throw.
    if (written != frames || closed != 0) {
        throw std::runtime_error(path + ": writing the sound file failed");
    }
}

} // namespace orvane::cwgen
