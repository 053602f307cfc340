#include "ui/form1.hpp"

#include "decoding/beacon_decoder.hpp"
#include "listening/live_input.hpp"
#include "listening/recording_reader.hpp"
#include "output/csv_writer.hpp"
#include "output/output_paths.hpp"
#include "output/window_capture.hpp"
#include "output/write_result.hpp"
#include "ui/beacon_text.hpp"
#include "ui/chart_model.hpp"
#include "ui/form1_layout.hpp"
#include "ui/form2.hpp"
#include "ui/form_fonts.hpp"
#include "ui/frame_browser.hpp"
#include "ui/heard_text.hpp"
#include "ui/resources.hpp"
#include "ui/telemetry_chart.hpp"
#include "ui/text_file.hpp"

#include <QActionGroup>
#include <QAudioDevice>
#include <QButtonGroup>
#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QMediaDevices>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <utility>

namespace orvane::ui {

namespace layout = form1_layout;

namespace {

const QColor Background(240, 240, 240);
/// How often the status line tells what is heard while listening.
constexpr int ListenStatusMs = 500;

QString caption_text(Quantity quantity) {
    const std::string_view caption = caption_of(quantity);
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

/// True when the user's cursor ends the last line and that line is not yet a whole beacon.
bool typing_at_end(const QPlainTextEdit& box) {
    const QTextCursor cursor = box.textCursor();
    if (!cursor.atEnd() || cursor.hasSelection()) {
        return false;
    }
    const QString line = cursor.block().text();
    const auto typed =
        std::count_if(line.begin(), line.end(), [](QChar c) { return !c.isSpace(); });
    return typed < morse::BeaconLength;
}

struct SelectorButton {
    Quantity quantity;
    QRect place;
};

// The elements the user can pick; the others were placed beyond the client area, so they are
// not built at all rather than hidden from sight but not from a screen reader.
constexpr std::array<SelectorButton, 4> SelectorButtons{{
    {Quantity::BatteryVoltage, layout::OptionBatteryVoltage},
    {Quantity::SystemCurrent, layout::OptionSystemCurrent},
    {Quantity::BatteryTemperature, layout::OptionBatteryTemperature},
    {Quantity::Uptime, layout::OptionUptime},
}};

} // namespace

Form1::Form1(QString program_folder)
    : QMainWindow(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint),
      program_folder_(std::move(program_folder)) {
    init_resources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ORVANE-1 CW SAFE Mode Telemetry Decoder [QZ4KLM]"));
    setWindowIcon(QIcon(QStringLiteral(":/orvane/icon.svg")));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Background);
    colours.setColor(QPalette::Button, Background);
    setPalette(colours);
    setFont(sans_serif_font(8.25));
    setAcceptDrops(true);

    create_controls();
    create_menu();
    set_tab_order();
    Read_Settings();
    // The window is as large as the menu bar and the designed client area, and no larger.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    Show_Frame();
    Text2->setFocus();
}

Form1::~Form1() {
    delete form2_;
    // The workers post to the window; they stop before the controls go.
    delete reader_;
    delete live_;
}

Form2* Form1::info_window() const {
    return form2_;
}

void Form1::create_controls() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    client_->setFixedSize(layout::ClientArea);
    setCentralWidget(client_);

    Text2 = new QPlainTextEdit(client_);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(layout::Text2);
    Text2->setFont(courier_font(8.25, true));
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text2->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on: a tab character inside a beacon line would only spoil the frame.
    Text2->setTabChangesFocus(true);
    Text2->setAccessibleName(QStringLiteral("Beacon text"));
    Text2->viewport()->installEventFilter(this);
    marks_ = UncertainMarks(Text2->document());

