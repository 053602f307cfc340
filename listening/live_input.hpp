#pragma once

#include "morse/heard_beacon.hpp"
#include "morse/listener_status.hpp"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class QAudioSource;
class QIODevice;

namespace orvane::listening {

class StreamDecoder;

/// Listens to a sound input device and hears the beacons in it as it plays.
class LiveInput : public QObject {
    Q_OBJECT

public:
    explicit LiveInput(QObject* parent = nullptr);
    ~LiveInput() override;

    /// The input devices there are now, and the system's default one.
    QList<QAudioDevice> devices() const;
    QAudioDevice default_device() const;

    /// Starts listening to `device`; the reason when that is not possible.
    std::optional<QString> start(const QAudioDevice& device);

    /// Stops the sound input at once. A beacon already half heard is decoded from what came
    /// before and signalled afterwards.
    void stop();

    bool listening() const { return source_ != nullptr; }

    /// What is heard right now; all zero when not listening.
    morse::ListenerStatus status() const;

    /// Loudness of the input since the last call, in dB below full scale.
    double input_level_dbfs();

    /// The device listened to.
    const QAudioDevice& device() const { return device_; }

signals:
    void beacon_heard(const morse::HeardBeacon& beacon);
    /// The device failed or went away; listening has stopped.
    void lost(const QString& reason);

private:
    void source_state_changed();
    void inputs_changed();
    void fail(const QString& reason);

    QMediaDevices media_devices_;
    QTimer presence_check_;
    QAudioDevice device_;
    std::unique_ptr<QAudioSource> source_;
    QIODevice* input_ = nullptr;
    StreamDecoder* decoder_ = nullptr;
};

} // namespace orvane::listening
