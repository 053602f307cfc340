/*
 * Carries beacons from a recording or the live sound input to the beacon text, logbook, status
 * line and waterfall. The reader and the live input both report through the signal beacon_heard,
 * which also fills the beacons kept for the waterfall. It is not connected to append_heard_line
 * here: the owner calls that for a beacon, and the call inserts, logs, counts and marks the line.
 * One source runs at a time, described by heard_source_, and the counters start again at zero with
 * each new source. Both sources share the same controls and spectrum rows.
 */
#include "ui/hearing_controller.hpp"

#include "listening/listener_controls.hpp"
#include "listening/live_input.hpp"
#include "listening/recording_reader.hpp"
#include "listening/spectrum_rows.hpp"
#include "logbook/recording_file_start.hpp"
#include "morse/char_confidence.hpp"
#include "ui/form1_layout.hpp"
#include "ui/heard_text.hpp"
#include "ui/input_menu.hpp"
#include "ui/line_origin.hpp"
#include "ui/logbook_feed.hpp"
#include "ui/recording_start_dialog.hpp"
#include "ui/waterfall_window.hpp"

#include <QDateTime>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace orvane::ui {

namespace {

/// How often the status line tells what is heard while listening.
constexpr int ListenStatusMs = 500;
/// Spectra kept for the waterfall while it has not taken them: a little over a minute.
constexpr std::size_t SpectraKept = 2048;
/// Beacons of the stream kept to label a waterfall opened later; a minute holds far fewer.
constexpr std::size_t BeaconsKeptForLabels = 64;

/// True when the user's cursor ends the last line and that line is not yet a whole beacon.
bool typing_at_end(const QPlainTextEdit& box) {
    const QTextCursor cursor = box.textCursor();
    // The cursor has to be at the end of the whole text, not just of its line; a selection does
    // not count as typing.
    if (!cursor.atEnd() || cursor.hasSelection()) {
        return false;
    }
    const QString line = cursor.block().text();
    const auto typed =
        std::count_if(line.begin(), line.end(), [](QChar c) { return !c.isSpace(); });
    // Spaces are left out of the count, so "AB CD" counts as four characters. An empty last line
    // counts as zero and passes too.
    return typed < morse::BeaconLength;
}

} // namespace

HearingController::HearingController(QWidget* client, QPlainTextEdit* beacon_text)
    : client_(client), beacon_text_(beacon_text), marks_(beacon_text->document()),
      reader_(std::make_unique<listening::RecordingReader>()),
      controls_(std::make_shared<listening::ListenerControls>()),
      rows_(std::make_shared<listening::SpectrumRows>(SpectraKept)) {
    // Attached in the body, not in the initialiser list: members are built in the order they are
    // declared, and reader_ is declared before controls_ and rows_.
    reader_->attach({controls_, rows_});
    // Tooltip events go to the viewport of a text edit, not to the edit itself, so the filter has
    // to sit there.
    beacon_text_->viewport()->installEventFilter(this);
    connect(beacon_text_, &QPlainTextEdit::textChanged, this,
            &HearingController::beacon_text_changed);

    // Shown in the status line's place while a recording is read.
    progress_bar_ = new QProgressBar(client_);
    progress_bar_->setObjectName(QStringLiteral("RecordingProgress"));
    // Progress comes in thousandths while the format shows whole percent: a value of 437 reads
    // "43%".
    progress_bar_->setRange(0, 1000);
    progress_bar_->setFormat(QStringLiteral("%p%"));
    progress_bar_->setAccessibleName(QStringLiteral("Recording read"));
    progress_bar_->hide();
    cancel_button_ = new QPushButton(QStringLiteral("Cancel"), client_);
    cancel_button_->setObjectName(QStringLiteral("Cancel"));
    // A hidden button's shortcut does not fire, so Escape cancels only while the button is shown.
    cancel_button_->setShortcut(QKeySequence(Qt::Key_Escape));
    cancel_button_->setAccessibleDescription(QStringLiteral("Stop reading the recording"));
    cancel_button_->hide();

    connect(reader_.get(), &listening::RecordingReader::progress, progress_bar_,
            &QProgressBar::setValue);
    connect(reader_.get(), &listening::RecordingReader::beacon_heard, this,
            &HearingController::beacon_heard);
    // Kept for the waterfall's labels, also when it is opened after they were heard.
    connect(this, &HearingController::beacon_heard, this, [this](const morse::HeardBeacon& beacon) {
        // More than the waterfall's minute can hold are of no use to it.
        if (stream_beacons_.size() >= BeaconsKeptForLabels) {
            // The oldest beacon is at the front: the 65th one heard pushes out the first.
            stream_beacons_.erase(stream_beacons_.begin());
        }
        stream_beacons_.push_back(beacon);
    });
    connect(reader_.get(), &listening::RecordingReader::finished, this,
            &HearingController::recording_finished);
    listen_timer_ = new QTimer(this);
    listen_timer_->setInterval(ListenStatusMs);
    connect(listen_timer_, &QTimer::timeout, this, &HearingController::show_listening_status);
    connect(cancel_button_, &QPushButton::clicked, this, &HearingController::cancel_reading);
}

