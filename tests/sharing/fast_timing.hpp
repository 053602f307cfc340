#pragma once

#include "sharing/share_service.hpp"

#include <QByteArray>
#include <QString>

namespace orvane::sharing {

/// Timing that keeps tests short: an unanswered request gives up after 300 ms, retries wait
/// 20 ms doubling to 80 ms, the service looks every `poll_ms`.
inline ServiceTiming fast_timing(int poll_ms = 10) {
    using namespace std::chrono_literals;
    ServiceTiming timing;
    timing.sender.request_timeout = 300ms;
    timing.sender.retry = {20ms, 80ms};
    timing.poll = std::chrono::milliseconds(poll_ms);
    return timing;
}

/// The `frame` field a beacon line is sent as.
inline QString frame_hex(const QString& line) {
    return QString::fromLatin1(line.toUtf8().toHex().toUpper());
}

} // namespace orvane::sharing
