#pragma once

#include "listening/pulse_connection.hpp"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct pa_stream;

namespace orvane::listening {

/// Records one source of the sound server as mono float samples.
///
/// The stream is not moved to another source when its own goes away (as the server does for
/// players): listening must stop then rather than carry on with a microphone unasked.
class SoundCapture : public QObject {
    Q_OBJECT

public:
    /// Samples come to `heard`, a loss to `lost`, both on the creating thread.
    SoundCapture(std::function<void(std::vector<float>)> heard,
                 std::function<void(const QString&)> lost, QObject* parent = nullptr);
    /// Stops at once; nothing is delivered afterwards.
    ~SoundCapture() override;

    /// Starts recording `source_name` (empty: the server's default) at `rate_hz`; the reason
    /// when that is not possible. `server_answered` tells which reason it is.
    std::optional<QString> start(const QString& source_name, int rate_hz);

    /// False when no server answered the last start().
    bool server_answered() const { return server_answered_; }

private:
    static void state_changed(pa_stream* stream, void* self);
    static void readable(pa_stream* stream, std::size_t bytes, void* self);
    void close_stream();

    std::function<void(std::vector<float>)> heard_;
    std::function<void(const QString&)> lost_;
    std::unique_ptr<PulseConnection> connection_;
    pa_stream* stream_ = nullptr;
    bool server_answered_ = true;
    bool lost_told_ = false; ///< guarded by the loop's lock
};

} // namespace orvane::listening
