/*
 * Works through a waiting list of receptions with one POST in flight at a time. send() fills the
 * list and opens a round; send_next() takes the front reception, defers it in the queue and posts
 * it; finish_request() records the answer and calls send_next() again, until the list is empty and
 * the round ends. current_ belongs to the request in reply_ and must stay as it is until the
 * result is recorded. A store failure at either step empties the list and leaves its reason in
 * store_problem.
 */
#include "sharing/share_sender.hpp"

#include "sharing/sids_form.hpp"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

namespace orvane::sharing {

namespace {

/// Enough of an answer to show why a reception was refused.
constexpr qint64 AnswerLimit = 4096;

/// Server text as one line of plain text: control characters (line breaks, terminal escapes)
/// become spaces, since it is shown and stored as it came.
QString plain_line(QString text) {
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control) {
            c = QLatin1Char(' ');
        }
    }
    return text.simplified();
}

} // namespace

ShareSender::ShareSender(ShareQueue& queue, ShareConfig config, SenderTiming timing,
                         QObject* parent)
    : QObject(parent), queue_(queue), config_(std::move(config)), timing_(timing),
      now_([] { return QDateTime::currentDateTimeUtc(); }) {
    // A redirect could turn the POST into a GET that "succeeds" without storing anything, or
    // take the receptions to another host: none is followed, the user is told instead.
    network_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    network_.setAutoDeleteReplies(false);
}

ShareSender::~ShareSender() {
    if (reply_) {
        // abort() emits finished, which would run finish_request() in the middle of destruction
        // and post the next reception, so the connection goes first.
        reply_->disconnect(this);
        reply_->abort();
        delete reply_;
    }
}

void ShareSender::set_clock(Clock now) {
    now_ = std::move(now);
}

bool ShareSender::busy() const {
    return in_round_;
}

void ShareSender::send(const std::vector<QueuedReception>& receptions) {
    for (const QueuedReception& reception : receptions) {
        // current_ keeps its id after its request has ended, so it counts only while reply_ is
        // set.
        const bool in_flight = reply_ && current_.id == reception.id;
        const bool waiting =
            std::any_of(waiting_.begin(), waiting_.end(),
                        [&](const QueuedReception& r) { return r.id == reception.id; });
        if (!in_flight && !waiting) {
            waiting_.push_back(reception);
        }
    }
    // During a round the receptions just join the list, which the running chain works off. With no
    // round and nothing waiting, round_finished is emitted before this call returns.
    if (!in_round_) {
        in_round_ = true;
        round_ = {};
        send_next();
    }
}

void ShareSender::send_next() {
    if (waiting_.empty()) {
        end_round();
        return;
    }
    current_ = waiting_.front();
    waiting_.pop_front();
    try {
        // The lease lasts while the answer may still come, and the usual delay after that.
        const int attempts = current_.attempts + 1;
        const auto lease = timing_.request_timeout + retry_delay(attempts, timing_.retry);
        // Nothing is posted unless this is stored. With attempts at 0 and the default 30 s
        // timeout, the reception is next due 30 s plus the first retry delay from now.
        queue_.defer(current_.id, now_().addMSecs(lease.count()), attempts);
        // Changed only after the store took it; record() passes the same count on, so a request is
        // counted once.
        current_.attempts = attempts;
    } catch (const ShareQueueError& error) {
        round_.store_problem = QString::fromUtf8(error.what());
        waiting_.clear();
        end_round();
        return;
    }
    QNetworkRequest request(config_.url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("orvane-decoder/%1").arg(config_.program_version));
    // On expiry Qt aborts the reply, which then finishes with OperationCanceledError and no
    // status; result_of() words that as "no answer".
    request.setTransferTimeout(static_cast<int>(timing_.request_timeout.count()));
    reply_ = network_.post(request, form_body(sids_fields(config_, current_)));
    connect(reply_, &QNetworkReply::finished, this, &ShareSender::finish_request);
}

ShareResult ShareSender::result_of(QNetworkReply& reply) const {
    ShareResult result;
    result.id = current_.id;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        result.outcome = ShareOutcome::Kept;
        result.detail =
            reply.error() == QNetworkReply::OperationCanceledError
                ? QStringLiteral("no answer within %1 s")
                      .arg(std::chrono::duration<double>(timing_.request_timeout).count())
                : reply.errorString();
        return result;
    }
    result.http_status = status.toInt();
    result.outcome = outcome_of_status(result.http_status);
    const QString reason =
        plain_line(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    const QString answer = plain_line(QString::fromUtf8(reply.read(AnswerLimit)));
    if (result.outcome == ShareOutcome::Rejected) {
        result.detail = answer.isEmpty() ? reason : answer;
    } else if (result.http_status >= 300 && result.http_status < 400) {
        result.detail =
            QStringLiteral("the server sends it on to %1, which is not followed: if that is "
                           "right, make it SHARE_URL")
                .arg(reply.header(QNetworkRequest::LocationHeader)
                         .toUrl()
                         .toString(QUrl::FullyEncoded));
    } else if (result.outcome == ShareOutcome::Kept) {
        result.detail =
            QStringLiteral("the server answered %1 %2").arg(result.http_status).arg(reason);
    }
    return result;
}

void ShareSender::finish_request() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    const ShareResult result = result_of(*reply);
    // The reply is still emitting its signal here, so it must not be deleted directly.
    reply->deleteLater();
    try {
        // If this throws, the deferral stored before the request still stands and decides when the
        // reception is due again.
        record(result);
    } catch (const ShareQueueError& error) {
        round_.store_problem = QString::fromUtf8(error.what());
        waiting_.clear();
    }
    emit reception_finished(result);
    send_next();
}

void ShareSender::record(const ShareResult& result) {
    switch (result.outcome) {
    case ShareOutcome::Shared:
        queue_.mark_shared(result.id, now_(), result.http_status);
        ++round_.shared;
        break;
    case ShareOutcome::Rejected:
        queue_.mark_rejected(result.id, result.http_status, result.detail);
        ++round_.rejected;
        break;
    case ShareOutcome::Kept:
        // Replaces the longer lease: after a 503 that came at once, the wait is the retry delay
        // alone, without the timeout added.
        queue_.defer(result.id,
                     now_().addMSecs(retry_delay(current_.attempts, timing_.retry).count()),
                     current_.attempts);
        ++round_.kept;
        break;
    }
}

void ShareSender::end_round() {
    // Reset before the signal, so a slot can call send() and open a new round whose counts start
    // at zero.
    in_round_ = false;
    const ShareRound finished = round_;
    round_ = {};
    emit round_finished(finished);
}

} // namespace orvane::sharing
