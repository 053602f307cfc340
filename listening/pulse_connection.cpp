/*
 * Opens a context to the sound server on libpulse's own event loop thread and makes the
 * asynchronous connecting look synchronous. Each state change signals the loop, which wakes the
 * waiting constructor until the context is ready or has failed. A failure leaves its text in
 * problem_ and whatever was already made for the destructor to release. PulseLock is the scope in
 * which other threads touch the context.
 */
#include "listening/pulse_connection.hpp"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/thread-mainloop.h>

namespace orvane::listening {

namespace {

void context_state_changed(pa_context* /*context*/, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

} // namespace

PulseConnection::PulseConnection() {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) {
        problem_ = QStringLiteral("the sound server's event loop could not be made");
        return;
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "ORVANE-1 decoder");
    if (context_ == nullptr) {
        problem_ = QStringLiteral("no connection to the sound server could be made");
        return;
    }
    pa_context_set_state_callback(context_, context_state_changed, loop_);
    // Starting a server of our own would hide that the user's desktop has none running.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(loop_) < 0) {
        problem_ = last_error();
        return;
    }
    // The state is read with the lock held and wait() gives it up only while sleeping, so a change
    // cannot slip in between the check and the wait.
    PulseLock lock(*this);
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) {
            return;
        }
        if (!PA_CONTEXT_IS_GOOD(state)) {
            problem_ = last_error();
            return;
        }
        lock.wait();
    }
}

PulseConnection::~PulseConnection() {
    if (context_ != nullptr) {
        {
            PulseLock lock(*this);
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
    }
    if (loop_ != nullptr) {
        // Stopping waits for the loop's thread, which needs the lock to end, so the scope above
        // has to release it first.
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
}

QString PulseConnection::last_error() const {
    return QString::fromUtf8(pa_strerror(pa_context_errno(context_)));
}

PulseLock::PulseLock(const PulseConnection& connection) : loop_(connection.loop()) {
    pa_threaded_mainloop_lock(loop_);
}

PulseLock::~PulseLock() {
    pa_threaded_mainloop_unlock(loop_);
}

void PulseLock::wait() {
    pa_threaded_mainloop_wait(loop_);
}

} // namespace orvane::listening
