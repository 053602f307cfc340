#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace orvane::logbook {

/// Where a reception came from.
enum class SourceKind {
    Typed,     ///< typed or pasted into the beacon text
    TextLog,   ///< a text file of beacon lines
    Recording, ///< heard in a recording of a pass
    Live,      ///< heard from a sound input as it played
};

/// The name a source kind has in the logbook file ("typed", "text_log", "recording", "live").
QString source_kind_name(SourceKind kind);

/// The kind a name stands for; nothing for a name the program does not know.
std::optional<SourceKind> source_kind_from_name(const QString& name);

/// The listening station, as the settings give it; empty when not set.
struct Station {
    QString callsign;
    QString locator;
};

/// One frame as it was received, before it is logged.
struct Reception {
    QString line;                       ///< the beacon line; spaces and case do not matter
    std::optional<qint64> heard_utc_ms; ///< when it was heard, ms since 1970 UTC; unknown
    SourceKind source_kind = SourceKind::Typed;
    QString source_name;             ///< file name or device; empty for typed lines
    std::optional<double> offset_s;  ///< start of the line in the recording
    std::optional<int> log_line;     ///< line number in a text log, from 1
    std::vector<double> confidences; ///< per character of a heard line, 0..1; empty if typed
    Station station;
};

/// The numbers and texts a frame line decodes to; a number is absent where its code is unknown.
struct FrameReading {
    QString line; ///< normalised: no spaces, upper case, ten characters
    std::optional<double> battery_voltage_v;
    std::optional<double> system_current_ma;
    std::optional<double> battery_temperature_c;
    std::optional<double> uptime_min;
    QString battery_voltage_text;
    QString system_current_text;
    QString antenna_deployment_text;
    QString battery_temperature_text;
    QString safe_mode_trigger_text;
    QString uptime_text;
};

/// How far sharing a reception has come.
enum class ShareState {
    NotShared, ///< never queued
    Queued,    ///< waiting to be sent, maybe after failed attempts
    Shared,    ///< accepted by the server; never sent again
    Rejected,  ///< refused by the server; its answer is kept
};

/// The name a share state has in the logbook file ("not_shared", "queued", ...).
QString share_state_name(ShareState state);

/// The state a name stands for; nothing for a name the program does not know.
std::optional<ShareState> share_state_from_name(const QString& name);

/// What the logbook knows about sharing one reception.
struct SharingRecord {
    ShareState state = ShareState::NotShared;
    int attempts = 0;
    std::optional<qint64> next_attempt_utc_ms;
    std::optional<qint64> shared_at_utc_ms;
    std::optional<int> http_status; ///< of the last answer
    QString answer;                 ///< the server's answer to a rejection
};

/// A reception as the logbook holds it.
struct LoggedReception {
    qint64 id = 0;
    Reception reception; ///< with its line normalised
    FrameReading reading;
    qint64 logged_utc_ms = 0; ///< when it was written to the logbook
    SharingRecord sharing;
};

/// A span of UTC time in ms since 1970, both ends included.
struct TimeRange {
    qint64 from_utc_ms = 0;
    qint64 to_utc_ms = 0;
};

/// Receptions of one source less than `PassGapMs` apart.
struct Pass {
    qint64 start_utc_ms = 0;
    qint64 end_utc_ms = 0;
    int count = 0;
    SourceKind source_kind = SourceKind::Typed;
    QString source_name;
};

/// Receptions of one source less than this apart belong to one pass.
inline constexpr qint64 PassGapMs = 15 * 60 * 1000;

/// The same line from the same source within this time (or recording offset) is one reception.
inline constexpr qint64 DuplicateWindowMs = 2000;

/// One value of a quantity at a time, for a chart; absent where the code was unknown.
struct SeriesPoint {
    qint64 utc_ms = 0;
    std::optional<double> value;
};

} // namespace orvane::logbook