    Option1 = new QButtonGroup(this);
    for (const SelectorButton& element : SelectorButtons) {
        auto* button = new QRadioButton(caption_text(element.quantity), client_);
        button->setObjectName(QStringLiteral("Option1_%1").arg(index_of(element.quantity)));
        button->setGeometry(element.place);
        Option1->addButton(button, static_cast<int>(index_of(element.quantity)));
    }
    Option1->button(static_cast<int>(index_of(Quantity::BatteryVoltage)))->setChecked(true);

    Text3 = new QPlainTextEdit(client_);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setGeometry(layout::Text3);
    Text3->setFont(courier_font(9));
    Text3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text3->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text3->setTabChangesFocus(true);
    Text3->setAccessibleName(QStringLiteral("Decoded frame"));
    Text3->viewport()->installEventFilter(this);

    Frame8 = new QGroupBox(client_);
    Frame8->setObjectName(QStringLiteral("Frame8"));
    Frame8->setGeometry(layout::Frame8);
    Frame8->setFont(sans_serif_font(8.25, true));
    QPalette black = Frame8->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Frame8->setPalette(black);

    MSChart1 = new TelemetryChart(Frame8);
    MSChart1->setObjectName(QStringLiteral("MSChart1"));
    MSChart1->setGeometry(layout::MSChart1);
    MSChart1->setFont(sans_serif_font(8.25));
    MSChart1->setAccessibleName(QStringLiteral("Telemetry chart"));
    MSChart1->setAccessibleDescription(QStringLiteral("No frames"));

    Command1 = new QPushButton(QStringLiteral("S"), client_);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(layout::Command1);
    Command1->setAccessibleDescription(QStringLiteral("Save a picture of the window"));

    Label3 = new QLabel(client_);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(layout::Label3);
    Label3->setAccessibleDescription(QStringLiteral("Status"));

    Label2 = new QLabel(client_);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(layout::Label2);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setAccessibleDescription(QStringLiteral("Frame position"));

    HScroll1 = new QScrollBar(Qt::Horizontal, client_);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setGeometry(layout::HScroll1);
    HScroll1->setRange(1, 1);
    HScroll1->setValue(1);
    HScroll1->setEnabled(false);
    HScroll1->setFocusPolicy(Qt::StrongFocus);
    HScroll1->setAccessibleName(QStringLiteral("Frame selector"));

    // Shown in the status line's place while a recording is read.
    ProgressBar1 = new QProgressBar(client_);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setFormat(QStringLiteral("%p%"));
    ProgressBar1->setAccessibleName(QStringLiteral("Recording read"));
    ProgressBar1->hide();
    Command2 = new QPushButton(QStringLiteral("Cancel"), client_);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setShortcut(QKeySequence(Qt::Key_Escape));
    Command2->setAccessibleDescription(QStringLiteral("Stop reading the recording"));
    Command2->hide();

    reader_ = new listening::RecordingReader;
    connect(reader_, &listening::RecordingReader::progress, this, &Form1::Recording_Progress);
    connect(reader_, &listening::RecordingReader::beacon_heard, this, &Form1::Append_Beacon);
    connect(reader_, &listening::RecordingReader::finished, this, &Form1::Recording_Finished);
    listen_timer_ = new QTimer(this);
    listen_timer_->setInterval(ListenStatusMs);
    connect(listen_timer_, &QTimer::timeout, this, &Form1::Listening_Status);

    connect(Text2, &QPlainTextEdit::textChanged, this, &Form1::Text2_Change);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(HScroll1, &QScrollBar::valueChanged, this, &Form1::HScroll1_Change);
    connect(Option1, &QButtonGroup::idToggled, this, &Form1::Option1_Click);
}

