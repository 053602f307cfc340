#pragma once

#include "logbook/logbook.hpp"
#include "output/settings_reader.hpp"
#include "sharing/logbook_share_queue.hpp"
#include "sharing/share_service.hpp"

#include <QObject>
#include <QStringList>
#include <memory>

namespace orvane::sharing {

/// Sharing from the logbook while the desktop program runs: its own logbook connection, queue
/// and service.
class BackgroundSharing : public QObject {
    Q_OBJECT
public:
    BackgroundSharing(std::unique_ptr<logbook::Logbook> logbook, ShareConfig config,
                      ServiceTiming timing);

    ShareService& service() { return service_; }

private:
    std::unique_ptr<logbook::Logbook> logbook_;
    LogbookShareQueue queue_;
    ShareService service_;
};

/// What starting the background sharing gave: the running sharing, or why there is none.
struct BackgroundSharingStart {
    std::unique_ptr<BackgroundSharing> sharing; ///< null when off or not possible
    QStringList problems;                       ///< empty when sharing is simply off
};

/// Starts sharing the logbook in the background when `settings` turn it on (SHARE = yes) and
/// all its values are good; otherwise nothing starts and nothing reaches the network.
BackgroundSharingStart start_background_sharing(const output::Settings& settings,
                                                const QString& program_version,
                                                ServiceTiming timing = {});

} // namespace orvane::sharing
