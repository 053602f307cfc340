/*
 * Words what the user reads about hearing: status lines, message box texts, file dialog filters
 * and a tooltip. The functions take results and carry nothing over between calls; those returning
 * an optional give nothing when there is nothing to tell. Status lines about a recording take
 * their count from beacon_lines_text, so the wording stays alike while reading and at the end.
 * Only unopenable_recording_text opens the file it is given.
 */
#include "ui/heard_text.hpp"

#include "morse/recording_facts.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace orvane::ui {

const QString RecordingFilter =
    QStringLiteral("Recordings (*.wav *.flac *.ogg *.oga *.mp3);;All files (*)");
// This has to stay below RecordingFilter, which it appends: globals in one source file are
// initialised from top to bottom, and the other order would append a string not yet built.
const QString LogOrRecordingFilter =
    QStringLiteral("Beacon logs and recordings (*.txt *.log *.wav *.flac *.ogg *.oga *.mp3);;"
                   "Beacon logs (*.txt *.log);;") +
    RecordingFilter;

namespace {

/// Below this the input carries no sound at all: a muted or unplugged input, or an output
/// whose player has stopped.
constexpr double SilentInputDbfs = -90.0;

QString file_name(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

QString beacon_lines_text(int count, int unsure) {
    if (count == 0) {
        return QStringLiteral("no beacon line heard");
    }
    const QString heard = count == 1 ? QStringLiteral("1 beacon line heard")
                                     : QStringLiteral("%1 beacon lines heard").arg(count);
    return unsure > 0 ? heard + QStringLiteral(", %1 unsure").arg(unsure) : heard;
}

bool is_recording_file(const QString& path) {
    static const QStringList extensions{QStringLiteral("wav"), QStringLiteral("flac"),
                                        QStringLiteral("ogg"), QStringLiteral("oga"),
                                        QStringLiteral("mp3")};
    // Only the name is looked at, not the content. The suffix is what follows the last dot, so
    // "night.2.WAV" counts as a recording and "wav" without a dot does not.
    return extensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

QString listening_status_text(const morse::ListenerStatus& status, double input_dbfs,
                              bool sound_arriving) {
    const QString listening = QStringLiteral("Listening: ");
    // The checks run from the most basic failure up: no sound, then silence, then no tone. The
    // first that holds decides the text, so numbers from an earlier tone are not told beside it.
    if (!sound_arriving) {
        return listening + QStringLiteral("no sound is coming from the input");
    }
    if (input_dbfs <= SilentInputDbfs) {
        return listening + QStringLiteral("the input is silent");
    }
    // Short, for the status line also holds the count of lines heard: the units say which
    // number is the tone and which the level.
    const QString level = QStringLiteral("%1 dBFS").arg(std::lround(input_dbfs));
    // The lock is told even without a tone, as in "Listening: no tone (locked), -43 dBFS".
    const QString lock = status.tone_locked ? QStringLiteral(" (locked)") : QString();
    if (!status.tone_present) {
        return listening + QStringLiteral("no tone%1, ").arg(lock) + level;
    }
    QStringList parts;
    parts << QStringLiteral("%1 Hz%2").arg(std::lround(status.tone_hz)).arg(lock);
    // The speed and the signal-to-noise ratio are measured on each beacon heard.
    if (status.wpm > 0.0) {
        parts << QStringLiteral("%1 WPM").arg(std::lround(status.wpm))
              << QStringLiteral("S/N %1 dB").arg(std::lround(status.signal_db));
    }
    parts << level;
    // With all parts this reads "Listening: 702 Hz (locked), 15 WPM, S/N 12 dB, -31 dBFS"; before
    // a speed is known the two middle parts are left out.
    return listening + parts.join(QStringLiteral(", "));
}

QString reading_status_text(const QString& path, int beacons, int unsure) {
    // Both texts go into one arg call, which fills the places in a single pass. With chained calls
    // a file name holding "%2" would itself be filled in.
    return QStringLiteral("Reading %1: %2")
        .arg(file_name(path), beacon_lines_text(beacons, unsure));
}

QString recording_status_text(const QString& path, int beacons,
                              const std::optional<morse::AudioFileError>& error, int unsure) {
    const QString name = file_name(path);
    if (!error) {
        return QStringLiteral("%1: %2").arg(name, beacon_lines_text(beacons, unsure));
    }
    switch (error->problem) {
    case morse::AudioFileProblem::Cancelled:
        return QStringLiteral("%1: cancelled, %2").arg(name, beacon_lines_text(beacons, unsure));
    case morse::AudioFileProblem::Truncated:
        return QStringLiteral("%1: cut short, %2").arg(name, beacon_lines_text(beacons, unsure));
    // Other problems give no count, unlike a cancelled or cut-short reading, whose lines heard so
    // far still stand.
    default:
        return QStringLiteral("%1 could not be read").arg(name);
    }
}

std::optional<QString> recording_error_text(const QString& path,
                                            const std::optional<morse::AudioFileError>& error) {
    // Cancelling was the user's own doing, so it gets no message box, only the status line.
    if (!error || error->problem == morse::AudioFileProblem::Cancelled) {
        return std::nullopt;
    }
    const QString native = QDir::toNativeSeparators(path);
    const QString reason = QString::fromStdString(error->reason);
    if (error->problem == morse::AudioFileProblem::Truncated) {
        return QStringLiteral("%1 could not be read to its end:\n%2\n"
                              "The beacon lines heard before are kept.")
            .arg(native, reason);
    }
    return QStringLiteral("%1 could not be read:\n%2").arg(native, reason);
}

std::optional<QString> unopenable_recording_text(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    const auto refused = [&native](const QString& reason) {
        return QStringLiteral("%1 could not be read:\n%2").arg(native, reason);
    };
    const std::string name = QFile::encodeName(path).toStdString();
    // Folders are sorted out before fopen, because on Linux opening one for reading succeeds and
    // would give no reason to report.
    if (QFileInfo(path).isDir()) {
        return refused(QStringLiteral("Is a folder, not a sound file"));
    }
    // The system's reason for a missing or unreadable file.
    std::FILE* probe = std::fopen(name.c_str(), "rb");
    if (probe == nullptr) {
        // errno is read straight after the failed fopen, before another library call can change
        // it; strerror's text is in the local encoding.
        return refused(QString::fromLocal8Bit(std::strerror(errno)));
    }
    std::fclose(probe);
    if (!morse::read_recording_facts(name)) {
        return refused(QStringLiteral("not a sound file (WAV, FLAC, OGG or MP3)"));
    }
    return std::nullopt;
}

// Listening is checked first, so its reason is the one given if both flags are set.
std::optional<QString> recording_refusal(bool listening, bool reading) {
    if (listening) {
        return QStringLiteral("Stop listening before opening a recording.");
    }
    if (reading) {
        return QStringLiteral("A recording is being read; cancel it or wait until it ends.");
    }
    return std::nullopt;
}

QString uncertain_tooltip(const morse::CharGuess& guess) {
    // Rounded to a whole percent: a confidence of 0.746 is shown as 75%.
    const long percent = std::lround(guess.confidence * 100.0);
    return QStringLiteral("Heard as %1 with %2% confidence; next best %3")
        .arg(QChar::fromLatin1(guess.best))
        .arg(percent)
        .arg(QChar::fromLatin1(guess.next_best));
}

} // namespace orvane::ui
