// The main window's controls and menu as designed, and the order Tab takes through them.
#include "ui/beacon_text_box.hpp"
#include "ui/form1.hpp"
#include "ui/form1_layout.hpp"
#include "ui/form_fonts.hpp"
#include "ui/frame_selector.hpp"
#include "ui/hearing_controller.hpp"
#include "ui/logbook_feed.hpp"
#include "ui/qt_text.hpp"
#include "ui/telemetry_chart.hpp"
#include "ui/window_memory.hpp"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextDocument>
#include <array>

namespace orvane::ui {

namespace layout = form1_layout;

namespace {

// One row of the table below. create_controls builds a radio button from each row and
// set_tab_order walks the same rows, so the row order is also the Tab order, and a new row needs
// no change in either method.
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

// The setup Text2 and Text3 share. The filter goes on the viewport because Qt delivers drag and
// drop events of a scrolling text box there; installed on the box itself, eventFilter would miss
// them. The scroll bar policies differ between the two boxes and are left to the caller.
void Form1::set_up_text_box(QPlainTextEdit& box, const QString& name, const QRect& place,
                            const QFont& font, const QString& accessible_name) {
    box.setObjectName(name);
    box.setGeometry(place);
    box.setFont(font);
    box.setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on: a tab character inside a beacon line would only spoil the frame.
    box.setTabChangesFocus(true);
    box.setAccessibleName(accessible_name);
    // A dropped file is loaded, not its name inserted (eventFilter).
    box.viewport()->installEventFilter(this);
}

// Has to run before create_menu, which uses hearing_, logbook_feed_ and Text2, and before
// set_tab_order. Signals of the controls are connected last, so the first setChecked, setRange and
// setValue do not call handlers while part of the window is still null.
void Form1::create_controls() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    // Controls have absolute places and no layout manager, so nothing would move if the area
    // changed size. At 15 twips to the pixel it is 655 by 573.
    client_->setFixedSize(layout::ClientArea);
    setCentralWidget(client_);

    Text2 = new BeaconTextBox(client_);
    set_up_text_box(*Text2, QStringLiteral("Text2"), layout::Text2, courier_font(8.25, true),
                    QStringLiteral("Beacon text"));
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The group is exclusive by default: checking one button unchecks the one before it. It is no
    // widget, so the buttons themselves belong to client_.
    Option1 = new QButtonGroup(this);
    for (const SelectorButton& element : SelectorButtons) {
        auto* button = new QRadioButton(to_qstring(caption_of(element.quantity)), client_);
        button->setObjectName(QStringLiteral("Option1_%1").arg(index_of(element.quantity)));
        button->setGeometry(element.place);
        // The id is the quantity's index, not the row number, so a button is found from its
        // quantity whatever the order of the table.
        Option1->addButton(button, static_cast<int>(index_of(element.quantity)));
    }
    // button() returns null for an id that was never added, so the table has to keep its
    // BatteryVoltage row.
    Option1->button(static_cast<int>(index_of(Quantity::BatteryVoltage)))->setChecked(true);

    Text3 = new QPlainTextEdit(client_);
    set_up_text_box(*Text3, QStringLiteral("Text3"), layout::Text3, courier_font(9),
                    QStringLiteral("Decoded frame"));
    Text3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    Frame8 = new QGroupBox(client_);
    Frame8->setObjectName(QStringLiteral("Frame8"));
    Frame8->setGeometry(layout::Frame8);
    Frame8->setFont(sans_serif_font(8.25, true));
    // palette() gives a read-only reference; the copy is changed in one role and set back, leaving
    // the other colours as they were.
    QPalette black = Frame8->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Frame8->setPalette(black);

    // A child of Frame8, so its place counts from the frame's corner: 8, 16 pixels inside a frame
    // at 8, 256 puts the chart at 16, 272 in the client area.
    MSChart1 = new TelemetryChart(Frame8);
    MSChart1->setObjectName(QStringLiteral("MSChart1"));
    MSChart1->setGeometry(layout::MSChart1);
    MSChart1->setFont(sans_serif_font(8.25));
    MSChart1->setAccessibleName(QStringLiteral("Telemetry chart"));
    MSChart1->setAccessibleDescription(QStringLiteral("No frames"));