void Form1::create_menu() {
    QMenu* MnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    MnuFile->setObjectName(QStringLiteral("MnuFile"));
    MnuOpen = MnuFile->addAction(QStringLiteral("&Open\u2026"));
    MnuOpen->setObjectName(QStringLiteral("MnuOpen"));
    MnuOpen->setShortcut(QKeySequence::Open);
    MnuOpenRecording = MnuFile->addAction(QStringLiteral("Open &Recording\u2026"));
    MnuOpenRecording->setObjectName(QStringLiteral("MnuOpenRecording"));
    MnuOpenRecording->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    MnuFile->addSeparator();
    MnuListen = MnuFile->addAction(QStringLiteral("&Listen"));
    MnuListen->setObjectName(QStringLiteral("MnuListen"));
    MnuListen->setCheckable(true);
    MnuListen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    MnuInputDevice = MnuFile->addMenu(QStringLiteral("Input &Device"));
    MnuInputDevice->setObjectName(QStringLiteral("MnuInputDevice"));
    InputDevices = new QActionGroup(MnuInputDevice);
    MnuFile->addSeparator();
    MnuExit = MnuFile->addAction(QStringLiteral("E&xit"));
    MnuExit->setObjectName(QStringLiteral("MnuExit"));
    MnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* MnuTLMFile = menuBar()->addMenu(QStringLiteral("&TLM File"));
    MnuTLMFile->setObjectName(QStringLiteral("MnuTLMFile"));
    WriteCSVFile = MnuTLMFile->addAction(QStringLiteral("&Write CSV File"));
    WriteCSVFile->setObjectName(QStringLiteral("WriteCSVFile"));

    MnuInfo = menuBar()->addAction(QStringLiteral("&Info"));
    MnuInfo->setObjectName(QStringLiteral("MnuInfo"));

    connect(MnuOpen, &QAction::triggered, this, &Form1::MnuOpen_Click);
    connect(MnuOpenRecording, &QAction::triggered, this, &Form1::MnuOpenRecording_Click);
    connect(MnuListen, &QAction::triggered, this, &Form1::MnuListen_Click);
    connect(MnuInputDevice, &QMenu::aboutToShow, this, &Form1::MnuInputDevice_Show);
    // The devices are asked for only when the menu opens: asking starts the sound system.
    fill_input_devices({});
    connect(MnuExit, &QAction::triggered, this, &Form1::MnuExit_Click);
    connect(MnuInfo, &QAction::triggered, this, &Form1::MnuInfo_Click);
    connect(WriteCSVFile, &QAction::triggered, this, &Form1::Write_CSV);
}

void Form1::set_tab_order() {
    QWidget* previous = Text2;
    const auto then = [&](QWidget* next) {
        setTabOrder(previous, next);
        previous = next;
    };
    for (const SelectorButton& element : SelectorButtons) {
        then(Option1->button(static_cast<int>(index_of(element.quantity))));
    }
    then(Text3);
    then(MSChart1);
    then(HScroll1);
    then(Command1);
    then(Command2);
}

Quantity Form1::selected_quantity() const {
    return static_cast<Quantity>(Option1->checkedId());
}

void Form1::Text2_Change() {
    if (marks_.size() > 0 && marks_.refresh()) {
        show_marks();
    }
    const DecodeOutcome outcome = Decode_Beacon(beacon_text_utf8(Text2->toPlainText()), table_);
    const BrowserView view = browse(table_.FrameCount(), HScroll1->value());
    HScroll1->setEnabled(view.enabled);
    // The value follows the new range, and its change shows the frame as usual.
    HScroll1->setRange(view.minimum, view.maximum);
    HScroll1->setPageStep(std::max(1, view.maximum / 10));
    Show_Frame();
    if (outcome.frames_changed) {
        Draw_Chart(selected_quantity());
    }
}

void Form1::HScroll1_Change() {
    Show_Frame();
}

void Form1::Option1_Click(int index, bool checked) {
    if (checked) {
        Draw_Chart(static_cast<Quantity>(index));
    }
}

