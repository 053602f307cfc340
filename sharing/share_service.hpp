#pragma once

#include "sharing/share_sender.hpp"

#include <QObject>
#include <QTimer>
#include <chrono>

namespace orvane::sharing {

/// How often the background sharing looks for receptions to send, and how many per round.
struct ServiceTiming {
    SenderTiming sender;
    std::chrono::milliseconds poll{std::chrono::seconds(10)};
    int round_size = 50;
};

/// Shares in the background while the program runs: every `poll` it queues the receptions
/// that are new in the store and sends those that are due, one request at a time, at most
/// `round_size` per round (a full round is followed by the next at once).
class ShareService : public QObject {
    Q_OBJECT
public:
    ShareService(ShareQueue& queue, ShareConfig config, ServiceTiming timing = {},
                 QObject* parent = nullptr);

    /// Starts looking, at once and then every `poll`.
    void start();

    /// Queues what is new and sends what is due, unless a round is under way.
    void check_now();

    /// Where "now" comes from (UTC), for the sender and the due times.
    void set_clock(ShareSender::Clock now);

signals:
    void reception_finished(const orvane::sharing::ShareResult& result);
    void round_finished(const orvane::sharing::ShareRound& round);
    /// The store failed; said once until it works again.
    void problem(const QString& message);

private:
    void report_problem(const QString& message);

    ShareQueue& queue_;
    ShareConfig config_;
    ServiceTiming timing_;
    ShareSender::Clock now_;
    ShareSender sender_;
    QTimer timer_;
    QString last_problem_;
};

} // namespace orvane::sharing
