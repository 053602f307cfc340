#pragma once

#include "logbook/logbook.hpp"
#include "logbook/reception.hpp"

#include <QObject>
#include <QString>
#include <memory>
#include <span>

class QAction;
class QMenu;
class QPlainTextEdit;

namespace orvane::ui {

/// The main window's way into the logbook: heard beacons as they are heard, typed lines on
/// the user's command. The file is opened when first needed; one that cannot be used is told
/// once, and the window works on without it.
class LogbookFeed : public QObject {
    Q_OBJECT

public:
    explicit LogbookFeed(QObject* parent = nullptr);
    ~LogbookFeed() override;

    /// The logbook file (the default one when empty) and the station, from the settings.
    void use(const QString& path, const logbook::Station& station);

    /// The file receptions go to.
    const QString& path() const { return path_; }

    /// False once the logbook failed; nothing is logged after that.
    bool usable() const { return !failed_; }

    /// Logs one reception with the station; true when it was new.
    bool add(const logbook::Reception& reception);

    /// Adds TLM File › Add Frames to Logbook, which logs the frames of `beacon_text`, and
    /// marks each line typed into `beacon_text` with the time it was entered.
    void attach(QMenu* tlm_file_menu, QPlainTextEdit* beacon_text);

    /// Logs the frames of `beacon_text` and says how many were new.
    void add_frames_of(const QPlainTextEdit& beacon_text);

signals:
    /// The logbook cannot be used; said once.
    void failed(const QString& message);
    /// The status line should read `text`.
    void status_changed(const QString& text);

private:
    logbook::Logbook* logbook();
    void fail(const logbook::LogbookError& error);

    QString path_;
    logbook::Station station_;
    std::unique_ptr<logbook::Logbook> logbook_;
    bool failed_ = false;
};

/// The status line's tail for `added` new receptions, ", 12 new in the logbook".
QString new_in_logbook_text(int added);

} // namespace orvane::ui
