/*
 * Turns timer ticks into rounds of sharing: a look queues what is new, asks the queue for what is
 * due and hands that to the sender. The sender's signals are passed on, and a full round asks for
 * another look through the event loop. Store failures from both paths meet in report_problem().
 */
#include "sharing/share_service.hpp"

namespace orvane::sharing {

// config is copied into config_ before sender_ moves it away; the order of the members in the
// class ensures this.
ShareService::ShareService(ShareQueue& queue, ShareConfig config, ServiceTiming timing,
                           QObject* parent)
    : QObject(parent), queue_(queue), config_(config), timing_(timing),
      now_([] { return QDateTime::currentDateTimeUtc(); }),
      sender_(queue, std::move(config), timing.sender) {
    timer_.setInterval(timing_.poll);
    connect(&timer_, &QTimer::timeout, this, &ShareService::check_now);
    connect(&sender_, &ShareSender::reception_finished, this, &ShareService::reception_finished);
    connect(&sender_, &ShareSender::round_finished, this, [this](const ShareRound& round) {
        if (!round.store_problem.isEmpty()) {
            report_problem(round.store_problem);
        } else if (round.shared + round.rejected + round.kept >= timing_.round_size) {
            // A full round: more may be due, and need not wait for the next look.
            QTimer::singleShot(0, this, &ShareService::check_now);
        }
        emit round_finished(round);
    });
}

void ShareService::set_clock(ShareSender::Clock now) {
    now_ = now;
    // Both need the same clock, since the sender stores the next-attempt times that due() compares
    // with now_().
    sender_.set_clock(std::move(now));
}

void ShareService::start() {
    timer_.start();
    check_now();
}

void ShareService::check_now() {
    if (sender_.busy()) {
        return;
    }
    std::vector<QueuedReception> due;
    try {
        queue_.queue_new(config_.share_typed);
        due = queue_.due(now_(), timing_.round_size);
    } catch (const ShareQueueError& error) {
        report_problem(QString::fromUtf8(error.what()));
        return;
    }
    last_problem_.clear();
    if (!due.empty()) {
        sender_.send(due);
    }
}

void ShareService::report_problem(const QString& message) {
    if (message != last_problem_) {
        last_problem_ = message;
        emit problem(message);
    }
}

} // namespace orvane::sharing
