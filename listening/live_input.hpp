#pragma once

#include "listening/decoder_hooks.hpp"
#include "morse/heard_beacon.hpp"
#include "morse/listener_status.hpp"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::listening {

class SoundCapture;
class StreamDecoder;

/// Listens to a source of the sound server (a microphone, a line input or the monitor of an
/// output) and hears the beacons in it as it plays.
class LiveInput : public QObject {
    Q_OBJECT

public:
    explicit LiveInput(QObject* parent = nullptr);
    ~LiveInput() override;

    /// The user's choices of tone and speed and where the spectra go, from the next start on.
    void attach(DecoderHooks hooks) { hooks_ = std::move(hooks); }

    /// Starts listening to the source named `source_name` (empty: the server's default), shown
    /// to the user as `description`; the reason when that is not possible.
    std::optional<QString> start(const QString& source_name, const QString& description);

    /// Stops the sound input at once. A beacon already half heard is decoded from what came
    /// before and signalled afterwards.
    void stop();

    bool listening() const { return capture_ != nullptr; }

    /// What is heard right now; all zero when not listening.
    morse::ListenerStatus status() const;

    /// Loudness of the input since the last call, in dB below full scale.
    double input_level_dbfs();

    /// True while sound keeps coming from the source (a stalled source sends nothing).
    bool sound_arriving() const;

    /// The source listened to, as the user knows it.
    const QString& description() const { return description_; }

signals:
    void beacon_heard(const morse::HeardBeacon& beacon);
    /// The source failed or went away; listening has stopped.
    void lost(const QString& reason);

private:
    void heard(std::vector<float> samples);
    void fail(const QString& reason);

    DecoderHooks hooks_;
    QString description_;
    std::unique_ptr<SoundCapture> capture_;
    StreamDecoder* decoder_ = nullptr;
    QElapsedTimer since_sound_;
};

} // namespace orvane::listening
