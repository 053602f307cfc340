#pragma once

#include "listening/decoder_hooks.hpp"
#include "morse/audio_file.hpp"
#include "morse/heard_beacon.hpp"

#include <QObject>
#include <QString>
#include <atomic>
#include <optional>
#include <thread>
#include <utility>

namespace orvane::listening {

/// How reading a recording ended.
struct RecordingOutcome {
    QString path;
    int beacons = 0;                            ///< beacon lines heard and signalled
    std::optional<morse::AudioFileError> error; ///< none when read to the end
};

/// Decodes one recording at a time on a worker thread, so the window keeps answering.
///
/// Progress and each beacon come as signals on the owner's thread while the file is read.
class RecordingReader : public QObject {
    Q_OBJECT

public:
    explicit RecordingReader(QObject* parent = nullptr);
    /// Cancels a reading still running and waits for its thread; no signal comes after.
    ~RecordingReader() override;

    RecordingReader(const RecordingReader&) = delete;
    RecordingReader& operator=(const RecordingReader&) = delete;

    /// The user's choices of tone and speed and where the spectra go, for the next readings.
    void attach(DecoderHooks hooks) { hooks_ = std::move(hooks); }

    /// Starts reading `path`; false when a reading is already running.
    bool start(const QString& path);

    /// Asks the running reading to stop; finished() follows with a Cancelled error.
    void cancel();

    /// True from start() until finished() has been signalled.
    bool busy() const { return busy_; }

signals:
    /// The share of the file read so far, in thousandths.
    void progress(int permille);
    /// A beacon line was heard.
    void beacon_heard(const morse::HeardBeacon& beacon);
    /// The reading ended; after this signal, start() may be called again.
    void finished(const orvane::listening::RecordingOutcome& outcome);

private:
    void stop_worker();

    bool busy_ = false;
    DecoderHooks hooks_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};

} // namespace orvane::listening
