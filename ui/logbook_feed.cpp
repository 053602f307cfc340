/*
 * Puts receptions into a logbook that is opened on first need, and lets a menu action add the
 * frames of a text box. An open logbook and a failure flag steer it: after an error the logbook is
 * dropped and not tried again until another path is set or the user adds frames by the menu.
 */
#include "ui/logbook_feed.hpp"

#include "logbook/default_location.hpp"
#include "ui/line_origin.hpp"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace orvane::ui {

LogbookFeed::LogbookFeed(QObject* parent)
    : QObject(parent), path_(logbook::default_logbook_path()) {}

LogbookFeed::~LogbookFeed() = default;

void LogbookFeed::use(const QString& path, const logbook::Station& station) {
    path_ = logbook::logbook_path(path);
    station_ = station;
    // Dropping the open logbook makes the next `logbook()` open the new path, and clearing the
    // flag gives that path a try of its own.
    logbook_.reset();
    failed_ = false;
}

logbook::Logbook* LogbookFeed::logbook() {
    // The flag keeps a logbook that failed from being opened, and reported, again for each
    // reception that follows.
    if (!logbook_ && !failed_) {
        try {
            logbook_ = logbook::Logbook::open(path_);
        } catch (const logbook::LogbookError& error) {
            fail(error);
        }
    }
    // Null after a failure. The pointer stays owned here and is no longer valid once `use` or
    // `fail` has reset the logbook.
    return logbook_.get();
}

bool LogbookFeed::add(const logbook::Reception& reception) {
    logbook::Logbook* book = logbook();
    if (book == nullptr) {
        return false;
    }
    logbook::Reception with_station = reception;
    // Replaces any station the reception came with, on a copy, as the caller's is const.
    with_station.station = station_;
    try {
        // False means not newly added as well as failed; a failure is told apart by the `failed`
        // signal.
        return book->add(with_station) == logbook::AddOutcome::Added;
    } catch (const logbook::LogbookError& error) {
        fail(error);
        return false;
    }
}

void LogbookFeed::attach(QMenu* tlm_file_menu, QPlainTextEdit* beacon_text) {
    QAction* add_frames = tlm_file_menu->addAction(QStringLiteral("&Add Frames to Logbook"));
    add_frames->setObjectName(QStringLiteral("AddFramesToLogbook"));
    connect(add_frames, &QAction::triggered, this,
            [this, beacon_text] { add_frames_of(*beacon_text); });
    QTextDocument* document = beacon_text->document();
    // Bound to the document the box has now; a document set on the box later would not have its
    // typed lines marked.
    connect(document, &QTextDocument::contentsChange, this,
            [document](int position, int /*removed*/, int added) {
                mark_typed_lines(*document, position, added, QDateTime::currentMSecsSinceEpoch());
            });
}

void LogbookFeed::add_frames_of(const QPlainTextEdit& beacon_text) {
    const std::vector<logbook::Reception> frames = receptions_in(*beacon_text.document());
    if (frames.empty()) {
        emit status_changed(QStringLiteral("No frames to add to the logbook"));
        return;
    }
    // Reopened on the user's command, so a logbook mended meanwhile is used again.
    failed_ = false;
    int added = 0;
    for (const logbook::Reception& frame : frames) {
        // Ends the run without the closing status line once the logbook cannot be used.
        if (!usable()) {
            return;
        }
        added += add(frame) ? 1 : 0;
    }
    // Three frames of which one was new read "3 frames, 1 new in the logbook".
    emit status_changed((frames.size() == 1 ? QStringLiteral("1 frame")
                                            : QStringLiteral("%1 frames").arg(frames.size())) +
                        new_in_logbook_text(added));
}

void LogbookFeed::fail(const logbook::LogbookError& error) {
    // State is settled before the signal goes out, so a slot that asks for the logbook gets null
    // and does not open it again.
    failed_ = true;
    logbook_.reset();
    emit failed(QStringLiteral("The logbook %1 cannot be used:\n%2\n"
                               "Beacons are still decoded, but not kept in the logbook.")
                    .arg(QDir::toNativeSeparators(error.path()), error.reason()));
}

QString new_in_logbook_text(int added) {
    return QStringLiteral(", %1 new in the logbook").arg(added);
}

} // namespace orvane::ui
