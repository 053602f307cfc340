#pragma once

#include <QString>
#include <optional>

struct pa_context;
struct pa_threaded_mainloop;

namespace orvane::listening {

/// A connection to the PulseAudio-compatible sound server (PulseAudio, or PipeWire's pulse
/// service) with the event loop thread libpulse runs its callbacks on.
///
/// Calls into libpulse and its callbacks' state are guarded by the loop's lock (PulseLock).
class PulseConnection {
public:
    /// Connects and waits until the server answers or refuses; a server is never started.
    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    /// Why there is no connection; none when connected.
    const std::optional<QString>& problem() const { return problem_; }

    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* context() const { return context_; }

    /// The server's reason for the last failure on this connection.
    QString last_error() const;

private:
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::optional<QString> problem_;
};

/// Holds the loop's lock for a scope.
class PulseLock {
public:
    explicit PulseLock(const PulseConnection& connection);
    ~PulseLock();
    PulseLock(const PulseLock&) = delete;
    PulseLock& operator=(const PulseLock&) = delete;

    /// Waits, lock released meanwhile, until a callback signals the loop.
    void wait();

private:
    pa_threaded_mainloop* loop_;
};

} // namespace orvane::listening