void Form1::Show_Frame() {
    const BrowserView view = browse(table_.FrameCount(), HScroll1->value());
    if (Label2->text() != view.position) {
        Label2->setText(view.position);
        const int width = Label2->fontMetrics().horizontalAdvance(view.position) + 2;
        const QRect position = layout::position_label_rect(width);
        Label2->setGeometry(position);
        place_status_controls();
    }
    QString frame;
    if (view.has_frame) {
        const std::string& text = table_.slot(view.value).Text;
        frame = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    // The user may have typed into the decoded frame; it is never read back, only replaced.
    if (frame != shown_frame_ || Text3->document()->isModified()) {
        shown_frame_ = frame;
        Text3->setPlainText(frame);
        Text3->document()->setModified(false);
    }
}

void Form1::Draw_Chart(Quantity quantity) {
    // Without frames the frame keeps its caption and the chart shows no bars.
    if (table_.FrameCount() >= 1) {
        Frame8->setTitle(caption_text(quantity));
    }
    MSChart1->show_data(chart_data(table_, quantity));
}

bool Form1::load_file(const QString& path) {
    const TextFile file = read_text_file(path);
    if (!file.ok) {
        show_error(QStringLiteral("%1 could not be read:\n%2")
                       .arg(QDir::toNativeSeparators(path), file.error));
        return false;
    }
    // Replaced through the cursor, so that Undo brings back what the box held before.
    QTextCursor cursor(Text2->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(file.text);
    Text2->moveCursor(QTextCursor::Start);
    return true;
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched == Text2->viewport()) {
        auto* help = static_cast<QHelpEvent*>(event);
        show_mark_tooltip(help->pos(), help->globalPos());
        return true;
    }
    // The text boxes would insert a dropped file's name; the window loads the file instead.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
        event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->mimeData() != nullptr && !dropped_file(*drop->mimeData()).isEmpty()) {
            if (event->type() == QEvent::Drop) {
                dropEvent(drop);
            } else {
                drop->acceptProposedAction();
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() != nullptr && !dropped_file(*event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void Form1::dropEvent(QDropEvent* event) {
    const QString path = event->mimeData() ? dropped_file(*event->mimeData()) : QString();
    if (path.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    if (is_recording_file(path)) {
        open_recording(path);
    } else {
        load_file(path);
    }
}

void Form1::Read_Settings() {
    // "conf.ini" beside the program when there is one (a portable copy), else in the user's
    // configuration folder (an installed program).
    const output::Settings settings = output::read_user_settings(program_folder_);
    ImagePath = settings.ImagePath;
    Command1->setVisible(settings.ScreenshotVisible);
}

void Form1::Write_CSV() {
    const QString path = output::csv_path(output::writable_output_folder(program_folder_));
    const output::WriteResult written = output::Write_CSV(table_, path, QLocale::system());
    set_status(output::csv_status_text(written));
    if (!written.ok) {
        show_error(output::csv_error_text(written));
    }
}

void Form1::Command1_Click() {
    // The client area below the menu bar, in device pixels on a high-dpi screen.
    const QImage client_area = client_->grab().toImage();
    const output::CaptureResult saved =
        output::save_capture(client_area, ImagePath, ScreenshotName, QDate::currentDate());
    set_status(output::capture_status_text(saved));
    if (!saved.ok) {
        show_error(output::capture_error_text(saved));
    }
}

void Form1::MnuOpenRecording_Click() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open recording"),
                                                      program_folder_, RecordingFilter);
    if (!path.isEmpty()) {
        open_recording(path);
    }
}

bool Form1::open_recording(const QString& path) {
    if (!reader_->start(path)) {
        return false;
    }
    recording_path_ = path;
    recording_beacons_ = 0;
    MnuOpenRecording->setEnabled(false);
    MnuListen->setEnabled(false);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    Command2->show();
    place_status_controls();
    set_status(reading_status_text(path, 0));
    return true;
}

bool Form1::reading_recording() const {
    return reader_->busy();
}

bool Form1::listening() const {
    return live_ != nullptr && live_->listening();
}

void Form1::Command2_Click() {
    reader_->cancel();
}

void Form1::Recording_Progress(int permille) {
    ProgressBar1->setValue(permille);
}

void Form1::Recording_Finished(const listening::RecordingOutcome& outcome) {
    ProgressBar1->hide();
    Command2->hide();
    MnuOpenRecording->setEnabled(true);
    MnuListen->setEnabled(true);
    place_status_controls();
    set_status(recording_status_text(outcome.path, outcome.beacons, outcome.error));
    if (const auto message = recording_error_text(outcome.path, outcome.error)) {
        show_error(*message);
    }
}

void Form1::Append_Beacon(const morse::HeardBeacon& beacon) {
    if (reader_->busy()) {
        set_status(reading_status_text(recording_path_, ++recording_beacons_));
    }
    const bool follow = table_.FrameCount() == 0 || HScroll1->value() == HScroll1->maximum();
    QScrollBar* text_scroll = Text2->verticalScrollBar();
    const bool at_bottom = text_scroll->value() == text_scroll->maximum();

    // A heard line goes on a line of its own at the end. When the user is still typing a
    // beacon on the last line, it goes above that line, so the typing is neither split nor
    // moved.
    QTextDocument* document = Text2->document();
    const QTextBlock last = document->lastBlock();
    QTextCursor cursor(document);
    QString text = QString::fromStdString(beacon.line) + QLatin1Char('\n');
    int line_start = 0;
    if (last.length() <= 1 || typing_at_end(*Text2)) {
        cursor.setPosition(last.position());
        line_start = last.position();
    } else {
        cursor.movePosition(QTextCursor::End);
        text.prepend(QLatin1Char('\n'));
        line_start = cursor.position() + 1;
    }
    cursor.insertText(text);
    for (std::size_t i = 0; i < beacon.chars.size() && i < beacon.line.size(); ++i) {
        if (beacon.chars[i].uncertain) {
            marks_.add(line_start + static_cast<int>(i), beacon.chars[i]);
        }
    }
    show_marks();
    if (follow && HScroll1->isEnabled()) {
        HScroll1->setValue(HScroll1->maximum());
    }
    if (at_bottom) {
        text_scroll->setValue(text_scroll->maximum());
    }
}

void Form1::show_marks() {
    Text2->setExtraSelections(marks_.selections());
}

bool Form1::show_mark_tooltip(const QPoint& at, const QPoint& global_at) {
    const int position = Text2->cursorForPosition(at).position();
    // The closest cursor position may lie on either side of the character pointed at.
    for (const int candidate : {position - 1, position}) {
        const UncertainMarks::Mark* mark = marks_.at(candidate);
        if (mark == nullptr) {
            continue;
        }
        QTextCursor edge(Text2->document());
        edge.setPosition(candidate);
        const QRect start = Text2->cursorRect(edge);
        edge.setPosition(candidate + 1);
        const QRect end = Text2->cursorRect(edge);
        const QRect character(start.left(), start.top(), end.left() - start.left(), start.height());
        if (character.contains(at)) {
            QToolTip::showText(global_at, uncertain_tooltip(mark->guess), Text2->viewport(),
                               character);
            return true;
        }
    }
    QToolTip::hideText();
    return false;
}

void Form1::MnuListen_Click(bool checked) {
    if (!checked) {
        stop_listening();
        set_status(QStringLiteral("Stopped listening"));
        return;
    }
    if (live_ == nullptr) {
        live_ = new listening::LiveInput;
        connect(live_, &listening::LiveInput::beacon_heard, this, &Form1::Append_Beacon);
        connect(live_, &listening::LiveInput::lost, this, &Form1::Listening_Lost);
    }
    QAudioDevice device = live_->default_device();
    if (!input_device_id_.isEmpty()) {
        device = QAudioDevice();
        for (const QAudioDevice& present : live_->devices()) {
            if (present.id() == input_device_id_) {
                device = present;
            }
        }
    }
    if (const auto problem = live_->start(device)) {
        MnuListen->setChecked(false);
        set_status(QStringLiteral("Not listening"));
        show_error(QStringLiteral("Listening could not start:\n%1").arg(*problem));
        return;
    }
    MnuOpenRecording->setEnabled(false);
    listen_timer_->start();
    Listening_Status();
}

void Form1::stop_listening() {
    listen_timer_->stop();
    if (live_ != nullptr) {
        live_->stop();
    }
    MnuListen->setChecked(false);
    MnuOpenRecording->setEnabled(true);
}

void Form1::Listening_Status() {
    if (live_ != nullptr && live_->listening()) {
        const QString text = listening_status_text(live_->status(), live_->input_level_dbfs());
        if (text != status_) {
            set_status(text);
        }
    }
}

void Form1::Listening_Lost(const QString& reason) {
    stop_listening();
    set_status(QStringLiteral("Stopped listening: %1").arg(reason));
    show_error(QStringLiteral("Listening stopped:\n%1").arg(reason));
}

void Form1::MnuInputDevice_Show() {
    fill_input_devices(QMediaDevices::audioInputs());
}

void Form1::fill_input_devices(const QList<QAudioDevice>& devices) {
    MnuInputDevice->clear();
    const auto add = [this](const QString& name, const QByteArray& id) {
        QAction* item = MnuInputDevice->addAction(name);
        item->setCheckable(true);
        item->setChecked(id == input_device_id_);
        InputDevices->addAction(item);
        connect(item, &QAction::triggered, this, [this, id] { input_device_id_ = id; });
    };
    add(QStringLiteral("System Default"), {});
    bool chosen_present = input_device_id_.isEmpty();
    for (const QAudioDevice& device : devices) {
        add(device.description(), device.id());
        chosen_present = chosen_present || device.id() == input_device_id_;
    }
    // A chosen device that went away is shown as such, so the choice is not lost silently.
    if (!chosen_present && !devices.isEmpty()) {
        QAction* gone = MnuInputDevice->addAction(QStringLiteral("(chosen device not present)"));
        gone->setCheckable(true);
        gone->setChecked(true);
        gone->setEnabled(false);
        InputDevices->addAction(gone);
    }
}

void Form1::place_status_controls() {
    const QRect status = layout::status_label_rect(Label2->geometry());
    if (!ProgressBar1->isHidden()) {
        const layout::ProgressPlaces places = layout::progress_rects(status);
        Label3->setGeometry(places.status);
        ProgressBar1->setGeometry(places.bar);
        Command2->setGeometry(places.cancel);
    } else {
        Label3->setGeometry(status);
    }
    show_status();
}

void Form1::MnuOpen_Click() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open beacon log"), program_folder_,
                                     QStringLiteral("Text files (*.txt *.log);;All files (*)"));
    if (!path.isEmpty()) {
        load_file(path);
    }
}

void Form1::MnuExit_Click() {
    close();
}

void Form1::MnuInfo_Click() {
    if (form2_ == nullptr) {
        form2_ = new Form2;
        form2_->setAttribute(Qt::WA_DeleteOnClose);
    }
    form2_->show();
    form2_->raise();
    form2_->activateWindow();
}

void Form1::show_error(const QString& text) {
    QMessageBox::warning(this, output::ErrorTitle, text);
}

void Form1::set_status(const QString& text) {
    status_ = text;
    show_status();
}

void Form1::show_status() {
    // A long path is shortened in its middle; a screen reader and the tooltip get it whole.
    const QString shown =
        Label3->fontMetrics().elidedText(status_, Qt::ElideMiddle, Label3->width());
    Label3->setText(shown);
    Label3->setToolTip(shown == status_ ? QString() : status_);
    Label3->setAccessibleName(status_);
}

} // namespace orvane::ui
