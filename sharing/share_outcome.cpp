/*
 * Sorts an HTTP status by range: 204 counts as shared, 404 as rejected, and 0, 302, 429 or 503 as
 * kept.
 */
#include "sharing/share_outcome.hpp"

namespace orvane::sharing {

ShareOutcome outcome_of_status(int http_status) {
    if (http_status >= 200 && http_status < 300) {
        return ShareOutcome::Shared;
    }
    if (http_status >= 400 && http_status < 500 && http_status != 408 && http_status != 429) {
        return ShareOutcome::Rejected;
    }
    return ShareOutcome::Kept;
}

} // namespace orvane::sharing
