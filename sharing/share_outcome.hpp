#pragma once

#include <QString>

namespace orvane::sharing {

/// What became of one request for a reception.
enum class ShareOutcome {
    Shared,   ///< the server accepted it (2xx): never sent again
    Rejected, ///< the server refused it for good (4xx): kept with the server's answer
    Kept,     ///< no answer, a server fault or a redirect: stays queued and is sent again later
};

/// The outcome of a request whose answer had HTTP status `http_status` (0 when no answer came:
/// no network, refused, timed out). 408 (request timeout) and 429 (too many requests) are
/// passing conditions and so keep the reception queued like a 5xx.
ShareOutcome outcome_of_status(int http_status);

/// One reception's request and what became of it.
struct ShareResult {
    qint64 id = 0;
    ShareOutcome outcome = ShareOutcome::Kept;
    int http_status = 0; ///< 0 when no answer came
    QString detail;      ///< the server's answer (rejected) or what went wrong (kept)
};

} // namespace orvane::sharing
