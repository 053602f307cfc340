#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace orvane::logbook {

/// Where a recording's start time came from, in the order the sources are trusted.
enum class StartSource {
    Given,    ///< the user said it (--start, the Open Recording dialog)
    Stamp,    ///< the Broadcast Wave origination date and time in the file
    FileName, ///< the name a recorder gave the file
    Unknown,  ///< none of these: only offsets into the recording are known
};

/// A recording's start, UTC ms since 1970, and how it was found.
struct RecordingStart {
    std::optional<qint64> utc_ms;
    StartSource source = StartSource::Unknown;
};

/// A time as the user writes it: ISO 8601 date and time ("2026-12-22T08:15:03Z", a space for
/// the "T", seconds and milliseconds optional), UTC unless it ends in an offset ("+01:00").
/// Nothing when the text is no such time.
std::optional<qint64> parse_utc_time(const QString& text);

/// A Broadcast Wave origination stamp ("2026-12-22", "08:15:03", or with '-', '_', '.' or
/// ':' between the fields, as recorders write them), read as UTC.
std::optional<qint64> start_from_stamp(const QString& date, const QString& time);

/// The start that recorders write into their file names, in UTC:
/// `satnogs_<observation>_<YYYY-MM-DDTHH-MM-SS>.ogg`, `gqrx_YYYYMMDD_HHMMSS_<Hz>.wav` and
/// `SDRSharp_YYYYMMDD_HHMMSSZ_<Hz>Hz_AF.wav`. `file_name` may include its folder.
std::optional<qint64> start_from_file_name(const QString& file_name);

/// The start of a recording from the first source that gives one: what the user gave, the
/// file's origination stamp, its name.
RecordingStart recording_start(const std::optional<qint64>& given,
                               const std::optional<qint64>& stamp, const QString& file_name);

/// A guess for a recording without a known start, for the user to confirm: the file was
/// last written when the recording ended.
qint64 start_guess(const QDateTime& modified, double length_s);

/// UTC time of a line `offset_s` into a recording that started at `start_utc_ms`.
qint64 time_in_recording(qint64 start_utc_ms, double offset_s);

/// ISO 8601 UTC text with milliseconds, "2026-12-22T08:15:03.000Z".
QString utc_text(qint64 utc_ms);

} // namespace orvane::logbook
