#pragma once

#include "logbook/logbook.hpp"
#include "sharing/share_queue.hpp"

namespace orvane::sharing {

/// The share queue kept in the logbook, so that the sharing state outlasts the program.
class LogbookShareQueue : public ShareQueue {
public:
    explicit LogbookShareQueue(logbook::Logbook& logbook);

    int queue_new(bool include_typed) override;
    std::vector<QueuedReception> due(const QDateTime& now, int limit) override;
    void mark_shared(qint64 id, const QDateTime& when, int http_status) override;
    void mark_rejected(qint64 id, int http_status, const QString& answer) override;
    void defer(qint64 id, const QDateTime& next_attempt, int attempts) override;

private:
    logbook::Logbook& logbook_;
};

/// A logged reception as the sharing sees it; its time must be known.
QueuedReception queued_reception_from(const logbook::LoggedReception& logged);

} // namespace orvane::sharing
