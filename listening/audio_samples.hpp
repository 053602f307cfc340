#pragma once

#include <QAudioFormat>
#include <QByteArrayView>
#include <vector>

namespace orvane::listening {

/// True when audio in `format` can be turned into samples for the Morse decoder.
bool readable_sample_format(const QAudioFormat& format);

/// The whole frames at the start of `bytes` in `format`, as interleaved samples of full scale
/// ±1; a trailing partial frame is left out (see whole_frame_bytes()).
std::vector<float> to_float_samples(QByteArrayView bytes, const QAudioFormat& format);

/// How many bytes at the start of a block of `size` bytes make whole frames.
qsizetype whole_frame_bytes(qsizetype size, const QAudioFormat& format);

} // namespace orvane::listening
