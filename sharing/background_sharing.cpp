/*
 * Checks the sharing settings, opens a logbook connection of its own and starts a service that
 * works from it. Each step that fails returns early, with `problems` filled and `sharing` null;
 * when sharing is switched off, both stay empty.
 */
#include "sharing/background_sharing.hpp"

#include "logbook/default_location.hpp"

namespace orvane::sharing {

// `queue_` refers to `*logbook_` and `service_` is given `queue_`, so the members must stay
// declared in this order.
BackgroundSharing::BackgroundSharing(std::unique_ptr<logbook::Logbook> logbook, ShareConfig config,
                                     ServiceTiming timing)
    : logbook_(std::move(logbook)), queue_(*logbook_), service_(queue_, std::move(config), timing) {
}

BackgroundSharingStart start_background_sharing(const output::Settings& settings,
                                                const QString& program_version,
                                                ServiceTiming timing) {
    BackgroundSharingStart start;
    if (!settings.share_enabled) {
        return start;
    }
    ShareConfigCheck check = check_share_settings(settings, program_version);
    if (!check.config) {
        start.problems = check.problems;
        return start;
    }
    std::unique_ptr<logbook::Logbook> logbook;
    try {
        logbook = logbook::Logbook::open(logbook::logbook_path(settings.logbook_path));
    } catch (const logbook::LogbookError& error) {
        start.problems << error.message();
        return start;
    }
    start.sharing =
        std::make_unique<BackgroundSharing>(std::move(logbook), std::move(*check.config), timing);
    start.sharing->service().start();
    return start;
}

} // namespace orvane::sharing