// The workers post to the controller; they stop before it goes.
HearingController::~HearingController() = default;

// Must be called before a recording is opened or listening starts, since those paths use the
// actions and the input menu without a null check.
void HearingController::add_menu_items(QMenu* file_menu) {
    open_recording_action_ = file_menu->addAction(QStringLiteral("Open &Recording\u2026"));
    open_recording_action_->setObjectName(QStringLiteral("OpenRecording"));
    open_recording_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    file_menu->addSeparator();
    listen_action_ = file_menu->addAction(QStringLiteral("&Listen"));
    listen_action_->setObjectName(QStringLiteral("Listen"));
    listen_action_->setCheckable(true);
    listen_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    input_menu_ = new InputMenu(file_menu, this);
    QAction* waterfall = file_menu->addAction(QStringLiteral("&Waterfall"));
    waterfall->setObjectName(QStringLiteral("ShowWaterfall"));
    connect(waterfall, &QAction::triggered, this, [this] { show_waterfall(); });

    connect(open_recording_action_, &QAction::triggered, this,
            &HearingController::recording_wanted);
    connect(listen_action_, &QAction::triggered, this, &HearingController::listen);
}

WaterfallWindow& HearingController::show_waterfall() {
    if (waterfall_ == nullptr) {
        // A window of its own beside the main window, which keeps its fixed layout.
        waterfall_ = new WaterfallWindow(rows_, *controls_, client_->window());
        // The signal brings beacons heard from now on. Those heard earlier in this stream are
        // added by the loop below, oldest first.
        connect(this, &HearingController::beacon_heard, waterfall_, &WaterfallWindow::add_beacon);
        for (const morse::HeardBeacon& beacon : stream_beacons_) {
            waterfall_->add_beacon(beacon);
        }
    }
    // While there was no window tell_waterfall did nothing, so a new one learns here whether
    // decoding is going on.
    tell_waterfall();
    waterfall_->show();
    waterfall_->raise();
    waterfall_->activateWindow();
    return *waterfall_;
}

QWidget* HearingController::cancel_button() const {
    return cancel_button_;
}

std::optional<logbook::RecordingStart> HearingController::ask_start(const QString& path) {
    const logbook::RecordingStart found = logbook::start_of_recording_file(path);
    // A guessed start is worked out and offered only when the file gives no time of its own.
    return ask_recording_start(client_->window(), path, found,
                               found.utc_ms ? std::nullopt
                                            : logbook::guessed_start_of_recording_file(path));
}

bool HearingController::open_recording(const QString& path,
                                       const std::optional<logbook::RecordingStart>& start) {
    // The order matters: start would set the reader going, so it is not tried while listening. If
    // it refuses, nothing has been changed yet and the counts of the current recording stay
    // intact.
    if (listening() || !reader_->start(path)) {
        return false;
    }
    recording_path_ = path;
    recording_beacons_ = 0;
    // The file is asked for its start only when none was passed. A start passed without a time is
    // kept as unknown, and its beacons are then logged without one.
    heard_source_ = {logbook::SourceKind::Recording, QFileInfo(path).absoluteFilePath(),
                     start ? start->utc_ms : logbook::start_of_recording_file(path).utc_ms};
    heard_ = 0;
    stream_beacons_.clear();
    unsure_ = 0;
    logged_ = 0;
    open_recording_action_->setEnabled(false);
    listen_action_->setEnabled(false);
    progress_bar_->setValue(0);
    progress_bar_->show();
    cancel_button_->show();
    emit status_line_changed();
    tell_waterfall();
    emit status_changed(reading_status_text(path, 0));
    return true;
}

bool HearingController::reading_recording() const {
    return reader_->busy();
}

bool HearingController::listening() const {
    // The live input is made on first use, so a null pointer simply means that listening was never
    // started.
    return live_ != nullptr && live_->listening();
}

void HearingController::cancel_reading() {
    reader_->cancel();
}

void HearingController::recording_finished(const listening::RecordingOutcome& outcome) {
    progress_bar_->hide();
    cancel_button_->hide();
    open_recording_action_->setEnabled(true);
    listen_action_->setEnabled(true);
    emit status_line_changed();
    tell_waterfall();
    // Cancelled and cut-short recordings count as read, since lines heard before the end are kept
    // and may be in the logbook. After other errors the logbook count is left out.
    const bool read = !outcome.error ||
                      outcome.error->problem == morse::AudioFileProblem::Cancelled ||
                      outcome.error->problem == morse::AudioFileProblem::Truncated;
    emit status_changed(
        recording_status_text(outcome.path, outcome.beacons, outcome.error, unsure_) +
        (read ? logged_text() : QString()));
    if (const auto message = recording_error_text(outcome.path, outcome.error)) {
        emit failed(*message);
    }
}

