/*
 * Turns raw audio bytes into float samples, leaving the channels interleaved. The byte count is
 * first cut to whole frames, then each sample is read at its width and scaled by its format. An
 * unreadable format gives an empty vector.
 */
#include "listening/audio_samples.hpp"

#include <cstdint>
#include <cstring>

namespace orvane::listening {

namespace {

// Copies the bytes out because `at` need not be aligned for `Sample`.
template <typename Sample> Sample read_sample(const char* at) {
    Sample value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

bool readable_sample_format(const QAudioFormat& format) {
    if (format.channelCount() < 1) {
        return false;
    }
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
    case QAudioFormat::Int16:
    case QAudioFormat::Int32:
    case QAudioFormat::Float:
        return true;
    default:
        return false;
    }
}

qsizetype whole_frame_bytes(qsizetype size, const QAudioFormat& format) {
    const qsizetype frame = format.bytesPerFrame();
    // With 4-byte frames, 10 bytes give 8; a frame size of zero gives 0 instead of a division by
    // zero.
    return frame > 0 ? size - size % frame : 0;
}

std::vector<float> to_float_samples(QByteArrayView bytes, const QAudioFormat& format) {
    const qsizetype width = format.bytesPerSample();
    if (!readable_sample_format(format) || width <= 0) {
        return {};
    }
    // Dividing by the sample width, not the frame's, counts every channel: 8 bytes of 16-bit
    // stereo are 4 samples.
    const qsizetype count = whole_frame_bytes(bytes.size(), format) / width;
    std::vector<float> samples(static_cast<std::size_t>(count));
    const char* at = bytes.data();
    for (float& sample : samples) {
        // Qt's sample formats are in the machine's own byte order.
        switch (format.sampleFormat()) {
        case QAudioFormat::UInt8:
            // Unsigned samples are centred on 128: 0 becomes -1, 128 becomes 0 and 255 about
            // 0.992.
            sample = (static_cast<float>(read_sample<std::uint8_t>(at)) - 128.0f) / 128.0f;
            break;
        case QAudioFormat::Int16:
            sample = static_cast<float>(read_sample<std::int16_t>(at)) / 32768.0f;
            break;
        case QAudioFormat::Int32:
            // Divides in double, which holds any 32-bit value exactly, so rounding happens once,
            // in the cast to float.
            sample = static_cast<float>(read_sample<std::int32_t>(at) / 2147483648.0);
            break;
        default:
            // Only Float gets here, as the check at the top turned other formats away; its values
            // pass unscaled.
            sample = read_sample<float>(at);
            break;
        }
        at += width;
    }
    return samples;
}

} // namespace orvane::listening
