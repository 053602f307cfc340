#pragma once

#include <QDateTime>
#include <QString>
#include <stdexcept>
#include <vector>

namespace orvane::sharing {

/// A reception waiting to be shared.
struct QueuedReception {
    qint64 id = 0;       ///< the reception's id in its store
    QString line;        ///< the frame line, "T1" and eight characters
    QDateTime heard_utc; ///< when it was heard, UTC with milliseconds
    int attempts = 0;    ///< requests sent for it so far
};

/// A store that could not record a sharing step; nothing more is sent until it can.
class ShareQueueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Where the sharing state of the receptions lives, so that it outlasts the program. Every
/// method records its step durably before it returns, or throws `ShareQueueError`.
class ShareQueue {
public:
    virtual ~ShareQueue() = default;

    /// Queues every reception with a known time that is neither shared nor rejected yet
    /// (typed ones only when `include_typed`); returns how many were newly queued.
    virtual int queue_new(bool include_typed) = 0;

    /// Queued receptions whose next attempt is due at `now`, oldest first, at most `limit`.
    virtual std::vector<QueuedReception> due(const QDateTime& now, int limit) = 0;

    /// The reception was accepted: it is never sent again.
    virtual void mark_shared(qint64 id, const QDateTime& when, int http_status) = 0;

    /// The server refused the reception for good, saying `answer`.
    virtual void mark_rejected(qint64 id, int http_status, const QString& answer) = 0;

    /// The reception stays queued, next sent at `next_attempt`, after `attempts` requests.
    virtual void defer(qint64 id, const QDateTime& next_attempt, int attempts) = 0;
};

} // namespace orvane::sharing