QRect HearingController::place_in_status_line(const QRect& status_line) {
    // isHidden tells whether the bar itself was hidden. isVisible would also be false while the
    // window is not yet shown, and the bar would then miss its place.
    if (progress_bar_->isHidden()) {
        return status_line;
    }
    const form1_layout::ProgressPlaces places = form1_layout::progress_rects(status_line);
    progress_bar_->setGeometry(places.bar);
    cancel_button_->setGeometry(places.cancel);
    return places.status;
}

void HearingController::append_heard_line(const morse::HeardBeacon& beacon) {
    QScrollBar* text_scroll = beacon_text_->verticalScrollBar();
    // Measured before the insertion, which raises the maximum. Someone who has scrolled up to read
    // stays where they are.
    const bool at_bottom = text_scroll->value() == text_scroll->maximum();

    // A heard line goes on a line of its own at the end. When the user is still typing a
    // beacon on the last line, it goes above that line, so the typing is neither split nor
    // moved.
    QTextDocument* document = beacon_text_->document();
    const QTextBlock last = document->lastBlock();
    // A separate cursor does the inserting, so a selection the user has made is not replaced by
    // the new text.
    QTextCursor cursor(document);
    QString text = QString::fromStdString(beacon.line) + QLatin1Char('\n');
    int line_start = 0;
    // A block's length includes its separator, so 1 means an empty line. If the empty last line
    // begins at position 30, the heard line begins there too, and its newline leaves a fresh empty
    // line below.
    if (last.length() <= 1 || typing_at_end(*beacon_text_)) {
        cursor.setPosition(last.position());
        line_start = last.position();
    } else {
        cursor.movePosition(QTextCursor::End);
        text.prepend(QLatin1Char('\n'));
        // The newline put in front takes one position: with text ending at 30, the heard line
        // begins at 31.
        line_start = cursor.position() + 1;
    }
    // This emits textChanged at once, so beacon_text_changed brings the older marks up to date
    // before new ones are added below.
    cursor.insertText(text);
    // Logging comes before the status text, because it raises the unsure_ and logged_ counts told
    // there.
    log_heard_line(document->findBlock(line_start), beacon);
    if (reader_->busy()) {
        emit status_changed(reading_status_text(recording_path_, ++recording_beacons_, unsure_) +
                            logged_text());
    }
    // Guesses and characters are paired by index, up to the end of the shorter one. With the line
    // at 31, an uncertain guess at index 4 marks position 35.
    for (std::size_t i = 0; i < beacon.chars.size() && i < beacon.line.size(); ++i) {
        if (beacon.chars[i].uncertain) {
            marks_.add(line_start + static_cast<int>(i), beacon.chars[i]);
        }
    }
    show_marks();
    if (at_bottom) {
        text_scroll->setValue(text_scroll->maximum());
    }
}

void HearingController::log_heard_line(const QTextBlock& block, const morse::HeardBeacon& beacon) {
    LineOrigin origin;
    origin.kind = heard_source_.kind;
    origin.source_name = heard_source_.name;
    if (heard_source_.start_utc_ms) {
        origin.utc_ms =
            logbook::time_in_recording(*heard_source_.start_utc_ms, beacon.time_offset_s);
    }
    // A live stream's offsets count from when listening began; only a recording's are kept.
    if (heard_source_.kind == logbook::SourceKind::Recording) {
        origin.offset_s = beacon.time_offset_s;
    }
    for (const morse::CharGuess& guess : beacon.chars) {
        origin.confidences.push_back(guess.confidence);
    }
    // The origin stays with the text block whether or not there is a logbook; the reception below
    // repeats the same values.
    set_line_origin(block, origin);
    ++heard_;
    unsure_ += morse::line_trusted(beacon) ? 0 : 1;
    if (logbook_ != nullptr) {
        logbook::Reception r;
        r.line = QString::fromStdString(beacon.line);
        r.heard_utc_ms = origin.utc_ms;
        r.source_kind = origin.kind;
        r.source_name = origin.source_name;
        r.offset_s = origin.offset_s;
        r.confidences = origin.confidences;
        // A line the logbook does not take as new still counts in heard_, so the two numbers may
        // differ.
        logged_ += logbook_->add(r) ? 1 : 0;
    }
}

QString HearingController::logged_text() const {
    // Empty without a usable logbook, so callers can append it unconditionally.
    return logbook_ != nullptr && logbook_->usable() ? new_in_logbook_text(logged_) : QString();
}