    Command1 = new QPushButton(QStringLiteral("S"), client_);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(layout::Command1);
    // The button shows just the letter S, so this name is what tells a screen reader user its
    // purpose.
    Command1->setAccessibleName(QStringLiteral("Save a picture of the window"));

    Label3 = new QLabel(client_);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(layout::Label3);
    // A label without an accessible name is read by its text. The role goes into the description
    // instead, since a name would be read in place of the status itself.
    Label3->setAccessibleDescription(QStringLiteral("Status"));

    Label2 = new QLabel(client_);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(layout::Label2);
    // Fits position_label_rect, which keeps the right edge and grows to the left: a 60-pixel text
    // in the 41-pixel label moves its left edge from 528 to 509.
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setAccessibleDescription(QStringLiteral("Frame position"));

    HScroll1 = new FrameSelector(client_);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setGeometry(layout::HScroll1);
    // Frames count from 1, and replace_beacon_text sets the value to 1 for a new text. Until there
    // are frames to choose from, the bar has this single value and is disabled.
    HScroll1->setRange(1, 1);
    HScroll1->setValue(1);
    HScroll1->setEnabled(false);
    // Scroll bars take no keyboard focus by default; without this, Tab would pass over the bar in
    // spite of set_tab_order.
    HScroll1->setFocusPolicy(Qt::StrongFocus);
    HScroll1->setAccessibleName(QStringLiteral("Frame selector"));

    // Built after Text2, which it is given. As a member it is destroyed before the base class
    // deletes the child widgets, so Text2 and the logbook feed outlive it.
    hearing_ = std::make_unique<HearingController>(client_, Text2);
    connect(hearing_.get(), &HearingController::recording_wanted, this, &Form1::choose_recording);
    logbook_feed_ = new LogbookFeed(this);
    hearing_->set_logbook(logbook_feed_);
    connect(logbook_feed_, &LogbookFeed::failed, this, &Form1::show_error);
    connect(logbook_feed_, &LogbookFeed::status_changed, this, &Form1::set_status);
    connect(hearing_.get(), &HearingController::beacon_heard, this, &Form1::append_heard_line);
    connect(hearing_.get(), &HearingController::status_changed, this, &Form1::set_status);
    connect(hearing_.get(), &HearingController::listening_status, this,
            [this](const QString& text) {
                // A report equal to the status already held is dropped, so repeated reports do not
                // set it again.
                if (text != status_) {
                    set_status(text);
                }
            });
    connect(hearing_.get(), &HearingController::failed, this, &Form1::show_error);
    connect(hearing_.get(), &HearingController::status_line_changed, this,
            &Form1::place_status_controls);

