/*
 * Runs one file decode on a worker thread and posts progress, beacons and the outcome to the
 * object's own thread, where the signals are emitted. The worker shares only the atomic cancel_
 * flag with the rest; busy_ is set by start() and cleared by the last posted call.
 */
#include "listening/recording_reader.hpp"

#include "morse/beacon_listener.hpp"

#include <QFile>
#include <filesystem>
#include <utility>

namespace orvane::listening {

RecordingReader::RecordingReader(QObject* parent) : QObject(parent) {}

RecordingReader::~RecordingReader() {
    cancel();
    stop_worker();
}

bool RecordingReader::start(const QString& path) {
    if (busy_) {
        return false;
    }
    // The previous worker may have posted its end without having returned yet, and assigning over
    // a joinable std::thread would terminate the program.
    stop_worker();
    busy_ = true;
    cancel_ = false;
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    if (hooks_.rows) {
        hooks_.rows->restart();
    }
    // The hooks are copied into the worker, so an attach() during a reading counts only from the
    // next one.
    worker_ = std::thread([this, path, file, hooks = hooks_] {
        int last_permille = -1;
        int heard = 0;
        const auto progress_seen = [&](double share) {
            // Posts only when the thousandth changes: shares 0.2504 and 0.2509 both give 250, so
            // the second posts nothing.
            const int permille = static_cast<int>(share * 1000.0);
            if (permille != last_permille) {
                last_permille = permille;
                QMetaObject::invokeMethod(
                    this, [this, permille] { emit progress(permille); }, Qt::QueuedConnection);
            }
        };
        const auto beacon_seen = [&](const morse::HeardBeacon& beacon) {
            ++heard;
            QMetaObject::invokeMethod(
                this, [this, beacon] { emit beacon_heard(beacon); }, Qt::QueuedConnection);
        };
        bool observed = false;
        ListenerControls::Applied applied;
        const auto tune = [&](morse::BeaconListener& listener) {
            if (!observed) {
                listener.set_spectrum_observer(spectrum_observer(hooks.rows));
                observed = true;
            }
            if (hooks.controls) {
                hooks.controls->apply(listener, applied);
            }
        };
        morse::AudioFileResult result =
            morse::decode_audio_file(file, progress_seen, &cancel_, beacon_seen, tune);
        RecordingOutcome outcome{path, heard, std::move(result.error)};
        QMetaObject::invokeMethod(
            this,
            [this, ended = std::move(outcome)] {
                // Cleared before the signal, so a slot of finished() can call start() at once.
                busy_ = false;
                emit finished(ended);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void RecordingReader::cancel() {
    cancel_ = true;
}

void RecordingReader::stop_worker() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

} // namespace orvane::listening
