#pragma once

#include "decoding/quantity.hpp"
#include "logbook/reception.hpp"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace orvane::logbook {

/// A logbook that cannot be opened, read or written; the file is left as it was.
class LogbookError : public std::runtime_error {
public:
    LogbookError(const QString& path, const QString& reason);

    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }
    /// "FILE: reason", ready to show.
    QString message() const { return path_ + QStringLiteral(": ") + reason_; }

private:
    QString path_;
    QString reason_;
};

/// What adding one reception did.
enum class AddOutcome {
    Added,         ///< a new reception
    AlreadyLogged, ///< the same line from the same source within two seconds is logged
    NotAFrame,     ///< the line is no beacon frame; nothing stored
};

/// What adding several receptions did.
struct AddSummary {
    int added = 0;
    int already_logged = 0;
    int not_frames = 0;
};

/// Which receptions `queue_for_sharing` puts in the queue.
struct SharingScope {
    bool include_typed = false; ///< typed lines are only shared when the user says so
};

/// Number of receptions in each share state.
struct SharingCounts {
    int not_shared = 0;
    int queued = 0;
    int shared = 0;
    int rejected = 0;
};

/// The receptions heard, kept across runs in an SQLite file.
///
/// Every reception is committed on its own as it is added, so a crash loses nothing added
/// before. Several programs may share one file: writers wait for each other. Nothing is
/// changed or removed except by `remove` and the sharing calls. Every call throws
/// `LogbookError` when the file cannot be read or written. One object serves one thread.
class Logbook {
public:
    /// Opens the logbook at `path`, creating it (and its folder) when missing and bringing an
    /// older file up to date. Throws `LogbookError`, without changing the file, when it is no
    /// logbook, is of a newer version, or cannot be read or written.
    static std::unique_ptr<Logbook> open(const QString& path);

    ~Logbook();
    Logbook(const Logbook&) = delete;
    Logbook& operator=(const Logbook&) = delete;

    const QString& path() const { return path_; }

    /// Name of the Qt SQL connection, for models that read the file on this thread.
    const QString& connection_name() const { return connection_; }

    /// Logs one reception unless the same line from the same source was logged within two
    /// seconds of it (or of its recording offset, or at the same text log line, when its
    /// time is unknown).
    AddOutcome add(const Reception& reception);

    /// Logs each reception in turn, as `add` does.
    AddSummary add_all(std::span<const Reception> receptions);

    /// Number of receptions logged.
    qint64 count() const;

    /// One reception by its id; nothing when there is none.
    std::optional<LoggedReception> reception(qint64 id) const;

    /// The passes that reach into `range` (all passes without one), oldest first.
    std::vector<Pass> passes(const std::optional<TimeRange>& range = std::nullopt) const;

    /// The receptions with a time in `range`, oldest first.
    std::vector<LoggedReception> receptions(const TimeRange& range) const;

    /// The receptions of one pass, oldest first.
    std::vector<LoggedReception> receptions_of(const Pass& pass) const;

    /// The receptions whose time is unknown, in the order they were logged.
    std::vector<LoggedReception> receptions_without_time() const;

    /// The values of one quantity in `range`, oldest first; `quantity` is one the frame
    /// carries a number for (battery voltage, system current, battery temperature, uptime).
    std::vector<SeriesPoint> series(Quantity quantity, const TimeRange& range) const;

    /// Removes the receptions with these ids, for the user's explicit delete; the number
    /// removed.
    int remove(std::span<const qint64> ids);

    /// Queues every reception with a known time that is not shared, queued or rejected yet
    /// and that `scope` allows; the number queued.
    int queue_for_sharing(const SharingScope& scope);

    /// Queues these receptions, if they have a known time and are not shared yet; the number
    /// queued.
    int queue_for_sharing(std::span<const qint64> ids);

    /// What sharing would send now: the queued receptions and those `queue_for_sharing(scope)`
    /// would queue, oldest first, at most `limit`; nothing is changed.
    std::vector<LoggedReception> receptions_to_share(const SharingScope& scope, int limit) const;

    /// Queued receptions whose next attempt is due at `now_utc_ms`, oldest first.
    std::vector<LoggedReception> due_for_sharing(qint64 now_utc_ms, int limit) const;

    /// The server accepted the reception; it is never sent again.
    void mark_shared(qint64 id, qint64 when_utc_ms, int http_status);

    /// The server refused the reception with `answer`; it leaves the queue.
    void mark_rejected(qint64 id, int http_status, const QString& answer);

    /// Sending failed for now: try again at `next_attempt_utc_ms`, `attempts` made so far.
    void defer_sharing(qint64 id, qint64 next_attempt_utc_ms, int attempts);

    /// How many receptions are in each share state.
    SharingCounts sharing_counts() const;

private:
    Logbook(QString path, QString connection);

    QString path_;
    QString connection_;
};

} // namespace orvane::logbook
