/*
 * Records a source through a libpulse stream whose callbacks run on the connection's loop thread.
 * start() makes a new connection, connects the stream and waits under the lock until it is ready
 * or has failed. From then on readable() gathers samples and state_changed() notices a loss, and
 * both post to the object's own thread, where the two functions given to the constructor are
 * called. lost_told_ decides whether start() or the callback reports a failure.
 */
#include "listening/sound_capture.hpp"

#include <cstring>
#include <pulse/context.h>
#include <pulse/def.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <utility>

namespace orvane::listening {

namespace {

/// The server hands over sound every 50 ms: often enough for a live status and a waterfall.
constexpr pa_usec_t FragmentUs = 50000;

} // namespace

SoundCapture::SoundCapture(std::function<void(std::vector<float>)> heard,
                           std::function<void(const QString&)> lost, QObject* parent)
    : QObject(parent), heard_(std::move(heard)), lost_(std::move(lost)) {}

SoundCapture::~SoundCapture() {
    // The stream belongs to the connection's context and is closed under its loop's lock, so it
    // has to go before the connection.
    close_stream();
    connection_.reset();
}

void SoundCapture::close_stream() {
    if (stream_ == nullptr) {
        return;
    }
    PulseLock lock(*connection_);
    // With the callbacks cleared under the lock, the disconnect below cannot call back into this
    // object.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

std::optional<QString> SoundCapture::start(const QString& source_name, int rate_hz) {
    close_stream();
    connection_ = std::make_unique<PulseConnection>();
    server_answered_ = !connection_->problem().has_value();
    if (!server_answered_) {
        return connection_->problem();
    }
    PulseLock lock(*connection_);
    lost_told_ = true; // a failure while starting is told by start() itself
    // One channel of floats in the machine's byte order, so readable() can copy the bytes without
    // converting them.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rate_hz), 1};
    stream_ = pa_stream_new(connection_->context(), "Beacon listening", &spec, nullptr);
    if (stream_ == nullptr) {
        return connection_->last_error();
    }
    pa_stream_set_state_callback(stream_, state_changed, this);
    pa_stream_set_read_callback(stream_, readable, this);
    pa_buffer_attr buffer{};
    // The largest value leaves the maximum buffer length to the server. Only the fragment size is
    // set: at 8000 Hz, 50 ms are 400 samples of 4 bytes, so 1600 bytes.
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(FragmentUs, &spec));
    const QByteArray name = source_name.toUtf8();
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_record(stream_, name.isEmpty() ? nullptr : name.constData(), &buffer,
                                 flags) < 0) {
        return connection_->last_error();
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) {
            lost_told_ = false;
            return std::nullopt;
        }
        if (!PA_STREAM_IS_GOOD(state)) {
            return connection_->last_error();
        }
        lock.wait();
    }
}

void SoundCapture::state_changed(pa_stream* stream, void* self) {
    auto* capture = static_cast<SoundCapture*>(self);
    // Wakes start(), which may be waiting for this change; later signals find nobody waiting and
    // do no harm.
    pa_threaded_mainloop_signal(capture->connection_->loop(), 0);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (PA_STREAM_IS_GOOD(state) || capture->lost_told_) {
        return;
    }
    // start() waits for the first state change itself and reports a failure there.
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        capture->lost_told_ = true;
        // A source that was removed kills the streams that may not move elsewhere.
        const QString reason = pa_context_errno(capture->connection_->context()) == PA_ERR_KILLED
                                   ? QStringLiteral("it is no longer there")
                                   : capture->connection_->last_error();
        // This runs on the loop's thread with its lock held, so the loss is queued rather than
        // told from here. Setting lost_told_ first keeps it to one report per start.
        QMetaObject::invokeMethod(
            capture, [capture, reason] { capture->lost_(reason); }, Qt::QueuedConnection);
    }
}

void SoundCapture::readable(pa_stream* stream, std::size_t /*bytes*/, void* self) {
    auto* capture = static_cast<SoundCapture*>(self);
    std::vector<float> block;
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t size = 0;
        // A size of 0 means the buffer is empty, and there is nothing to drop then. A null pointer
        // with a size above 0 is a hole, which has to be dropped like data.
        if (pa_stream_peek(stream, &data, &size) < 0 || size == 0) {
            break;
        }
        const std::size_t count = size / sizeof(float);
        const std::size_t at = block.size();
        block.resize(at + count, 0.0f); // a hole in the stream is silence
        if (data != nullptr) {
            std::memcpy(block.data() + at, data, count * sizeof(float));
        }
        // Peeking shows the same fragment until it is dropped, so the loop would not advance
        // without this.
        pa_stream_drop(stream);
    }
    if (!block.empty()) {
        QMetaObject::invokeMethod(
            capture,
            [capture, heard = std::move(block)]() mutable { capture->heard_(std::move(heard)); },
            Qt::QueuedConnection);
    }
}

} // namespace orvane::listening
