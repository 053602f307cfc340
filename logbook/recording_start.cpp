/*
 * Works out UTC times in milliseconds since 1970 from typed text, stamps and recorder file names,
 * and picks which one counts as a recording's start. In each parser a regular expression checks
 * the shape and a shared helper then rejects fields that make no real date or time, so 2026-02-30
 * matches but gives nothing. Once a start is known, offsets in seconds are added to it in whole
 * milliseconds.
 */
#include "logbook/recording_start.hpp"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace orvane::logbook {

namespace {

/// The UTC time of these fields, if they make a real date and time.
std::optional<qint64> utc_of(int year, int month, int day, int hour, int minute, int second,
                             int ms = 0) {
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
}

/// The time in a match whose groups 1-6 are year, month, day, hour, minute, second.
std::optional<qint64> utc_of(const QRegularExpressionMatch& m) {
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const auto n = [&m](int group) { return m.captured(group).toInt(); };
    return utc_of(n(1), n(2), n(3), n(4), n(5), n(6));
}

} // namespace

std::optional<qint64> parse_utc_time(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)"
                       R"((Z|([+-])(\d{2}):?(\d{2}))?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    // An optional group that took no part is captured as empty text and converts to 0, so missing
    // seconds, fraction or offset need no case of their own.
    const auto n = [&m](int group) { return m.captured(group).toInt(); };
    // ".5" is half a second: the fraction's digits are padded to milliseconds.
    const int ms = m.captured(7).leftJustified(3, QLatin1Char('0')).toInt();
    const auto utc = utc_of(n(1), n(2), n(3), n(4), n(5), n(6), ms);
    // The pattern accepts two digits of any size, so the offset is bounded here: +23:59 passes,
    // +24:00 and +01:60 do not.
    if (!utc || n(10) > 23 || n(11) > 59) {
        return std::nullopt;
    }
    const qint64 offset_ms = (n(10) * 60LL + n(11)) * 60 * 1000;
    // A plus offset means the written time is ahead of UTC, so it is subtracted: 08:15:03+01:00
    // has an offset of 3600000 ms and becomes 07:15:03 UTC. With Z or no zone the offset is 0, and
    // adding it changes nothing.
    return m.captured(9) == QLatin1String("+") ? *utc - offset_ms : *utc + offset_ms;
}

// Both halves must match; a date without a readable time gives nothing rather than midnight.
std::optional<qint64> start_from_stamp(const QString& date, const QString& time) {
    static const QRegularExpression date_pattern(
        QStringLiteral(R"(^(\d{4})[-_.:](\d{2})[-_.:](\d{2})$)"));
    static const QRegularExpression time_pattern(
        QStringLiteral(R"(^(\d{2})[-_.:](\d{2})[-_.:](\d{2})$)"));
    const QRegularExpressionMatch d = date_pattern.match(date.trimmed());
    const QRegularExpressionMatch t = time_pattern.match(time.trimmed());
    if (!d.hasMatch() || !t.hasMatch()) {
        return std::nullopt;
    }
    return utc_of(d.captured(1).toInt(), d.captured(2).toInt(), d.captured(3).toInt(),
                  t.captured(1).toInt(), t.captured(2).toInt(), t.captured(3).toInt());
}

// The observation number and frequency are matched but not captured, so groups 1 to 6 mean the
// same in each pattern and one helper can read them all.
std::optional<qint64> start_from_file_name(const QString& file_name) {
    static const QRegularExpression satnogs(
        QStringLiteral(R"(^satnogs_\d+_(\d{4})-(\d{2})-(\d{2})T(\d{2})-(\d{2})-(\d{2})\.ogg$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression gqrx(
        QStringLiteral(R"(^gqrx_(\d{4})(\d{2})(\d{2})_(\d{2})(\d{2})(\d{2})_\d+\.wav$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sdrsharp(
        QStringLiteral(R"(^SDRSharp_(\d{4})(\d{2})(\d{2})_(\d{2})(\d{2})(\d{2})Z_\d+Hz_AF\.wav$)"),
        QRegularExpression::CaseInsensitiveOption);
    // The patterns are anchored to the start of the name, so a leading folder would keep them from
    // matching.
    const QString name = QFileInfo(file_name).fileName();
    for (const QRegularExpression* recorder : {&satnogs, &gqrx, &sdrsharp}) {
        if (const auto utc = utc_of(recorder->match(name))) {
            return utc;
        }
    }
    return std::nullopt;
}

// The name is parsed only when neither earlier source has a time. If that fails too, the result
// has no time and its source is Unknown.
RecordingStart recording_start(const std::optional<qint64>& given,
                               const std::optional<qint64>& stamp, const QString& file_name) {
    if (given) {
        return {given, StartSource::Given};
    }
    if (stamp) {
        return {stamp, StartSource::Stamp};
    }
    if (const auto named = start_from_file_name(file_name)) {
        return {named, StartSource::FileName};
    }
    return {};
}

// A file last written at 08:25:00 with a length of 600 s is taken to start at 08:15:00.
qint64 start_guess(const QDateTime& modified, double length_s) {
    return modified.toMSecsSinceEpoch() - std::llround(length_s * 1000.0);
}

// Rounds to the nearest millisecond instead of cutting off: an offset of 12.3456 s adds 12346 ms.
qint64 time_in_recording(qint64 start_utc_ms, double offset_s) {
    return start_utc_ms + std::llround(offset_s * 1000.0);
}

QString utc_text(qint64 utc_ms) {
    return QDateTime::fromMSecsSinceEpoch(utc_ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace orvane::logbook