    // Before the logbook feed's (create_menu), which takes lines without an origin for typed.
    connect(Text2->document(), &QTextDocument::contentsChange, this, &Form1::Text2_Edited);
    // A paste has no file, so no path is passed, and start_large_text inserts at the cursor
    // instead of selecting the whole document.
    connect(Text2, &BeaconTextBox::large_text_pasted, this,
            [this](const QString& text) { start_large_text(LargeTextKind::Paste, text); });
    connect(Text2, &QPlainTextEdit::textChanged, this, &Form1::Text2_Change);
    connect(Text2, &QPlainTextEdit::cursorPositionChanged, this, &Form1::Text2_CursorMoved);
    // Sent when the flag flips, not on each keystroke: the first edit after a save sets the
    // unsaved status, later ones do not repeat it.
    connect(Text2->document(), &QTextDocument::modificationChanged, this,
            &Form1::Text2_ModifiedChanged);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(HScroll1, &QScrollBar::valueChanged, this, &Form1::HScroll1_Change);
    // A frame chosen on the chart goes through the scroll bar, so HScroll1_Change serves both ways
    // of choosing. The bar limits the value to its range and sends nothing if it is unchanged.
    connect(MSChart1, &TelemetryChart::frame_chosen, HScroll1, &QScrollBar::setValue);
    // One change of choice calls the slot twice, for the button going off and for the one going
    // on.
    connect(Option1, &QButtonGroup::idToggled, this, &Form1::Option1_Click);
}

// Runs after create_controls, also for the sake of signal order: slots are called in the order
// they were connected, and Text2_Edited must come before what logbook_feed_->attach connects.
void Form1::create_menu() {
    QMenu* MnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    MnuFile->setObjectName(QStringLiteral("MnuFile"));
    open_action_ = MnuFile->addAction(QStringLiteral("&Open\u2026"));
    open_action_->setObjectName(QStringLiteral("Open"));
    open_action_->setShortcut(QKeySequence::Open);
    recent_menu_ = MnuFile->addMenu(QStringLiteral("Open Rec&ent"));
    recent_menu_->setObjectName(QStringLiteral("OpenRecent"));
    save_action_ = MnuFile->addAction(QStringLiteral("&Save"));
    save_action_->setObjectName(QStringLiteral("Save"));
    save_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    save_as_action_ = MnuFile->addAction(QStringLiteral("Save &As\u2026"));
    save_as_action_->setObjectName(QStringLiteral("SaveAs"));
    // The keys are written out because Qt's standard Save As and Quit sequences are empty on some
    // platforms.
    save_as_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    MnuFile->addSeparator();
    hearing_->add_menu_items(MnuFile);
    MnuFile->addSeparator();
    MnuExit = MnuFile->addAction(QStringLiteral("E&xit"));
    MnuExit->setObjectName(QStringLiteral("MnuExit"));
    MnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* MnuTLMFile = menuBar()->addMenu(QStringLiteral("&TLM File"));
    MnuTLMFile->setObjectName(QStringLiteral("MnuTLMFile"));
    WriteCSVFile = MnuTLMFile->addAction(QStringLiteral("&Write CSV File"));
    WriteCSVFile->setObjectName(QStringLiteral("WriteCSVFile"));
    logbook_feed_->attach(MnuTLMFile, Text2);
    QAction* logbook = MnuTLMFile->addAction(QStringLiteral("&Logbook\u2026"));
    logbook->setObjectName(QStringLiteral("Logbook"));
    logbook->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    connect(logbook, &QAction::triggered, this, &Form1::logbook_requested);

    // An action placed directly on the menu bar: a click triggers it without opening a menu.
    MnuInfo = menuBar()->addAction(QStringLiteral("&Info"));
    MnuInfo->setObjectName(QStringLiteral("MnuInfo"));

    connect(open_action_, &QAction::triggered, this, &Form1::choose_text_file);
    connect(recent_menu_, &QMenu::aboutToShow, this, &Form1::fill_recent_menu);
    // Filled once now so that the menu has entries, or its disabled placeholder, before it is
    // first shown. This reads memory_, which must therefore exist before create_menu is called.
    fill_recent_menu();
    connect(save_action_, &QAction::triggered, this, &Form1::save);
    connect(save_as_action_, &QAction::triggered, this, &Form1::save_as);
    connect(MnuExit, &QAction::triggered, this, &Form1::MnuExit_Click);
    connect(MnuInfo, &QAction::triggered, this, &Form1::MnuInfo_Click);
    connect(WriteCSVFile, &QAction::triggered, this, &Form1::Write_CSV);
}

// Without this, Tab would follow the order of creation, in which Command1 comes before HScroll1.
void Form1::set_tab_order() {
    QWidget* previous = Text2;
    // Links a control to the last one and then becomes the last itself, so the order of the calls
    // below is the Tab order.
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
    // Hidden except while a recording is read; Tab skips hidden widgets, so it can stay in the
    // chain.
    then(hearing_->cancel_button());
}

} // namespace orvane::ui
