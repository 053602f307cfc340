/*
 * Sends logbook receptions to the telemetry database from the command line, or prints the requests
 * for them. The settings are read and checked first, and only a valid configuration leads on to
 * the logbook. A dry run then branches off before a share queue is made, while a real run queues
 * the new receptions, collects what is queued and hands it to a sender that reports through
 * signals. An event loop turns those signals into one blocking call, so that the exit status can
 * tell whether receptions stay queued.
 */
#include "app/share_command.hpp"

#include "logbook/default_location.hpp"
#include "logbook/logbook.hpp"
#include "output/output_paths.hpp"
#include "output/settings_reader.hpp"
#include "sharing/logbook_share_queue.hpp"
#include "sharing/share_config.hpp"
#include "sharing/share_sender.hpp"
#include "sharing/sids_form.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

namespace orvane::cli {

namespace {

constexpr std::string_view Program = "orvane-decode";

/// Every reception, however long the queue has grown.
constexpr int WholeQueue = std::numeric_limits<int>::max();

/// The user asked to send the queue now, so no reception waits for its next attempt.
const QDateTime EveryAttemptDue(QDate(9999, 12, 31), QTime(23, 59), Qt::UTC);

/// The Qt application object the network and the settings lookup need, made when the caller
/// has none.
class QtApplication {
public:
    QtApplication() {
        // Qt allows one application object per process, so an existing one is used and `app_`
        // stays empty. The name below is set in both cases.
        if (QCoreApplication::instance() == nullptr) {
            app_.emplace(argc_, argv_);
        }
        // The settings folder is named after the desktop program, whose settings these are.
        QCoreApplication::setApplicationName(QStringLiteral("orvane-decoder"));
    }

private:
    // QCoreApplication keeps references to argc and argv for as long as it lives, so they have
    // static storage; the array ends in a null pointer as the one given to main does.
    static inline int argc_ = 1;
    static inline char name_[] = "orvane-decode";
    static inline char* argv_[] = {name_, nullptr};
    std::optional<QCoreApplication> app_;
};

std::string time_text(const QDateTime& utc) {
    return utc.toString(Qt::ISODateWithMs).toStdString();
}

std::string outcome_text(const sharing::ShareResult& result) {
    switch (result.outcome) {
    case sharing::ShareOutcome::Shared:
        return "shared (" + std::to_string(result.http_status) + ")";
    case sharing::ShareOutcome::Rejected:
        return "rejected (" + std::to_string(result.http_status) +
               "): " + result.detail.toStdString();
    case sharing::ShareOutcome::Kept:
        break;
    }
    // Kept leaves the switch to end here, which also gives the function a return value on every
    // path.
    return "kept for a later try: " + result.detail.toStdString();
}

void print_requests(const sharing::ShareConfig& config,
                    const std::vector<logbook::LoggedReception>& receptions, std::ostream& out) {
    for (const logbook::LoggedReception& logged : receptions) {
        // The form is built straight from the logged reception, so a preview needs no share queue.
        const sharing::QueuedReception reception = sharing::queued_reception_from(logged);
        out << reception.line.toStdString() << " heard " << time_text(reception.heard_utc) << '\n'
            << "POST " << config.url.toString(QUrl::FullyEncoded).toStdString() << '\n'
            << "Content-Type: application/x-www-form-urlencoded\n"
            << sharing::form_body(sharing::sids_fields(config, reception)).toStdString() << "\n\n";
    }
    out << receptions.size() << (receptions.size() == 1 ? " reception" : " receptions")
        << " would be sent; nothing was sent\n";
}

/// Sends `due` one after another and says what became of each; false when some stay queued.
bool send_all(sharing::ShareQueue& queue, const sharing::ShareConfig& config,
              const std::vector<sharing::QueuedReception>& due, std::ostream& out,
              std::ostream& err) {
    // A result is matched to its reception by id alone; this map gives back the line and the time
    // to print.
    std::map<qint64, sharing::QueuedReception> by_id;
    for (const sharing::QueuedReception& reception : due) {
        by_id.emplace(reception.id, reception);
    }
    sharing::ShareSender sender(queue, config);
    sharing::ShareRound round;
    QEventLoop loop;
    // Both handlers are connected before send(), so a round that ends within that call is still
    // seen. They capture locals by reference, which works because the loop runs before this
    // function returns.
    QObject::connect(&sender, &sharing::ShareSender::reception_finished,
                     [&](const sharing::ShareResult& result) {
                         const sharing::QueuedReception& reception = by_id.at(result.id);
                         out << reception.line.toStdString() << " heard "
                             << time_text(reception.heard_utc) << ": " << outcome_text(result)
                             << '\n'
                             << std::flush;
                     });
    QObject::connect(&sender, &sharing::ShareSender::round_finished,
                     [&](const sharing::ShareRound& finished) {
                         round = finished;
                         loop.quit();
                     });
    sender.send(due);
    // A quit() before exec() has no effect, so entering the loop after a round that already ended
    // would wait forever.
    if (sender.busy()) {
        loop.exec();
    }
    out << round.shared << " shared, " << round.rejected << " rejected, " << round.kept
        << " kept for a later try\n";
    // A problem with the store makes the command fail even when no reception was kept.
    if (!round.store_problem.isEmpty()) {
        err << Program << ": " << round.store_problem.toStdString() << '\n';
        return false;
    }
    return round.kept == 0;
}

} // namespace

ExitStatus share_command(bool dry_run, std::ostream& out, std::ostream& err) {
    // Has to come first: the program folder and the settings lookup below depend on the
    // application object and its name.
    const QtApplication qt;
    const QString program_folder = QCoreApplication::applicationDirPath();
    const output::Settings settings =
        output::read_settings_file(output::resolve_settings_file(program_folder), program_folder);
    const sharing::ShareConfigCheck check =
        sharing::check_share_settings(settings, QStringLiteral(ORVANE_VERSION_TEXT));
    if (!check.config) {
        for (const QString& problem : check.problems) {
            err << Program << ": " << problem.toStdString() << '\n';
        }
        err << Program << ": nothing was shared; set these in "
            << output::resolve_settings_file(program_folder).toStdString() << '\n';
        return ExitStatus::SharingError;
    }
    const sharing::ShareConfig& config = *check.config;
    const QString logbook_file = logbook::logbook_path(settings.logbook_path);
    if (dry_run && !QFileInfo::exists(logbook_file)) {
        // Opening would make an empty logbook; a dry run leaves the disk as it is.
        print_requests(config, {}, out);
        return ExitStatus::Ok;
    }
    try {
        const std::unique_ptr<logbook::Logbook> book = logbook::Logbook::open(logbook_file);
        // Reads the logbook directly and returns before anything is queued.
        if (dry_run) {
            print_requests(
                config,
                book->receptions_to_share(logbook::SharingScope{config.share_typed}, WholeQueue),
                out);
            return ExitStatus::Ok;
        }
        sharing::LogbookShareQueue queue(*book);
        // Queued before due() is asked, so that new receptions go out in this same run together
        // with those left from earlier ones.
        queue.queue_new(config.share_typed);
        const std::vector<sharing::QueuedReception> due = queue.due(EveryAttemptDue, WholeQueue);
        if (due.empty()) {
            out << "nothing to share\n";
            return ExitStatus::Ok;
        }
        return send_all(queue, config, due, out, err) ? ExitStatus::Ok : ExitStatus::SharingError;
    } catch (const logbook::LogbookError& error) {
        err << Program << ": " << error.message().toStdString() << '\n';
    } catch (const sharing::ShareQueueError& error) {
        err << Program << ": " << error.what() << '\n';
    }
    // Reached only after one of the handlers above has printed its error.
    return ExitStatus::SharingError;
}

} // namespace orvane::cli