void HearingController::beacon_text_changed() {
    // Runs on each edit, typed or heard. The marks are drawn again only when refresh reports a
    // change.
    if (marks_.size() > 0 && marks_.refresh()) {
        show_marks();
    }
}

void HearingController::show_marks() {
    // Extra selections only colour the view and leave the text unchanged, so this does not set off
    // textChanged again.
    beacon_text_->setExtraSelections(marks_.selections());
    // The colour is not seen by everybody.
    beacon_text_->setAccessibleDescription(marks_.description());
}

bool HearingController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched == beacon_text_->viewport()) {
        auto* help = static_cast<QHelpEvent*>(event);
        show_mark_tooltip(help->pos(), help->globalPos());
        // The event is used up even when no mark lies under the pointer; the helper has then
        // hidden the tooltip.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool HearingController::show_mark_tooltip(const QPoint& at, const QPoint& global_at) {
    const int position = beacon_text_->cursorForPosition(at).position();
    // The closest cursor position may lie on either side of the character pointed at.
    for (const int candidate : {position - 1, position}) {
        const UncertainMarks::Mark* mark = marks_.at(candidate);
        if (mark == nullptr) {
            continue;
        }
        QTextCursor edge(beacon_text_->document());
        edge.setPosition(candidate);
        const QRect start = beacon_text_->cursorRect(edge);
        edge.setPosition(candidate + 1);
        const QRect end = beacon_text_->cursorRect(edge);
        // The character spans from the cursor edge before it to the one after it. Checking the
        // pointer against this box rules out the neighbour that was also tried.
        const QRect character(start.left(), start.top(), end.left() - start.left(), start.height());
        if (character.contains(at)) {
            QToolTip::showText(global_at, uncertain_tooltip(mark->guess), beacon_text_->viewport(),
                               character);
            return true;
        }
    }
    QToolTip::hideText();
    return false;
}

void HearingController::listen(bool on) {
    if (!on) {
        stop_listening();
        emit status_changed(heard_ > 0 ? QStringLiteral("Stopped listening: ") +
                                             beacon_lines_text(heard_, unsure_) + logged_text()
                                       : QStringLiteral("Stopped listening"));
        return;
    }
    // Made once and kept for later sessions, so the signals are connected a single time and a
    // beacon is not reported twice.
    if (live_ == nullptr) {
        live_ = std::make_unique<listening::LiveInput>();
        connect(live_.get(), &listening::LiveInput::beacon_heard, this,
                &HearingController::beacon_heard);
        connect(live_.get(), &listening::LiveInput::lost, this, &HearingController::listening_lost);
        live_->attach({controls_, rows_});
    }
    if (const auto problem = live_->start(input_menu_->source_name(), input_menu_->description())) {
        // The click has already ticked the menu item, so a failed start has to untick it. The
        // counts and the source are left as they were.
        listen_action_->setChecked(false);
        emit status_changed(QStringLiteral("Not listening"));
        emit failed(QStringLiteral("Listening could not start:\n%1").arg(*problem));
        return;
    }
    // Set only after a successful start. The clock time taken here is the zero point to which each
    // beacon's offset is added.
    heard_source_ = {logbook::SourceKind::Live, input_menu_->description(),
                     QDateTime::currentMSecsSinceEpoch()};
    heard_ = 0;
    stream_beacons_.clear();
    unsure_ = 0;
    logged_ = 0;
    open_recording_action_->setEnabled(false);
    listen_timer_->start();
    tell_waterfall();
    // Tells the state at once instead of leaving the old text until the first timer tick.
    show_listening_status();
}

void HearingController::stop_listening() {
    listen_timer_->stop();
    if (live_ != nullptr) {
        live_->stop();
    }
    // setChecked does not emit triggered, so unticking the item here does not call listen again.
    // This also serves when the input is lost and the item is still ticked.
    listen_action_->setChecked(false);
    open_recording_action_->setEnabled(true);
    tell_waterfall();
}

void HearingController::tell_waterfall() {
    if (waterfall_ != nullptr) {
        waterfall_->set_decoding(reading_recording() || listening());
    }
}

void HearingController::show_listening_status() {
    if (live_ != nullptr && live_->listening()) {
        QString text = listening_status_text(live_->status(), live_->input_level_dbfs(),
                                             live_->sound_arriving());
        if (heard_ > 0) {
            text += QStringLiteral("; ") + beacon_lines_text(heard_, unsure_) + logged_text();
        }
        emit listening_status(text);
    }
}

void HearingController::listening_lost(const QString& reason) {
    // Stopping comes first, so the timer, the menu and the waterfall are already at rest when the
    // failure is told.
    stop_listening();
    emit status_changed(QStringLiteral("Stopped listening: %1").arg(reason));
    emit failed(QStringLiteral("Listening stopped:\n%1").arg(reason));
}

} // namespace orvane::ui
