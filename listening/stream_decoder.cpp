/*
 * Decodes live sound on a worker thread fed through a queue of sample blocks. The push methods
 * convert and measure on the caller's thread, then wake the worker, which runs each block through
 * the listener, posts the beacons to the object's own thread and publishes a status copy. The
 * mutex guards what both sides touch: queue, hooks, status and the two end flags. finish() lets
 * the queue run empty first, while destruction abandons it.
 */
#include "listening/stream_decoder.hpp"

#include "listening/audio_samples.hpp"
#include "morse/beacon_listener.hpp"

#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace orvane::listening {

namespace {

/// Level reported for digital silence.
constexpr double SilentDbfs = -120.0;

} // namespace

StreamDecoder::StreamDecoder(const QAudioFormat& format, QObject* parent)
    : QObject(parent), format_(format) {
    // Both checks come before the thread starts, since an exception thrown while worker_ is
    // joinable would terminate the program.
    if (!readable_sample_format(format)) {
        throw std::invalid_argument("the sound card's sample format cannot be decoded");
    }
    // Checks the rate here, on the caller's thread, where the error can be reported.
    morse::BeaconListener probe(format.sampleRate());
    worker_ = std::thread([this, rate = static_cast<double>(format.sampleRate())] { run(rate); });
}

StreamDecoder::~StreamDecoder() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so the worker cannot miss it between testing its condition and
        // falling asleep.
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void StreamDecoder::attach(DecoderHooks hooks) {
    const std::lock_guard lock(mutex_);
    hooks_ = std::move(hooks);
}

void StreamDecoder::push(QByteArrayView bytes) {
    if (finish_asked_) {
        return;
    }
    // A read may end inside a frame. If 10 bytes are held and 8 make whole frames, those 8 are
    // decoded and 2 wait for the next call.
    partial_frame_.append(bytes.data(), bytes.size());
    const qsizetype whole = whole_frame_bytes(partial_frame_.size(), format_);
    if (whole == 0) {
        return;
    }
    push_samples(to_float_samples(QByteArrayView(partial_frame_).first(whole), format_));
    partial_frame_.remove(0, whole);
}

void StreamDecoder::push_from(QIODevice& device) {
    const QByteArray bytes = device.readAll();
    if (!bytes.isEmpty()) {
        push(bytes);
    }
}

void StreamDecoder::push_samples(std::vector<float> samples) {
    if (finish_asked_ || samples.empty()) {
        return;
    }
    for (const float sample : samples) {
        // The level sums are kept without the lock, so input_level_dbfs() belongs on the same
        // thread as the pushes.
        square_sum_ += static_cast<double>(sample) * sample;
    }
    squared_ += samples.size();
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(samples));
    }
    wake_.notify_one();
}

void StreamDecoder::finish() {
    if (finish_asked_) {
        return;
    }
    // From here on pushes are ignored, so the queue can only shrink and the worker reaches its
    // end.
    finish_asked_ = true;
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
}

double StreamDecoder::input_level_dbfs() {
    if (squared_ > 0) {
        const double rms = std::sqrt(square_sum_ / static_cast<double>(squared_));
        // An rms of 0.1 gives -20 dB. Pure silence is first raised to 1e-9, since the logarithm of
        // 0 is minus infinity, and its -180 dB is then lifted to -120. With no new samples the
        // previous level is returned again.
        level_dbfs_ = std::max(SilentDbfs, 20.0 * std::log10(std::max(rms, 1e-9)));
        square_sum_ = 0.0;
        squared_ = 0;
    }
    return level_dbfs_;
}

morse::ListenerStatus StreamDecoder::status() const {
    const std::lock_guard lock(mutex_);
    return status_;
}

void StreamDecoder::publish_status(const morse::ListenerStatus& now) {
    const std::lock_guard lock(mutex_);
    status_ = now;
}

void StreamDecoder::run(double sample_rate_hz) {
    morse::BeaconListener listener(sample_rate_hz);
    const int channels = format_.channelCount();
    // Signals are sent from the owner's thread; posted ones die with the object.
    const auto hand_over = [this](std::vector<morse::HeardBeacon> beacons) {
        for (morse::HeardBeacon& beacon : beacons) {
            QMetaObject::invokeMethod(
                this, [this, heard = std::move(beacon)] { emit beacon_heard(heard); },
                Qt::QueuedConnection);
        }
    };
    DecoderHooks hooks;
    ListenerControls::Applied applied;
    for (;;) {
        std::vector<float> block;
        {
            std::unique_lock lock(mutex_);
            if (hooks_.rows != hooks.rows) {
                hooks.rows = hooks_.rows;
                listener.set_spectrum_observer(spectrum_observer(hooks.rows));
            }
            // Copied under the lock and applied after it is released, so tuning the listener does
            // not hold up a push.
            hooks.controls = hooks_.controls;
            wake_.wait(lock, [this] { return stopping_ || finishing_ || !queue_.empty(); });
            // Tested before the queue, so destruction does not wait for blocks still queued.
            if (stopping_) {
                return;
            }
            if (queue_.empty()) {
                break; // finishing, and all that came is heard
            }
            block = std::move(queue_.front());
            queue_.pop_front();
        }
        if (hooks.controls) {
            hooks.controls->apply(listener, applied);
        }
        // The block's size counts the samples of all channels: 960 samples in 2 channels are 480
        // frames.
        listener.push_interleaved(block.data(), block.size() / static_cast<std::size_t>(channels),
                                  channels);
        hand_over(listener.take_beacons());
        publish_status(listener.status());
    }
    // Ending the listener can complete a beacon still in progress, so beacons and status are
    // fetched once more.
    listener.finish();
    hand_over(listener.take_beacons());
    publish_status(listener.status());
    // Posted after the last beacons, and queued calls to one object keep their order, so
    // finished() arrives behind them.
    QMetaObject::invokeMethod(
        this, [this] { emit finished(); }, Qt::QueuedConnection);
}

} // namespace orvane::listening
