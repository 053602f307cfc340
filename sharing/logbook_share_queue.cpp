/*
 * Fits the logbook to the share queue interface. Each call is passed to the logbook through
 * `in_logbook`, with times turned into UTC milliseconds since the epoch. The logbook is only
 * referred to, so it must outlive the queue.
 */
#include "sharing/logbook_share_queue.hpp"

namespace orvane::sharing {

namespace {

/// Runs `step` on the logbook, its failure turned into the queue's.
template <typename Step> auto in_logbook(Step step) {
    // Callers of the queue see only its own error type, whichever step hit the `LogbookError`;
    // other exceptions pass through unchanged.
    try {
        return step();
    } catch (const logbook::LogbookError& error) {
        throw ShareQueueError(error.message().toStdString());
    }
}

} // namespace

QueuedReception queued_reception_from(const logbook::LoggedReception& logged) {
    // A missing time would become 1 January 1970 here, which is why `due` filters such receptions
    // out before calling this.
    return {logged.id, logged.reception.line,
            QDateTime::fromMSecsSinceEpoch(logged.reception.heard_utc_ms.value_or(0), Qt::UTC),
            logged.sharing.attempts};
}

LogbookShareQueue::LogbookShareQueue(logbook::Logbook& logbook) : logbook_(logbook) {}

int LogbookShareQueue::queue_new(bool include_typed) {
    return in_logbook(
        [&] { return logbook_.queue_for_sharing(logbook::SharingScope{include_typed}); });
}

std::vector<QueuedReception> LogbookShareQueue::due(const QDateTime& now, int limit) {
    return in_logbook([&] {
        std::vector<QueuedReception> due;
        for (const logbook::LoggedReception& logged :
             logbook_.due_for_sharing(now.toMSecsSinceEpoch(), limit)) {
            // Only receptions with a time are ever queued; one without is never sent.
            if (logged.reception.heard_utc_ms) {
                // Skipped receptions still count towards `limit`, so fewer than `limit` may come
                // back.
                due.push_back(queued_reception_from(logged));
            }
        }
        return due;
    });
}

void LogbookShareQueue::mark_shared(qint64 id, const QDateTime& when, int http_status) {
    in_logbook([&] { logbook_.mark_shared(id, when.toMSecsSinceEpoch(), http_status); });
}

void LogbookShareQueue::mark_rejected(qint64 id, int http_status, const QString& answer) {
    in_logbook([&] { logbook_.mark_rejected(id, http_status, answer); });
}

void LogbookShareQueue::defer(qint64 id, const QDateTime& next_attempt, int attempts) {
    in_logbook([&] { logbook_.defer_sharing(id, next_attempt.toMSecsSinceEpoch(), attempts); });
}

} // namespace orvane::sharing
