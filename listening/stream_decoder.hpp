#pragma once

#include "listening/decoder_hooks.hpp"
#include "morse/heard_beacon.hpp"
#include "morse/listener_status.hpp"

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class QIODevice;

namespace orvane::listening {

/// Hears beacons in a live stream of raw audio, on a worker thread of its own.
///
/// The owner pushes blocks as the sound card (or any QIODevice) delivers them; the decoding
/// never runs on the owner's thread, and the beacons come back as signals on it.
class StreamDecoder : public QObject {
    Q_OBJECT

public:
    /// Audio in `format` (any channel count; 8, 16 or 32-bit integer or float samples, 8000 to
    /// 96000 Hz); throws std::invalid_argument for a format the decoder cannot take.
    explicit StreamDecoder(const QAudioFormat& format, QObject* parent = nullptr);
    /// Stops at once; what is still queued is dropped and no further signal comes.
    ~StreamDecoder() override;

    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    /// The user's choices of tone and speed and where the spectra go, from the next block on.
    void attach(DecoderHooks hooks);

    /// Adds the next raw bytes; a partial frame at the end waits for the rest.
    void push(QByteArrayView bytes);

    /// Reads all that `device` has ready and adds it.
    void push_from(QIODevice& device);

    /// Adds interleaved samples of full scale ±1 in the format's channel count.
    void push_samples(std::vector<float> samples);

    /// Ends the stream: what is still buffered is decoded and its beacons signalled, then
    /// finished(). Later pushes are ignored.
    void finish();

    /// What is heard right now.
    morse::ListenerStatus status() const;

    /// Loudness of what was pushed since the last call, in dB below full scale (RMS); the
    /// last value when nothing came since.
    double input_level_dbfs();

    /// The format the bytes are read in.
    const QAudioFormat& format() const { return format_; }

signals:
    /// A beacon line was heard.
    void beacon_heard(const morse::HeardBeacon& beacon);
    /// The stream was finished and everything in it decoded.
    void finished();

private:
    void run(double sample_rate_hz);
    void publish_status(const morse::ListenerStatus& now);

    QAudioFormat format_;
    QByteArray partial_frame_;
    bool finish_asked_ = false;
    double square_sum_ = 0.0;
    std::size_t squared_ = 0;
    double level_dbfs_ = -120.0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::vector<float>> queue_;
    bool finishing_ = false;
    bool stopping_ = false;
    morse::ListenerStatus status_;
    DecoderHooks hooks_;
    std::thread worker_;
};

} // namespace orvane::listening
