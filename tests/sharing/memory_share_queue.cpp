#include "tests/sharing/memory_share_queue.hpp"

namespace orvane::sharing {

qint64 MemoryShareQueue::add(const QString& line, const QDateTime& heard_utc, bool typed) {
    const qint64 id = next_id_++;
    Entry entry;
    entry.reception = {id, line, heard_utc, 0};
    entry.typed = typed;
    entries_.emplace(id, entry);
    return id;
}

void MemoryShareQueue::maybe_fail() {
    if (failure_) {
        const QString message = *failure_;
        failure_.reset();
        throw ShareQueueError(message.toStdString());
    }
}

int MemoryShareQueue::queue_new(bool include_typed) {
    maybe_fail();
    int queued = 0;
    for (auto& [id, entry] : entries_) {
        if (entry.state == State::NotShared && entry.reception.heard_utc.isValid() &&
            (include_typed || !entry.typed)) {
            entry.state = State::Queued;
            ++queued;
        }
    }
    return queued;
}

std::vector<QueuedReception> MemoryShareQueue::due(const QDateTime& now, int limit) {
    maybe_fail();
    std::vector<QueuedReception> due;
    for (const auto& [id, entry] : entries_) {
        if (static_cast<int>(due.size()) < limit && entry.state == State::Queued &&
            (!entry.next_attempt.isValid() || entry.next_attempt <= now)) {
            due.push_back(entry.reception);
        }
    }
    return due;
}

void MemoryShareQueue::mark_shared(qint64 id, const QDateTime& when, int http_status) {
    maybe_fail();
    Entry& entry = entries_.at(id);
    entry.state = State::Shared;
    entry.shared_at = when;
    entry.http_status = http_status;
}

void MemoryShareQueue::mark_rejected(qint64 id, int http_status, const QString& answer) {
    maybe_fail();
    Entry& entry = entries_.at(id);
    entry.state = State::Rejected;
    entry.http_status = http_status;
    entry.answer = answer;
}

void MemoryShareQueue::defer(qint64 id, const QDateTime& next_attempt, int attempts) {
    maybe_fail();
    Entry& entry = entries_.at(id);
    entry.next_attempt = next_attempt;
    entry.reception.attempts = attempts;
}

} // namespace orvane::sharing
