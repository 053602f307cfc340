#pragma once

#include "sharing/share_queue.hpp"

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>

namespace orvane::sharing {

/// A share queue in memory, for tests that need no logbook; `fail_next` makes the next step
/// throw as a broken store would.
class MemoryShareQueue : public ShareQueue {
public:
    enum class State { NotShared, Queued, Shared, Rejected };
    struct Entry {
        QueuedReception reception;
        bool typed = false;
        State state = State::NotShared;
        QDateTime next_attempt;
        QDateTime shared_at;
        int http_status = 0;
        QString answer;
    };

    /// Adds a reception (not yet queued); returns its id.
    qint64 add(const QString& line, const QDateTime& heard_utc, bool typed = false);
    const Entry& entry(qint64 id) const { return entries_.at(id); }
    void fail_next(const QString& message) { failure_ = message; }

    int queue_new(bool include_typed) override;
    std::vector<QueuedReception> due(const QDateTime& now, int limit) override;
    void mark_shared(qint64 id, const QDateTime& when, int http_status) override;
    void mark_rejected(qint64 id, int http_status, const QString& answer) override;
    void defer(qint64 id, const QDateTime& next_attempt, int attempts) override;

private:
    void maybe_fail();

    std::map<qint64, Entry> entries_;
    qint64 next_id_ = 1;
    std::optional<QString> failure_;
};

} // namespace orvane::sharing
