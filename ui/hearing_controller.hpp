#pragma once

#include "logbook/reception.hpp"
#include "logbook/recording_start.hpp"
#include "morse/heard_beacon.hpp"
#include "ui/uncertain_marks.hpp"

#include <QObject>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTextBlock;
class QTimer;
class QWidget;

namespace orvane::listening {
class ListenerControls;
class LiveInput;
class SpectrumRows;
class RecordingReader;
struct RecordingOutcome;
} // namespace orvane::listening

namespace orvane::ui {

class InputMenu;
class WaterfallWindow;
class LogbookFeed;

/// The main window's hearing half: reading a recording with its progress bar and Cancel
/// button, listening to a sound input chosen in the Input Device menu, heard lines added to
/// the beacon text and the marks on the characters the decoder was unsure of.
///
/// The window keeps its status line and message boxes; this tells it what to show there.
class HearingController : public QObject {
    Q_OBJECT

public:
    /// `client`, the window's client area, gets the progress bar and the Cancel button,
    /// `beacon_text` the heard lines.
    HearingController(QWidget* client, QPlainTextEdit* beacon_text);
    ~HearingController() override;

    /// Adds Open Recording, Listen and Input Device to `file_menu`.
    void add_menu_items(QMenu* file_menu);

    /// Every beacon heard goes into `logbook` as it is heard, with its time.
    void set_logbook(LogbookFeed* logbook) { logbook_ = logbook; }

    /// Asks when the recording at `path` began (Recording Start), offering what the file tells;
    /// nothing when the user cancels.
    std::optional<logbook::RecordingStart> ask_start(const QString& path);

    /// Starts decoding the recording at `path` on a worker thread; its beacon lines are heard
    /// as they come, timed from `start` (by default the one the file tells). False when a
    /// recording is already being read or the sound input is listened to.
    bool open_recording(const QString& path,
                        const std::optional<logbook::RecordingStart>& start = std::nullopt);

    /// True while a recording is read.
    bool reading_recording() const;

    /// True while the sound input is listened to.
    bool listening() const;

    /// Adds a heard beacon line to the beacon text on a line of its own, decoded like a paste,
    /// and marks the characters the decoder was unsure of.
    void append_heard_line(const morse::HeardBeacon& beacon);

    /// The user's choices of tone and speed, for every recording and listening from now on.
    listening::ListenerControls& controls() const { return *controls_; }

    /// The spectra of what is read or listened to, for the waterfall.
    const std::shared_ptr<listening::SpectrumRows>& spectrum_rows() const { return rows_; }

    /// Opens the Waterfall window (File › Waterfall), made on first use.
    WaterfallWindow& show_waterfall();

    /// The Cancel button, last in the window's tab order.
    QWidget* cancel_button() const;

    /// Places the progress bar and Cancel button in `status_line` while a recording is read;
    /// returns what is left of it for the status text.
    QRect place_in_status_line(const QRect& status_line);

signals:
    /// File › Open Recording… was chosen; the window asks for the file.
    void recording_wanted();
    /// A beacon line was heard, from a recording or the sound input.
    void beacon_heard(const morse::HeardBeacon& beacon);
    /// The status line should read `text`.
    void status_changed(const QString& text);
    /// What is heard, every half second while listening: the status line should read `text`
    /// unless it already does.
    void listening_status(const QString& text);
    /// Something failed that the user must be told of in a message box.
    void failed(const QString& message);
    /// The progress bar and Cancel button came or went; the status line is to be placed again.
    void status_line_changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cancel_reading();
    void recording_finished(const listening::RecordingOutcome& outcome);
    void listen(bool on);
    void stop_listening();
    /// Lets an open waterfall know whether anything is decoded.
    void tell_waterfall();
    void show_listening_status();
    void listening_lost(const QString& reason);
    void beacon_text_changed();
    void show_marks();
    bool show_mark_tooltip(const QPoint& at, const QPoint& global_at);
    void log_heard_line(const QTextBlock& block, const morse::HeardBeacon& beacon);
    QString logged_text() const;

    QWidget* client_;
    QProgressBar* progress_bar_ = nullptr; ///< in the status row while a recording is read
    QPushButton* cancel_button_ = nullptr; ///< beside the progress bar
    QPlainTextEdit* beacon_text_;
    UncertainMarks marks_;
    std::unique_ptr<listening::RecordingReader> reader_;
    std::unique_ptr<listening::LiveInput> live_;
    std::shared_ptr<listening::ListenerControls> controls_;
    std::shared_ptr<listening::SpectrumRows> rows_;
    QTimer* listen_timer_ = nullptr;
    QString recording_path_;
    int recording_beacons_ = 0;

    /// Where the beacons heard now come from, and when its audio began.
    struct HeardSource {
        logbook::SourceKind kind = logbook::SourceKind::Recording;
        QString name;
        std::optional<qint64> start_utc_ms;
    };
    HeardSource heard_source_;
    LogbookFeed* logbook_ = nullptr;
    int heard_ = 0;                                  ///< beacons heard from the source
    std::vector<morse::HeardBeacon> stream_beacons_; ///< the same, for the waterfall
    int unsure_ = 0; ///< of those, lines with a character below the trusted confidence
    int logged_ = 0; ///< of them, new in the logbook

    QAction* open_recording_action_ = nullptr;
    QAction* listen_action_ = nullptr;
    InputMenu* input_menu_ = nullptr;
    WaterfallWindow* waterfall_ = nullptr; ///< owned by the main window, once opened
};

} // namespace orvane::ui
