#pragma once

#include "sharing/retry_delay.hpp"
#include "sharing/share_config.hpp"
#include "sharing/share_outcome.hpp"
#include "sharing/share_queue.hpp"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <deque>
#include <functional>
#include <vector>

class QNetworkReply;

namespace orvane::sharing {

/// How long the sender waits for an answer, and for the next attempt after none.
struct SenderTiming {
    std::chrono::milliseconds request_timeout{std::chrono::seconds(30)};
    RetryTiming retry;
};

/// What one round of sending did.
struct ShareRound {
    int shared = 0;
    int rejected = 0;
    int kept = 0;
    QString store_problem; ///< why the round stopped early, when the store failed
};

/// Posts queued receptions to the telemetry database, one request at a time, and records each
/// outcome in the queue. Before a request goes out the reception's next attempt is moved past
/// the time its answer may take (a lease), so that no other sender on the same store sends it
/// meanwhile and a program that dies waiting neither loses it nor sends it again at once. It is
/// marked shared only once a 2xx answer has come; without one it is next sent after
/// `retry_delay`.
class ShareSender : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    ShareSender(ShareQueue& queue, ShareConfig config, SenderTiming timing = {},
                QObject* parent = nullptr);
    ~ShareSender() override;

    /// Where "now" comes from (UTC); the system clock unless a test sets another.
    void set_clock(Clock now);

    /// Sends each of `receptions` once, after those already waiting; a reception already
    /// waiting or in flight is not added twice. `round_finished` follows the last one.
    void send(const std::vector<QueuedReception>& receptions);

    /// Whether a round is under way.
    bool busy() const;

signals:
    void reception_finished(const orvane::sharing::ShareResult& result);
    void round_finished(const orvane::sharing::ShareRound& round);

private:
    void send_next();
    void finish_request();
    ShareResult result_of(QNetworkReply& reply) const;
    void record(const ShareResult& result);
    void end_round();

    ShareQueue& queue_;
    ShareConfig config_;
    SenderTiming timing_;
    Clock now_;
    QNetworkAccessManager network_;
    std::deque<QueuedReception> waiting_;
    QueuedReception current_;
    QPointer<QNetworkReply> reply_;
    bool in_round_ = false;
    ShareRound round_;
};

} // namespace orvane::sharing
