// Drives the real main window headless: decoding on every edit, the frame browser, the chart,
// the menu, the Info window, file loading, recordings heard and what a screen reader is told.
#include "morse/audio_file.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/ui/file_dialog_catcher.hpp"
#include "tests/ui/message_box_catcher.hpp"
#include "tests/ui/private_home.hpp"
#include "tests/ui/tooltip_reader.hpp"
#include "ui/chart_model.hpp"
#include "ui/form1.hpp"
#include "ui/form2.hpp"
#include "ui/hearing_controller.hpp"
#include "ui/light_palette.hpp"
#include "ui/line_origin.hpp"
#include "ui/telemetry_chart.hpp"
#include "ui/unsaved_changes.hpp"
#include "ui/window_memory.hpp"

#include <QAccessible>
#include <QAction>
#include <QBarSet>
#include <QCategoryAxis>
#include <QClipboard>
#include <QDate>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QValueAxis>
#include <array>
#include <functional>

using orvane::Quantity;
using orvane::ui::Form1;
using orvane::ui::Form2;
using orvane::ui::TelemetryChart;

namespace {

// Three frames as a listener copies them: lower case and spaces, CR LF between lines.
const QString ThreeFrames = QStringLiteral("t1 kcaj xa05\r\nT1AVZSXN1A\r\nT1 ZCBJ XB0Z\r\n");
// Expected decode of frame 1 of ThreeFrames. Several tests compare the whole box with it, so every
// line and the final line break count. The chart and CSV checks use the middle of these ranges:
// 6.9 V and 7.0 V give 6.95, 200-300 mA gives 250, and 20..25 C gives 22.5.
const QString FrameOneText = QStringLiteral("CW beacon: T1KCAJXA05\n"
                                            "Battery Voltage: 6.9V .. 7.0V\n"
                                            "System Current: 200-300 mA\n"
                                            "Antenna Deployment: Side A-0\n"
                                            "Battery Temperature: 20..25 C\n"
                                            "Safe Mode trigger: none\n"
                                            "Safe Mode Uptime: 5 min\n");

// Each line is T1, a letter that cycles through the alphabet, CAJXA and two base 36 digits: ten
// characters and a line feed, 11 in all. Index 0 gives T1ACAJXA00. Index 9999 has the letter at
// 9999 % 26 = 15, so the last of ten thousand lines starts with T1PCAJXA. Zero frames give an
// empty string.
QString many_frames(int frames) {
    QString text;
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (int i = 0; i < frames; ++i) {
        // The remainder by 1296, which is 36 times 36, keeps the number within two base 36 digits,
        // and the padding fills short ones with a zero. Without both, lines would differ in length
        // and would not be ten characters long. Qt writes the digits above 9 in lower case, so
        // index 10 ends in 0a.
        text += QStringLiteral("T1%1CAJXA%2\n")
                    .arg(letters[i % 26])
                    .arg(QString::number(i % 1296, 36).rightJustified(2, QLatin1Char('0')));
    }
    return text;
}

/// A log large enough to go in a piece at a time: frames, CR LF and LF, lines that are no frame.
QString large_log() {
    // Each line with the letter B gets a line "qsb 73" before it, and the line before that ends in
    // CR LF. Of 30000 frames 1154 have a B (index 1, 27, 53 and so on), so the log has 31154 lines
    // while the frame count stays 30000. Once the CRs are dropped it is 330000 + 1154 * 7 = 338078
    // characters long.
    return many_frames(30000).replace(QStringLiteral("\nT1B"), QStringLiteral("\r\nqsb 73\nT1B"));
}

// Takes the CRs out, so that text written with CR LF can be compared with what the text box
// returns, where a line break is a single line feed. The argument is a copy, so the caller's
// string keeps its CRs.
QString plain(QString text) {
    return text.remove(QLatin1Char('\r'));
}

/// Writes `bytes` as the whole file at `path`; false when it could not.
bool write_bytes(const QString& path, const QByteArray& bytes) {
    // The file is closed when this object goes out of scope, so the bytes are there for whoever
    // opens the path after the call. An existing file at the path is emptied first. The size check
    // turns a partial write into false.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// A recording of `lines` random beacons at 20 WPM, written as a WAV file into `folder`.
struct Recording {
    // Full path of the WAV file. It stays usable only as long as the temporary folder the file was
    // written into.
    QString path;
    // The beacon lines in the order they are sent, which tests compare with the lines that arrive
    // in the text box.
    QStringList lines;
};
// The seed picks the random lines, goes into the recipe and names the file: seed 21 gives
// pass21.wav. Two recordings in one folder therefore need different seeds, or the second would
// replace the first. Tests that check status texts rely on that name.
Recording write_recording(const QTemporaryDir& folder, int lines, std::uint32_t seed,
                          std::optional<double> snr_db = std::nullopt) {
    orvane::cwgen::Recipe recipe;
    recipe.snr_db = snr_db;
    recipe.seed = seed;
    // Audio after the last beacon, so that lines come out while the file is still read.
    recipe.tail_s = 20.0;
    // The lines are chosen and rendered before anything is written. The expected lines are later
    // read from the rendered result, so they are the ones placed in the audio.
    const orvane::cwgen::Recording audio =
        orvane::cwgen::render(orvane::cwgen::random_lines(lines, seed), recipe);
    Recording recording{folder.filePath(QStringLiteral("pass%1.wav").arg(seed)), {}};
    // The path goes through encodeName because the generator takes a byte string, not a QString.
    // It gives the name in the encoding the file system uses.
    orvane::cwgen::write_sound_file(QFile::encodeName(recording.path).toStdString(), audio,
                                    orvane::cwgen::FileKind::Wav16);
    for (const orvane::cwgen::PlacedLine& placed : audio.lines) {
        recording.lines << QString::fromStdString(placed.line);
    }
    return recording;
}

/// A heard beacon whose characters at `unsure` positions are flagged.
orvane::morse::HeardBeacon heard(const std::string& line, std::initializer_list<int> unsure = {}) {
    // The characters are stored by index into a freshly made beacon, so the line must not be
    // longer than chars has room for. The tests pass lines of ten characters.
    orvane::morse::HeardBeacon beacon;
    beacon.line = line;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Every character starts out as sure, with confidence 0.99. The second loop then
        // overwrites the chosen positions.
        beacon.chars[i] = {line[i], '?', 0.99, false};
    }
    for (const int i : unsure) {
        // Positions count from 0: in T1AVZSXN1A, position 4 is the Z and 9 the last A. The values
        // 0.41 and Q are what the tooltip and the screen reader text are expected to repeat, as
        // 41% and next best Q.
        beacon.chars[i] = {line[i], 'Q', 0.41, true};
    }
    return beacon;
}

} // namespace

// QtTest runs each private slot as a test, with init before it and cleanup after it, so each one
// starts with a new program folder and a new window. The raw widget pointers belong to the window:
// they are set by open_form and dangle from the moment form is reset until open_form runs again.
// Test slots with a _data partner run once for each row.
class Form1Test : public QObject {
    Q_OBJECT

private:
    // Declared first, so it is set up before the other members and destroyed after them. The same
    // home serves all the tests, while the folder and the window are replaced for each.
    PrivateHome home;
    // Made anew for each test and deleted with its contents in cleanup. The window gets its path
    // at construction, so it must exist before open_form and outlive the window.
    std::unique_ptr<QTemporaryDir> folder; // the program folder
    // The window is owned here and not by Qt. Closing it only hides it, which is why a test can
    // close it, show it again and go on using the widget pointers.
    std::unique_ptr<Form1> form;
    // The widgets from here down are found by object name, so renaming one in the window makes
    // open_form fail at its check.
    QPlainTextEdit* Text2 = nullptr;
    QPlainTextEdit* Text3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QGroupBox* Frame8 = nullptr;
    TelemetryChart* MSChart1 = nullptr;

    // The radio buttons are named by the number of their quantity, so the order of the Quantity
    // values and the names in the window must agree. A name that does not exist gives a null
    // pointer.
    QRadioButton* option(Quantity q) const {
        return form->findChild<QRadioButton*>(
            QStringLiteral("Option1_%1").arg(static_cast<int>(q)));
    }
    // Finds a menu entry by object name, so that tests can trigger it without opening the menu. An
    // unknown name gives null, which the callers use directly.
    QAction* action(const char* name) const {
        return form->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Heights of the bars in chart order. An empty list means that the chart has no bar set at
    // all, as when no frame is decoded. A frame with an unknown code still has an entry, of height
    // 0.
    QList<double> bar_values() const {
        QList<double> values;
        if (QBarSet* bars = MSChart1->bars()) {
            for (int i = 0; i < bars->count(); ++i) {
                values.append(bars->at(i));
            }
        }
        return values;
    }
    QStringList frame_axis_labels() const {
        // The first horizontal axis is taken to be a category axis and is used without a check, so
        // call this only when the chart shows frames.
        const auto axes = MSChart1->chart()->axes(Qt::Horizontal);
        return qobject_cast<QCategoryAxis*>(axes.front())->categoriesLabels();
    }
    // Goes through the real clipboard and the box's own paste, so it follows the path of a user's
    // Ctrl+V. The text goes in at the cursor or over a selection, and a second call adds to the
    // first: three frames and then one more give four.
    void paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        Text2->paste();
    }

    // Builds the window on the current program folder and looks up its widgets. The checks here
    // leave only this helper when they fail, not the function that called it. Waiting until the
    // window is exposed matters because geometry, mouse clicks and grabbed pictures need a window
    // that is really shown.
    void open_form() {
        form = std::make_unique<Form1>(folder->path());
        Text2 = form->findChild<QPlainTextEdit*>(QStringLiteral("Text2"));
        Text3 = form->findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
        Label2 = form->findChild<QLabel*>(QStringLiteral("Label2"));
        Label3 = form->findChild<QLabel*>(QStringLiteral("Label3"));
        HScroll1 = form->findChild<QScrollBar*>(QStringLiteral("HScroll1"));
        Frame8 = form->findChild<QGroupBox*>(QStringLiteral("Frame8"));
        MSChart1 = form->findChild<TelemetryChart*>(QStringLiteral("MSChart1"));
        // Checks all pointers at once, so that a renamed widget shows up here and not as a crash
        // in the middle of a test.
        QVERIFY(Text2 && Text3 && Label2 && Label3 && HScroll1 && Frame8 && MSChart1);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    /// Opens the window again after writing `settings` as the program folder's "conf.ini".
    void reopen_with_settings(const QByteArray& settings) {
        // The old window goes first, so that two windows do not share the folder and the new one
        // is built with the settings already in place. The widget pointers are invalid from here
        // until open_form has run.
        form.reset();
        QFile conf(QDir(folder->path()).filePath(QStringLiteral("conf.ini")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(settings);
        // Closing writes out what is still buffered. Without it the new window could find an empty
        // settings file.
        conf.close();
        open_form();
    }
    QPushButton* Command1() const {
        return form->findChild<QPushButton*>(QStringLiteral("Command1"));
    }
    // Gives the path with the separators of the platform, as the status line and the message boxes
    // are expected to show it.
    QString in_folder(const QString& name) const {
        return QDir::toNativeSeparators(QDir(folder->path()).filePath(name));
    }
    // Empty lines are skipped, so the empty line after a final line break does not count. Lines
    // that are no frame do count, which makes this different from the number of frames.
    QStringList input_lines() const {
        return Text2->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QProgressBar* progress_bar() const {
        return form->findChild<QProgressBar*>(QStringLiteral("RecordingProgress"));
    }
    /// What the window shows of its text: the text, each frame's line, position and chart.
    struct Shown {
        // The text as the box returns it, with a line feed for each break.
        QString text;
        // One entry per decoded frame, taken from the table and not from the text, so a frame lost
        // or doubled while loading in pieces shows up.
        QStringList frames;
        QString position;
        // The number of frames the chart is laid out for. It should equal the size of the frame
        // list, and one test checks just that.
        int chart_frames = 0;
        // Compares all four members, so that a single check tells whether two ways of entering a
        // text leave the window in the same state.
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const {
        Shown now{Text2->toPlainText(), {}, Label2->text(), MSChart1->layout().frames};
        // Frames are numbered from 1 up to and including FrameCount, as on the scroll bar and in
        // the position label. With no frame the loop does not run.
        for (int k = 1; k <= form->table().FrameCount(); ++k) {
            now.frames << QString::fromStdString(std::string(form->table().line(k)));
        }
        return now;
    }
    /// Runs the event loop until a large text is in, keeping each status line shown meanwhile.
    QStringList statuses_until_loaded() {
        // The status is read before events run, so the first entry is the one shown when loading
        // began, such as 0%. A status is kept only if it differs from the one before. The
        // accessible name is read because the visible text may be cut short. If nothing is
        // loading, the list is empty.
        QStringList statuses;
        while (form->loading()) {
            if (statuses.isEmpty() || statuses.back() != Label3->accessibleName()) {
                statuses << Label3->accessibleName();
            }
            // Loading goes on from the event loop, so without this call loading() would stay true
            // and the loop would not end.
            QCoreApplication::processEvents();
        }
        return statuses;
    }
    QPushButton* cancel_button() const {
        return form->findChild<QPushButton*>(QStringLiteral("Cancel"));
    }
    /// The characters of the input carrying the mark of an unsure character.
    QStringList marked_characters() const {
        // Other extra selections in the box are passed over by comparing the background colour.
        // The result keeps the order of the box's selections, and the tests rely on that being the
        // order in the text.
        QStringList marked;
        for (const QTextEdit::ExtraSelection& selection : Text2->extraSelections()) {
            if (selection.format.background().color() == orvane::ui::UncertainBackground) {
                marked << selection.cursor.selectedText();
            }
        }
        return marked;
    }
    /// The tooltip shown when the mouse rests on the character at `position` of the input.
    QString tooltip_at(int position) {
        // A cursor rectangle marks the edge before a character, so the middle of a character lies
        // halfway between the edges at position and position + 1. Both must be on the same line of
        // the box, so the position must not be that of a line break.
        QTextCursor cursor(Text2->document());
        cursor.setPosition(position);
        const QRect left = Text2->cursorRect(cursor);
        cursor.setPosition(position + 1);
        const QPoint middle((left.left() + Text2->cursorRect(cursor).left()) / 2,
                            left.center().y());
        return tooltip_shown_at(Text2->viewport(), middle);
    }

private slots:
    // The user's own configuration folder and logbook stay out of the tests.
    void initTestCase() { QVERIFY(home.isValid()); }
    void init() {
        // Each test starts without remembered folders and recent files.
        QFile::remove(orvane::ui::WindowMemory::default_path());
        // A new folder for every test, so that pictures, CSV files and settings of one test cannot
        // change the outcome of another.
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        open_form();
    }
    void cleanup() {
        // The window goes before its program folder, so that it does not run on with a folder that
        // has been deleted.
        form.reset();
        folder.reset();
    }

    // Pins the layout in pixels. The client area is 573 high without the menu bar, whose height
    // depends on the style and is therefore read and not fixed. The frame box and the scroll bar
    // share a right edge: 8 + 641 = 576 + 73 = 649.
    void window_has_the_designed_client_area_and_fixed_size() {
        QCOMPARE(form->centralWidget()->size(), QSize(655, 573));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QCOMPARE(form->height(), form->menuBar()->height() + 573);
        QCOMPARE(form->palette().color(QPalette::Window), QColor(240, 240, 240));
        QVERIFY(!(form->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(Text2->geometry(), QRect(8, 0, 377, 97));
        QCOMPARE(Text3->geometry(), QRect(8, 104, 641, 145));
        QCOMPARE(HScroll1->geometry(), QRect(576, 552, 73, 17));
        QCOMPARE(form->windowTitle(),
                 QStringLiteral("ORVANE-1 CW SAFE Mode Telemetry Decoder [QZ4KLM]"));
    }

    void only_four_quantities_can_be_picked() {
        QStringList shown;
        for (QRadioButton* button : form->findChildren<QRadioButton*>()) {
            // Hidden buttons are left out, since the claim is about what a user can pick. The list
            // is compared as a whole, so the order of the buttons is checked too.
            if (button->isVisible()) {
                shown << button->text();
                // A caption must fit its button.
                QVERIFY2(button->sizeHint().width() <= button->width() + 2,
                         qPrintable(button->text()));
            }
        }
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("Battery Voltage"), QStringLiteral("System Current"),
                              QStringLiteral("Battery temperature"), QStringLiteral("Uptime")}));
        QVERIFY(option(Quantity::BatteryVoltage)->isChecked());
    }

    // The state before any text is entered. The same empty browser is expected again when an edit
    // takes the last frame away, except that the chart's caption then stays.
    void nothing_decoded_shows_an_empty_browser() {
        QVERIFY(!HScroll1->isEnabled());
        QCOMPARE(Label2->text(), QStringLiteral("0/0"));
        QVERIFY(Text3->toPlainText().isEmpty());
        QCOMPARE(MSChart1->bars(), nullptr);
        QVERIFY(Frame8->title().isEmpty());
        QVERIFY(Label3->text().isEmpty());
    }

    void pasting_three_frames_shows_frame_one_and_three_voltage_bars() {
        paste(ThreeFrames);
        QCOMPARE(form->table().FrameCount(), 3);
        QVERIFY(HScroll1->isEnabled());
        QCOMPARE(HScroll1->minimum(), 1);
        QCOMPARE(HScroll1->maximum(), 3);
        QCOMPARE(Label2->text(), QStringLiteral("1/3"));
        QCOMPARE(Text3->toPlainText(), FrameOneText);
        // Each bar is the middle of the decoded range: frame 1 reads 6.9 V to 7.0 V, so its bar is
        // 6.95.
        QCOMPARE(bar_values(), (QList<double>{6.95, 5.5, 8.45}));
        QCOMPARE(frame_axis_labels(),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        // The line of lows belongs to grouped bars. With three frames each has a bar of its own,
        // so there is none.
        QCOMPARE(MSChart1->lows()->count(), 0);
        QCOMPARE(Frame8->title(), QStringLiteral("Battery Voltage"));
        const auto axes = MSChart1->chart()->axes(Qt::Vertical);
        auto* value_axis = qobject_cast<QValueAxis*>(axes.front());
        QCOMPARE(value_axis->titleText(), QStringLiteral("V"));
        // The axis must include 0 and the tallest bar of 8.45, but must not leave most of the
        // chart empty. The limit of 12 leaves room for rounding up to an even step.
        QVERIFY(value_axis->min() <= 0 && value_axis->max() >= 8.45 && value_axis->max() <= 12);
    }

    // After the paste the cursor stands on the empty last line, so the typed characters form a
    // line of their own. The frame count is checked after every key, which also shows that nine
    // characters do not yet make a frame.
    void a_frame_typed_key_by_key_is_found_at_its_tenth_character_and_shown() {
        paste(ThreeFrames);
        const QString typed = QStringLiteral("t1 lcak xa1a");
        int characters = 0;
        for (const QChar c : typed) {
            QTest::keyClick(Text2, c.toLatin1());
            // Spaces are not counted, because the decoder passes over them: the typed text has 12
            // characters but 10 that matter.
            if (c != QLatin1Char(' ')) {
                ++characters;
            }
            // Stays at 3 up to the ninth character and becomes 4 with the tenth.
            QCOMPARE(form->table().FrameCount(), characters < 10 ? 3 : 4);
        }
        QCOMPARE(Label2->text(), QStringLiteral("4/4"));
        QVERIFY(Text3->toPlainText().startsWith(QStringLiteral("CW beacon: T1LCAKXA1A\n")));
        QCOMPARE(MSChart1->marked_frame(), 4);
        QCOMPARE(bar_values().size(), 4);
        QCOMPARE(bar_values().back(), 7.05);
        // One more space changes no frame.
        QTest::keyClick(Text2, ' ');
        QCOMPARE(form->table().FrameCount(), 4);
    }

    void deleting_the_selected_last_frame_selects_the_new_last() {
        paste(ThreeFrames);
        HScroll1->setValue(3);
        QCOMPARE(Label2->text(), QStringLiteral("3/3"));
        // Blocks count from 0, so block 2 is the third line. The edit goes through a cursor on the
        // document, not through the keyboard, and must be decoded all the same.
        QTextCursor cursor(Text2->document()->findBlockByNumber(2));
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.removeSelectedText();
        QCOMPARE(form->table().FrameCount(), 2);
        QCOMPARE(HScroll1->maximum(), 2);
        // The selected frame 3 no longer exists, so the selection falls back to the new last frame
        // and not to the first.
        QCOMPARE(Label2->text(), QStringLiteral("2/2"));
        QVERIFY(Text3->toPlainText().startsWith(QStringLiteral("CW beacon: T1AVZSXN1A\n")));
        QCOMPARE(bar_values(), (QList<double>{6.95, 5.5}));
    }

    void keystrokes_anywhere_in_a_long_log_leave_the_chart_of_the_whole_log() {
        // Grouped bars, unknown codes among them: each keystroke changes only a few frames, and
        // the chart must be what the whole table gives, down to every bar.
        QString log;
        // Every seventh line, starting with the first, has the code 6, which is unknown for the
        // system current. The known and unknown codes are mixed so that groups of both kinds sit
        // next to each other.
        for (int i = 0; i < 3000; ++i) {
            log += i % 7 == 0 ? QStringLiteral("T1K6AJXA05\n") : QStringLiteral("T1KCAJXA05\n");
        }
        Text2->setPlainText(log);
        option(Quantity::SystemCurrent)->click();
        // Computes the chart anew from the whole table and compares it with the one that was
        // updated edit by edit. First the data, then the bar heights for the layout in use. A
        // failure names the last edit, but leaves only the lambda.
        const auto same_as_whole = [&](const char* after) {
            const orvane::ui::ChartData whole =
                orvane::ui::chart_data(form->table(), Quantity::SystemCurrent);
            QVERIFY2(MSChart1->data() == whole, after);
            const std::vector<double> heights =
                orvane::ui::bar_heights(whole.values, MSChart1->layout());
            QVERIFY2(bar_values() == QList<double>(heights.begin(), heights.end()), after);
        };
        // The first line, one in the middle and one near the end, since updates at the borders of
        // the log are the likeliest to go wrong. Line breaks added in earlier rounds shift the
        // later lines, so the numbers are positions in the text as it is then.
        for (const int line : {0, 1500, 2999}) {
            QTextCursor cursor(Text2->document()->findBlockByNumber(line));
            cursor.movePosition(QTextCursor::EndOfBlock);
            Text2->setTextCursor(cursor);
            // Leaves nine characters on the line, so the frame disappears and all later frames
            // move up by one.
            QTest::keyClick(Text2, Qt::Key_Backspace);
            same_as_whole("a frame taken out");
            QTest::keyClicks(Text2, QStringLiteral("5"));
            same_as_whole("the frame typed again");
            cursor.movePosition(QTextCursor::StartOfBlock);
            // Three characters on from the start is just before the fourth, which is the code of
            // the system current: T1KCAJXA05 becomes T1K6AJXA05.
            cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
            Text2->setTextCursor(cursor);
            QTest::keyClick(Text2, Qt::Key_Delete);
            QTest::keyClicks(Text2, QStringLiteral("6"));
            same_as_whole("a code made unknown");
            // The cursor is after the fourth character, so the line splits into T1K6 and AJXA05
            // and neither part is a frame.
            QTest::keyClick(Text2, Qt::Key_Return);
            same_as_whole("a line broken in two");
        }
        // Each of the three rounds loses one frame to the broken line: 3000 - 3 = 2997.
        QCOMPARE(form->table().FrameCount(), 2997);
    }

    void shift_enter_breaks_the_line_so_later_lines_show_their_own_frame() {
        Text2->setPlainText(QStringLiteral("T1ACAJXA05\nT1BCAJXA05\nT1ZCAJXA05"));
        QTextCursor cursor(Text2->document()->firstBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        Text2->setTextCursor(cursor);
        // By default the box answers Shift+Enter with a line separator inside the same block. The
        // window must make a real new block of it, or block numbers and decoded lines would drift
        // apart from here on.
        QTest::keyClick(Text2, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(Text2, QStringLiteral("QSB"));
        // The raw text is searched because the plain text turns a line separator into a line feed
        // and would hide it.
        QVERIFY(!Text2->document()->toRawText().contains(QChar(QChar::LineSeparator)));
        QCOMPARE(Text2->document()->blockCount(), 4);
        QCOMPARE(form->table().FrameCount(), 3);
        // Each frame line, and the line Shift+Enter made, shows its own frame or none.
        const QList<std::pair<int, QString>> lines{
            {0, QStringLiteral("1/3")}, {2, QStringLiteral("2/3")}, {3, QStringLiteral("3/3")}};
        for (const auto& [line, position] : lines) {
            Text2->setTextCursor(QTextCursor(Text2->document()->findBlockByNumber(line)));
            QCOMPARE(Label2->text(), position);
            QVERIFY(
                Text3->toPlainText().contains(Text2->document()->findBlockByNumber(line).text()));
        }
    }

    // Both separators must end up as the same text and frames as line feeds. The text pasted with
    // line feeds is kept first and serves as the measure for the other two.
    void a_pasted_line_or_paragraph_separator_is_a_line_break() {
        const QString lines = QStringLiteral("T1ACAJXA05\nQSB\nT1BCAJXA05\nT1ZCAJXA05\n");
        paste(lines);
        const QString with_line_feeds = Text2->toPlainText();
        const int frames = form->table().FrameCount();
        QCOMPARE(frames, 3);
        for (const QChar separator :
             {QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)}) {
            Text2->clear();
            QString pasted = lines;
            pasted.replace(QLatin1Char('\n'), separator);
            paste(pasted);
            QCOMPARE(Text2->toPlainText(), with_line_feeds);
            QCOMPARE(form->table().FrameCount(), frames);
            Text2->setTextCursor(QTextCursor(Text2->document()->findBlockByNumber(3)));
            QCOMPARE(Label2->text(), QStringLiteral("3/3"));
        }
    }

    void the_chart_follows_the_selected_quantity_across_edits() {
        paste(ThreeFrames);
        // A radio button takes clicks only on its indicator and caption. The point near the left
        // edge hits it, while the middle of a wide button might not.
        QTest::mouseClick(option(Quantity::Uptime), Qt::LeftButton, {}, QPoint(6, 6));
        QVERIFY(option(Quantity::Uptime)->isChecked());
        QCOMPARE(Frame8->title(), QStringLiteral("Uptime"));
        // The last two characters are the uptime in base 36: 05 is 5, 1A is 1 * 36 + 10 = 46 and
        // 0Z is 35. The frame pasted below ends in 10, which is 36.
        QCOMPARE(bar_values(), (QList<double>{5, 46, 35}));
        QCOMPARE(MSChart1->data().quantity, Quantity::Uptime);

        // Goes in at the cursor, after the three frames. The new frame must be drawn in the chosen
        // quantity and not bring the voltage back.
        paste(QStringLiteral("T1KCAJXA10\r\n"));
        QVERIFY(option(Quantity::Uptime)->isChecked());
        QCOMPARE(Frame8->title(), QStringLiteral("Uptime"));
        QCOMPARE(bar_values(), (QList<double>{5, 46, 35, 36}));

        // Keyboard selection within the group redraws as well.
        option(Quantity::BatteryTemperature)->setFocus();
        QTest::keyClick(option(Quantity::BatteryTemperature), Qt::Key_Space);
        QCOMPARE(Frame8->title(), QStringLiteral("Battery temperature"));
        QCOMPARE(bar_values(), (QList<double>{22.5, 0, 22.5, 22.5}));
    }

    void a_decode_without_frames_empties_the_browser_and_keeps_the_caption() {
        paste(ThreeFrames);
        // Neither line decodes: the first is ordinary text and the second has nine characters, one
        // short of a frame.
        Text2->setPlainText(QStringLiteral("QSB, 73 de QZ4KLM\nT1KCAJXA0"));
        QCOMPARE(form->table().FrameCount(), 0);
        QVERIFY(!HScroll1->isEnabled());
        QCOMPARE(Label2->text(), QStringLiteral("0/0"));
        QVERIFY(Text3->toPlainText().isEmpty());
        QCOMPARE(MSChart1->bars(), nullptr);
        QCOMPARE(Frame8->title(), QStringLiteral("Battery Voltage"));
        // Frames coming back are shown again from the start.
        Text2->setPlainText(QStringLiteral("T1KCAJXA05"));
        QCOMPARE(Label2->text(), QStringLiteral("1/1"));
        QCOMPARE(Text3->toPlainText(), FrameOneText);
    }

    void lines_end_at_every_break_the_user_sees() {
        // LF, CR LF and a lone CR each end a line in the box, so each line is a frame.
        paste(QStringLiteral("T1KCAJXA05\nT1KCAJXA06\r\nT1KCAJXA07\rT1KCAJXA08"));
        QCOMPARE(form->table().FrameCount(), 4);
    }

    void ten_thousand_frames_can_all_be_browsed() {
        Text2->setPlainText(many_frames(10000));
        QCOMPARE(HScroll1->maximum(), 10000);
        QCOMPARE(Label2->text(), QStringLiteral("1/10000"));
        // Jumps from the first frame to the last, so the large range is tested at both ends.
        QTest::keyClick(HScroll1, Qt::Key_End);
        QCOMPARE(Label2->text(), QStringLiteral("10000/10000"));
        QVERIFY(Text3->toPlainText().startsWith(QStringLiteral("CW beacon: T1PCAJXA")));
        // The position stays readable beside the status line and the scroll bar.
        QVERIFY(Label2->width() >= Label2->fontMetrics().horizontalAdvance(Label2->text()));
        QVERIFY(Label2->geometry().right() < HScroll1->geometry().left());
        QVERIFY(Label3->geometry().right() < Label2->geometry().left());
        // More frames than pixel columns: one bar per column, each frame in exactly one.
        const orvane::ui::BarLayout layout = MSChart1->layout();
        QCOMPARE(layout.frames, 10000);
        QVERIFY(layout.grouped());
        // With at most 625 bars each stands for 16 frames or more on average, and with more than
        // 400 for fewer than 25.
        QVERIFY(layout.bars > 400 && layout.bars <= 625);
        QCOMPARE(MSChart1->bars()->count(), layout.bars);
        const QStringList labels = frame_axis_labels();
        // The number of labels must stay small enough to read, however many frames there are, and
        // the last must still name the last frame.
        QVERIFY2(labels.size() >= 3 && labels.size() <= 15, qPrintable(labels.join(' ')));
        QCOMPARE(labels.back(), QStringLiteral("10000"));
        // The line of each column's low keeps every dip visible.
        QCOMPARE(MSChart1->lows()->count(), layout.bars);
    }

    // A closed main window must not end the program while the Info window is open. Only closing
    // that one too may let the event loop return.
    void exit_closes_the_window_and_an_open_info_window_keeps_running() {
        // The program's own event loop decides when the last window has gone.
        QSignalSpy last_window(qApp, &QGuiApplication::lastWindowClosed);
        action("MnuInfo")->trigger();
        // A guarded pointer, because the window may be deleted when it closes. A plain pointer
        // could not be tested afterwards.
        QPointer<Form2> info = form->info_window();
        QVERIFY(info && info->isVisible());
        bool running_after_exit = false;
        bool timed_out = false;
        // The timers' context ends with this test, so that none fires into a later one.
        QObject in_this_test;
        // Runs once exec has started. The text is empty, so no question about unsaved text gets in
        // the way.
        QTimer::singleShot(0, &in_this_test, [&] { action("MnuExit")->trigger(); });
        // By now the main window should be gone. The state is stored and not checked here, because
        // a failed check inside the lambda would not end the test, and the Info window must be
        // closed in any case for exec to return.
        QTimer::singleShot(100, &in_this_test, [&] {
            running_after_exit =
                !form->isVisible() && info && info->isVisible() && last_window.count() == 0;
            info->close();
        });
        // Ends the event loop if closing the Info window does not, so that a failure is reported
        // and the test does not hang.
        QTimer::singleShot(5000, &in_this_test, [&] {
            timed_out = true;
            QApplication::quit();
        });
        QApplication::exec();
        QVERIFY(running_after_exit);
        QVERIFY(!timed_out);
        QCOMPARE(last_window.count(), 1);
        // The deletion of a closed window is carried out by the event loop, so it may come a
        // little after exec has returned.
        QTRY_VERIFY(info.isNull());
    }

    void choosing_info_twice_shows_one_window() {
        action("MnuInfo")->trigger();
        Form2* first = form->info_window();
        action("MnuInfo")->trigger();
        QCOMPARE(form->info_window(), first);
        int shown = 0;
        // Counts the windows of the whole application, so a second one is found even if the main
        // window no longer points to it.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            shown += qobject_cast<Form2*>(window) != nullptr;
        }
        QCOMPARE(shown, 1);
    }

    void the_info_window_shows_name_callsign_and_version() {
        action("MnuInfo")->trigger();
        Form2* info = form->info_window();
        QCOMPARE(info->windowTitle(), QStringLiteral(" Info"));
        QCOMPARE(info->size(), QSize(433, 200));
        QCOMPARE(info->palette().color(QPalette::Window), QColor(Qt::white));
        // The label names overlap with those in the main window, so the search starts from the
        // Info window.
        const auto text_of = [&](const char* name) {
            return info->findChild<QLabel*>(QString::fromLatin1(name))->text();
        };
        QCOMPARE(text_of("Label2"), QStringLiteral("Version Ver. 1.0    (September 24, 2014)"));
        QCOMPARE(text_of("Label1"), QStringLiteral("ORVANE CW SAFE Mode Telemetry Decoder"));
        QCOMPARE(text_of("Label8"), QStringLiteral("QZ4KLM"));
        QCOMPARE(text_of("Label6"), QStringLiteral("Homepage:"));
        QCOMPARE(text_of("Label7"), QStringLiteral("e-mail:"));
        for (QLabel* label : info->findChildren<QLabel*>()) {
            // Every label with text must be wide enough for it in the font in use. Labels without
            // text, such as one that holds a picture, are passed over.
            if (!label->text().isEmpty()) {
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                         qPrintable(label->text()));
            }
        }
        QVERIFY(!info->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
    }

    void the_menu_names_its_items_and_keys() {
        QCOMPARE(action("MnuExit")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QCOMPARE(action("Open")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QStringList menus;
        for (QAction* item : form->menuBar()->actions()) {
            // The icon text is the menu text without its mnemonic mark and trailing dots, so the
            // check does not depend on which letter is underlined.
            menus << item->iconText();
        }
        QCOMPARE(menus, (QStringList{QStringLiteral("File"), QStringLiteral("TLM File"),
                                     QStringLiteral("Info")}));
        QCOMPARE(action("WriteCSVFile")->iconText(), QStringLiteral("Write CSV File"));
        QCOMPARE(action("MnuExit")->iconText(), QStringLiteral("Exit"));
    }

    // Asks the accessibility interface itself and not the widget properties, so names that Qt
    // derives from captions are checked as well.
    void screen_readers_hear_names_and_descriptions() {
        paste(ThreeFrames);
        const auto name = [](QObject* object) {
            return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
        };
        const auto description = [](QObject* object) {
            return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Description);
        };
        QCOMPARE(name(Text2), QStringLiteral("Beacon text"));
        QCOMPARE(name(Text3), QStringLiteral("Decoded frame"));
        QCOMPARE(name(HScroll1), QStringLiteral("Frame selector"));
        QCOMPARE(name(MSChart1), QStringLiteral("Telemetry chart"));
        // The range is taken from the bars 6.95, 5.5 and 8.45: the lowest and the highest, not the
        // first and the last.
        QCOMPARE(description(MSChart1),
                 QStringLiteral("Battery Voltage of 3 frames, 5.5 V to 8.45 V"));
        QCOMPARE(name(option(Quantity::Uptime)), QStringLiteral("Uptime"));
        QCOMPARE(name(Label2), QStringLiteral("1/3"));
        QCOMPARE(description(Label2), QStringLiteral("Frame position"));
        QCOMPARE(description(Label3), QStringLiteral("Status"));
        QCOMPARE(name(Command1()), QStringLiteral("Save a picture of the window"));
        QCOMPARE(Command1()->text(), QStringLiteral("S"));
    }

    void tab_visits_every_control_in_order_from_the_input() {
        // The frame selector is disabled without frames, and Tab passes over disabled widgets. The
        // paste makes it part of the round.
        paste(ThreeFrames);
        // Keyboard focus is only given to a widget in the active window. Without this, focusWidget
        // could be null.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), Text2);
        QStringList visited;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        // A group of radio buttons takes one Tab stop, at the checked button. The sixth Tab comes
        // back to the input, which closes the round.
        QCOMPARE(visited, (QStringList{QStringLiteral("Option1_1"), QStringLiteral("Text3"),
                                       QStringLiteral("MSChart1"), QStringLiteral("HScroll1"),
                                       QStringLiteral("Command1"), QStringLiteral("Text2")}));
        // Tab never went into the beacon text.
        QVERIFY(!Text2->toPlainText().contains(QLatin1Char('\t')));
    }

    void opening_a_file_decodes_it_and_undo_brings_back_the_old_text() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        // The three bytes in front are the UTF-8 byte order mark. The first line counts as a frame
        // only if the mark is left out of the text.
        QVERIFY(write_bytes(path, "\xEF\xBB\xBFt1 kcaj xa05\r\nQSB\r\nT1AVZSXN1A\r\n"));
        // Setting the text clears the undo history, so the Undo below can only take back the
        // loading of the file.
        Text2->setPlainText(QStringLiteral("T1ZCBJXB0Z"));
        QVERIFY(form->load_file(path));
        QCOMPARE(form->table().FrameCount(), 2);
        QCOMPARE(Text3->toPlainText(), FrameOneText);
        Text2->undo();
        QCOMPARE(Text2->toPlainText(), QStringLiteral("T1ZCBJXB0Z"));
    }

    void a_file_that_cannot_be_read_is_named_and_the_text_stays() {
        paste(ThreeFrames);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing.txt"));
        // Made before the call that brings up the box, so that it is there to answer it.
        MessageBoxCatcher box;
        QVERIFY(!form->load_file(path));
        QCOMPARE(box.title, QStringLiteral("Error"));
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(path)), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("No such file")), qPrintable(box.text));
        // The CRs are taken out on both sides, since the box does not keep the CR of the pasted
        // text.
        QCOMPARE(plain(Text2->toPlainText()), plain(ThreeFrames));
        QCOMPARE(form->table().FrameCount(), 3);
    }

    void dropping_a_file_on_the_window_loads_it() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dropped.txt"));
        QVERIFY(write_bytes(path, "T1AVZSXN1A\nT1KCAJXA05\n"));
        QMimeData mime;
        // The drop offers both a file address and plain text. Left to itself, the box would insert
        // the text, which here is the file name.
        mime.setUrls({QUrl::fromLocalFile(path)});
        mime.setText(path);
        // The viewport is the widget that receives drag and drop in a scrolling text box, so the
        // events go there and not to the box.
        QWidget* target = Text2->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // No real drag takes place, so the events are sent by hand: the enter event must be
        // accepted first, as Qt asks of a drop target.
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QCOMPARE(form->table().FrameCount(), 2);
        // The file's text, not its name, went into the box.
        QVERIFY(!Text2->toPlainText().contains(path));
        QCOMPARE(Label2->text(), QStringLiteral("1/2"));
    }

    void opening_a_recording_adds_its_lines_as_they_are_heard() {
        QTemporaryDir dir;
        const Recording recording = write_recording(dir, 3, 21);
        // The user's own text stays, and the first heard line starts a line of its own.
        Text2->setPlainText(QStringLiteral("T1KCAJXA05"));
        QSignalSpy progress(progress_bar(), &QProgressBar::valueChanged);
        // Notes, for each change of the text, whether the recording was still being read. One true
        // is enough to show that lines arrive as they are heard and not all at the end.
        QList<bool> read_on_when_heard;
        connect(Text2, &QPlainTextEdit::textChanged, this,
                [&] { read_on_when_heard << form->hearing().reading_recording(); });

        // Returns as soon as reading has begun. The lines come later through the event loop, so
        // the checks that follow see the window while it is busy.
        QVERIFY(form->hearing().open_recording(recording.path));
        QVERIFY(form->hearing().reading_recording());
        QVERIFY(!action("OpenRecording")->isEnabled());
        QVERIFY(!form->hearing().open_recording(recording.path)); // one at a time
        // The progress bar and Cancel take the status line's place, beside the other controls.
        QVERIFY(progress_bar()->isVisible() && cancel_button()->isVisible());
        const QRect client = form->centralWidget()->rect();
        for (QWidget* shown :
             {static_cast<QWidget*>(progress_bar()), static_cast<QWidget*>(cancel_button()),
              static_cast<QWidget*>(Label3)}) {
            // Each of the three status widgets must lie within the client area and clear of the
            // controls beside it, since they share one narrow row.
            QVERIFY(client.contains(shown->geometry()));
            for (QWidget* other : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(HScroll1),
                                   static_cast<QWidget*>(Command1())}) {
                QVERIFY2(!shown->geometry().intersects(other->geometry()),
                         qPrintable(shown->objectName() + " " + other->objectName()));
            }
        }
        QVERIFY(!progress_bar()->geometry().intersects(Label3->geometry()));
        QVERIFY(!progress_bar()->geometry().intersects(cancel_button()->geometry()));
        // The caption needs 8 pixels to spare for the frame of the button.
        QVERIFY(cancel_button()->fontMetrics().horizontalAdvance(cancel_button()->text()) + 8 <=
                cancel_button()->width());
        QVERIFY2(Label3->text().startsWith(QStringLiteral("Reading pass21.wav")),
                 qPrintable(Label3->text()));

        // Runs the event loop until the reading ends, with 20 seconds as the limit. The lines and
        // the progress arrive during this wait.
        QTRY_VERIFY_WITH_TIMEOUT(!form->hearing().reading_recording(), 20000);
        QCOMPARE(input_lines(), QStringList{QStringLiteral("T1KCAJXA05")} + recording.lines);
        // The 20 seconds of audio after the last beacon leave time for lines to come out before
        // the file ends.
        QVERIFY2(read_on_when_heard.contains(true), "no line came before the file's end");
        QCOMPARE(form->table().FrameCount(), 4);
        QCOMPARE(HScroll1->maximum(), 4);
        QCOMPARE(bar_values().size(), 4);
        QCOMPARE(MSChart1->data().quantity, Quantity::BatteryVoltage);
        QVERIFY(!progress.isEmpty());
        // The bar must reach its end and not stop at the last step before it.
        QCOMPARE(progress.last().front().toInt(), progress_bar()->maximum());
        QVERIFY(!progress_bar()->isVisible() && !cancel_button()->isVisible());
        QCOMPARE(Label3->text(),
                 QStringLiteral("pass21.wav: 3 beacon lines heard, 3 new in the logbook"));
        QVERIFY(action("OpenRecording")->isEnabled());
        // A heard line is edited like a typed one, and undone one line at a time.
        Text2->undo();
        QCOMPARE(form->table().FrameCount(), 3);
    }

    void the_browser_follows_new_lines_only_from_the_last_frame() {
        form->append_heard_line(heard("T1KCAJXA05"));
        form->append_heard_line(heard("T1AVZSXN1A"));
        QCOMPARE(Label2->text(), QStringLiteral("2/2"));
        // Moving away from the last frame means that the user is looking at something, so the next
        // heard line must not take the view away. Frame 1 stays and only the total grows, to 1/3.
        HScroll1->setValue(1);
        form->append_heard_line(heard("T1ZCBJXB0Z"));
        QCOMPARE(Label2->text(), QStringLiteral("1/3"));
    }

    void a_line_heard_while_the_user_types_goes_above_the_typing() {
        Text2->setPlainText(QStringLiteral("T1KCAJXA05\nt1 avz"));
        Text2->moveCursor(QTextCursor::End);
        // The last line is unfinished and has the cursor, so the heard line goes in above it. If
        // it went to the end, the two would run together or the typing would be cut in two.
        form->append_heard_line(heard("T1ZCBJXB0Z"));
        QCOMPARE(Text2->toPlainText(), QStringLiteral("T1KCAJXA05\nT1ZCBJXB0Z\nt1 avz"));
        // A whole beacon on the last line is not being typed any more: the next one follows it.
        Text2->setPlainText(QStringLiteral("T1KCAJXA05"));
        Text2->moveCursor(QTextCursor::End);
        form->append_heard_line(heard("T1ZCBJXB0Z"));
        // A complete last line gets a line break, and the heard line ends with one of its own, so
        // that the cursor is left on an empty line.
        QCOMPARE(Text2->toPlainText(), QStringLiteral("T1KCAJXA05\nT1ZCBJXB0Z\n"));
        Text2->setPlainText(QStringLiteral("T1KCAJXA05\nt1 avz"));
        Text2->moveCursor(QTextCursor::End);
        form->append_heard_line(heard("T1ZCBJXB0Z"));
        // The loop goes over a QByteArray because a plain string literal would also yield its
        // closing zero byte as a key.
        for (const char c : QByteArray("sxn1a")) {
            QTest::keyClick(Text2, c);
        }
        // The typing goes on where it was and completes T1AVZSXN1A, so the count is 3: the first
        // line, the heard one and the typed one.
        QCOMPARE(Text2->toPlainText(), QStringLiteral("T1KCAJXA05\nT1ZCBJXB0Z\nt1 avzsxn1a"));
        QCOMPARE(form->table().FrameCount(), 3);
    }

    void cancel_stops_reading_and_keeps_the_lines_heard() {
        QTemporaryDir dir;
        // Thirty lines make the recording long enough for the cancel to come while there is still
        // something to read.
        const Recording recording = write_recording(dir, 30, 22);
        QVERIFY(form->hearing().open_recording(recording.path));
        // Waits for the first line, so that the cancel has something to keep.
        QTRY_VERIFY_WITH_TIMEOUT(!input_lines().isEmpty(), 20000);
        QTest::mouseClick(cancel_button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form->hearing().reading_recording(), 5000);
        const QStringList kept = input_lines();
        QVERIFY2(kept.size() < recording.lines.size(), qPrintable(QString::number(kept.size())));
        // What was kept must be the beginning of the recording, without a gap or a changed line.
        QCOMPARE(kept, recording.lines.first(kept.size()));
        QCOMPARE(form->table().FrameCount(), kept.size());
        QVERIFY2(Label3->text().startsWith(QStringLiteral("pass22.wav: cancelled, ")),
                 qPrintable(Label3->text()));
        QVERIFY(!progress_bar()->isVisible());
        // Nothing more arrives after the cancel.
        QTest::qWait(200);
        QCOMPARE(input_lines(), kept);
    }

    // The refusal must leave the running recording alone: it is still read, the status line is
    // unchanged, and no line of the second one turns up after the cancel.
    void a_second_recording_while_one_is_read_is_refused_with_what_to_do() {
        QTemporaryDir dir;
        const Recording first = write_recording(dir, 30, 24);
        const Recording second = write_recording(dir, 1, 25);
        // Goes through open_file, the way that also takes logs, and not straight to the hearing
        // controller.
        QVERIFY(form->open_file(first.path));
        QVERIFY(form->hearing().reading_recording());
        const QString status = Label3->text();
        {
            MessageBoxCatcher box;
            QVERIFY(!form->open_file(second.path));
            QTRY_COMPARE(box.boxes, 1);
            QCOMPARE(box.text,
                     QStringLiteral("A recording is being read; cancel it or wait until it ends."));
        }
        // The first recording is still the one read.
        QVERIFY(form->hearing().reading_recording());
        QCOMPARE(Label3->text(), status);
        QTest::mouseClick(cancel_button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form->hearing().reading_recording(), 5000);
        QVERIFY(!input_lines().contains(second.lines.front()));
    }

    // The rows for the test of the same name. An empty content stands for a file that is not
    // there.
    void a_recording_that_cannot_be_read_is_named_and_changes_nothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("No such file");
        QTest::newRow("not a sound")
            << QByteArray("T1KCAJXA05\r\n") << QStringLiteral("not a sound file");
    }
    void a_recording_that_cannot_be_read_is_named_and_changes_nothing() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pass.ogg"));
        if (!content.isEmpty()) {
            // Only rows with content write a file, so the first row leaves the path without one.
            QVERIFY(write_bytes(path, content));
        }
        paste(ThreeFrames);
        MessageBoxCatcher box;
        // True only means that reading was started. The failure is found afterwards, which is why
        // the box is waited for below.
        QVERIFY(form->hearing().open_recording(path));
        QTRY_COMPARE(box.title, QStringLiteral("Error"));
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(path)), qPrintable(box.text));
        QVERIFY2(box.text.contains(reason), qPrintable(box.text));
        QCOMPARE(plain(Text2->toPlainText()), plain(ThreeFrames));
        QCOMPARE(form->table().FrameCount(), 3);
        QCOMPARE(Label3->text(), QStringLiteral("pass.ogg could not be read"));
        QVERIFY(!form->hearing().reading_recording());
    }

    void unsure_characters_are_marked_until_the_user_corrects_them() {
        Text2->setPlainText(QStringLiteral("T1KCAJXA05"));
        // Marks the characters at 4 and 9, the Z and the last A of the second line.
        form->append_heard_line(heard("T1AVZSXN1A", {4, 9}));
        // The decoder reads the plain text: the marks are beside it.
        QCOMPARE(form->table().FrameCount(), 2);
        QCOMPARE(marked_characters(), (QStringList{QStringLiteral("Z"), QStringLiteral("A")}));
        // The first line has ten characters and a break, so the second starts at position 11.
        // Later positions are counted from here.
        const int line = Text2->document()->findBlockByNumber(1).position();
        QCOMPARE(tooltip_at(line + 4),
                 QStringLiteral("Heard as Z with 41% confidence; next best Q"));
        // The V before the marked Z is sure, so it has no tooltip.
        QCOMPARE(tooltip_at(line + 3), QString());
        // A screen reader hears where the marks are.
        QCOMPARE(QAccessible::queryAccessibleInterface(Text2)->text(QAccessible::Description),
                 QStringLiteral("2 unsure letters: line 2 position 5 (Z, 41 %, next Q), "
                                "line 2 position 10 (A, 41 %, next Q)"));

        // Edits elsewhere keep each mark on its character.
        QTextCursor start(Text2->document());
        // Puts 11 characters, line break included, before everything else. The mark on the Z moves
        // from 15 to 11 + 11 + 4 = 26.
        start.insertText(QStringLiteral("T1ZCBJXB0Z\n"));
        QCOMPARE(marked_characters(), (QStringList{QStringLiteral("Z"), QStringLiteral("A")}));
        QCOMPARE(Text2->extraSelections().front().cursor.anchor(), line + 11 + 4);
        // Typing right after a marked character neither spreads nor moves the mark.
        QTextCursor after(Text2->document()->findBlockByNumber(2));
        after.movePosition(QTextCursor::EndOfBlock);
        Text2->setTextCursor(after);
        // The last A is marked and the cursor stands right behind it. The new space must not
        // become part of the mark.
        QTest::keyClick(Text2, ' ');
        QCOMPARE(marked_characters(), (QStringList{QStringLiteral("Z"), QStringLiteral("A")}));

        // Typing over the unsure Z corrects it and takes its mark away.
        QTextCursor z(Text2->document());
        z.setPosition(line + 11 + 4);
        // Selects exactly the Z, so that the key replaces it as a user would overwrite a letter.
        z.setPosition(line + 11 + 5, QTextCursor::KeepAnchor);
        Text2->setTextCursor(z);
        QTest::keyClick(Text2, 'y');
        QCOMPARE(marked_characters(), QStringList{QStringLiteral("A")});
        QCOMPARE(Text2->document()->findBlockByNumber(2).text(), QStringLiteral("T1AVySXN1A "));
        QCOMPARE(form->table().FrameCount(), 3);
        // The first 21 characters are the 11 of the caption with its space and the 10 of the
        // beacon. The typed y is shown as Y here, while the text box above keeps it in lower case.
        QCOMPARE(form->table().slot(3).Text.substr(0, 21), std::string("CW beacon: T1AVYSXN1A"));
        // Deleting the other one takes its mark too; a new text drops them all.
        QTextCursor a(Text2->document()->findBlockByNumber(2));
        // The second mark is on the last character of the beacon, nine on from the start of the
        // line.
        a.setPosition(a.position() + 9);
        a.deleteChar();
        QVERIFY(marked_characters().isEmpty());
        form->append_heard_line(heard("T1KCAJXA06", {2}));
        QCOMPARE(marked_characters(), QStringList{QStringLiteral("K")});
        Text2->setPlainText(QStringLiteral("T1KCAJXA05"));
        QVERIFY(marked_characters().isEmpty());
        QCOMPARE(Text2->accessibleDescription(), QString());
    }

    void unsure_characters_of_a_noisy_recording_carry_the_mark() {
        QTemporaryDir dir;
        // Noise at -11 dB with this seed is meant to leave some characters unsure. The check
        // further down makes sure that it does, or the comparison would be one of two empty lists.
        const Recording recording = write_recording(dir, 8, 3, -11.0);
        const orvane::morse::AudioFileResult expected =
            orvane::morse::decode_audio_file(QFile::encodeName(recording.path).toStdString());
        QStringList unsure;
        for (const orvane::morse::HeardBeacon& beacon : expected.beacons) {
            for (const orvane::morse::CharGuess& guess : beacon.chars) {
                if (guess.uncertain) {
                    unsure << QString(QChar::fromLatin1(guess.best));
                }
            }
        }
        QVERIFY2(!unsure.isEmpty(), "the noise left the decoder sure of every character");
        QVERIFY(form->hearing().open_recording(recording.path));
        QTRY_VERIFY_WITH_TIMEOUT(!form->hearing().reading_recording(), 20000);
        QCOMPARE(input_lines().size(), static_cast<qsizetype>(expected.beacons.size()));
        QCOMPARE(marked_characters(), unsure);
    }

    void heard_frames_are_exported_and_captured_as_typed_ones() {
        QTemporaryDir dir;
        const Recording recording = write_recording(dir, 3, 23);
        QVERIFY(form->hearing().open_recording(recording.path));
        QTRY_VERIFY_WITH_TIMEOUT(!form->hearing().reading_recording(), 20000);
        QCOMPARE(form->table().FrameCount(), 3);
        const QString csv_path = in_folder(QStringLiteral("nubrel_telemetry.csv"));
        // Triggers the menu entry and reads back the file it wrote. An empty result means that the
        // file could not be opened.
        const auto export_csv = [&] {
            action("WriteCSVFile")->trigger();
            QFile csv(csv_path);
            return csv.open(QIODevice::ReadOnly) ? csv.readAll() : QByteArray();
        };
        const QByteArray heard_csv = export_csv();
        // Four line ends: the header and three frames.
        QCOMPARE(heard_csv.count('\n'), 4);
        QTest::mouseClick(Command1(), Qt::LeftButton);
        QVERIFY2(Label3->text().endsWith(QStringLiteral(".png saved")), qPrintable(Label3->text()));

        // The same lines put in as plain text must give the same file byte for byte, so nothing in
        // the export depends on a line having been heard.
        Text2->setPlainText(recording.lines.join(QLatin1Char('\n')));
        QCOMPARE(export_csv(), heard_csv);
    }

    void the_s_button_saves_the_client_area_as_a_png_in_the_program_folder() {
        paste(ThreeFrames);
        QVERIFY(Command1()->isVisible());
        QTest::mouseClick(Command1(), Qt::LeftButton);
        // The name has only the date in it, so a second picture on the same day would have the
        // same name. It gets _2 before the extension instead.
        const QString name = QStringLiteral("orvane_cw_%1.png")
                                 .arg(QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
        const QString path = in_folder(name);
        QCOMPARE(Label3->text(), path + QStringLiteral(" saved"));
        const QImage picture(path);
        // The picture is in device pixels, so on a screen with a scale of 2 it is twice as wide
        // and twice as high as the client area.
        QCOMPARE(picture.size(), form->centralWidget()->size() * form->devicePixelRatio());
        QCOMPARE(picture.format(), QImage::Format_Indexed8);
        QCOMPARE(qAlpha(picture.pixel(650, 300)), 0);   // the background, right of the chart
        QVERIFY(qAlpha(picture.pixel(20, 140)) == 255); // inside the decoded frame box
        // A second picture never replaces the first.
        QTest::mouseClick(Command1(), Qt::LeftButton);
        QCOMPARE(Label3->text(), in_folder(QString(name).replace(QStringLiteral(".png"),
                                                                 QStringLiteral("_2.png"))) +
                                     QStringLiteral(" saved"));
    }

    void the_settings_choose_the_capture_folder_and_the_button() {
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("Shots")));
        // The settings mix lower and upper case keys, spaces around the equals sign and a comment
        // line, and all of it has to be accepted.
        reopen_with_settings("# captures\r\nimage_path = Shots\r\nSCREENSHOT=yes\r\n");
        // A relative folder is taken from the program folder, and the path ends with a separator,
        // so that a file name can be put straight after it.
        QCOMPARE(form->image_path(), in_folder(QStringLiteral("Shots")) + QDir::separator());
        QVERIFY(Command1()->isVisible());
        QTest::mouseClick(Command1(), Qt::LeftButton);
        QVERIFY2(Label3->text().startsWith(in_folder(QStringLiteral("Shots/orvane_cw_"))),
                 qPrintable(Label3->text()));

        reopen_with_settings("SCREENSHOT = no\r\n");
        QVERIFY(!Command1()->isVisible());
        // A widget is also invisible when its parent is. This check shows that the button itself
        // was hidden.
        QVERIFY(Command1()->isHidden());
    }

    void a_capture_that_cannot_be_written_is_reported_and_leaves_no_file() {
        reopen_with_settings("IMAGE_PATH=missing/folder\r\n");
        MessageBoxCatcher box;
        QTest::mouseClick(Command1(), Qt::LeftButton);
        QTRY_COMPARE(box.title, QStringLiteral("Error"));
        QVERIFY2(box.text.contains(in_folder(QStringLiteral("missing/folder"))),
                 qPrintable(box.text));
        QVERIFY2(Label3->text().endsWith(QStringLiteral(" not saved")), qPrintable(Label3->text()));
        // The missing folder is not created either: not even its first part may exist afterwards.
        QVERIFY(!QFileInfo::exists(in_folder(QStringLiteral("missing"))));
    }

    void write_csv_file_writes_the_frames_into_the_program_folder() {
        paste(ThreeFrames);
        action("WriteCSVFile")->trigger();
        const QString path = in_folder(QStringLiteral("nubrel_telemetry.csv"));
        QCOMPARE(Label3->text(), path + QStringLiteral(" has been written"));
        QFile csv(path);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // Splitting at the line feed leaves the CR at the end of each line, which the last check
        // uses.
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QCOMPARE(lines.size(), 5); // header, three frames, nothing after the last CR LF
        QVERIFY(lines[0].startsWith("empty;Battery Voltage;System Current;"));
        // The fields are the values of the chart: 6.95 V, 250 mA, 22.5 degrees and an uptime of 5,
        // the same numbers that the bars show.
        QVERIFY(lines[1].startsWith("0;6.95;250;0;22.5;0;5;"));
        QVERIFY(lines[1].endsWith(";\r"));
    }

    void a_csv_that_cannot_be_written_is_reported() {
        paste(ThreeFrames);
        const QString path = in_folder(QStringLiteral("nubrel_telemetry.csv"));
        // A folder with the name of the CSV file stands in its way. This makes the write fail for
        // any user, while taking away write permission would not stop root.
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("nubrel_telemetry.csv")));
        MessageBoxCatcher box;
        action("WriteCSVFile")->trigger();
        QTRY_COMPARE(box.title, QStringLiteral("Error"));
        QVERIFY2(box.text.contains(path), qPrintable(box.text));
        QCOMPARE(Label3->text(), path + QStringLiteral(" has not been written"));
    }

    void a_long_status_is_shortened_but_read_out_whole() {
        // The folder part alone is 6 * 39 = 234 characters, far too long for the status line. It
        // is created first, so that the picture can be saved and the long message is one of
        // success.
        const QString deep = QStringLiteral("a-rather-long-folder-name-for-pictures/").repeated(6);
        QVERIFY(QDir(folder->path()).mkpath(deep));
        reopen_with_settings("IMAGE_PATH=" + deep.toUtf8() + "\r\n");
        QTest::mouseClick(Command1(), Qt::LeftButton);
        const QString full = QAccessible::queryAccessibleInterface(Label3)->text(QAccessible::Name);
        QVERIFY2(full.endsWith(QStringLiteral(".png saved")), qPrintable(full));
        QVERIFY(full.startsWith(QDir::toNativeSeparators(folder->path())));
        QVERIFY(Label3->fontMetrics().horizontalAdvance(Label3->text()) <= Label3->width());
        // The character is the ellipsis, the sign that the visible text was shortened. The whole
        // text stays in the accessible name and the tooltip.
        QVERIFY(Label3->text().contains(QChar(0x2026)));
        QCOMPARE(Label3->toolTip(), full);
    }

    void the_text_cursor_on_a_beacon_line_shows_its_frame() {
        paste(QStringLiteral("t1 kcaj xa05\r\nQSB 73\r\nT1AVZSXN1A\r\nT1 ZCBJ XB0Z\r\n"));
        // A paste keeps the frame shown; the cursor ends on the empty last line.
        QCOMPARE(Label2->text(), QStringLiteral("1/3"));
        const QList<std::pair<Qt::Key, QString>> moves = {
            {Qt::Key_Up, QStringLiteral("3/3")},   {Qt::Key_Up, QStringLiteral("2/3")},
            {Qt::Key_Up, QStringLiteral("2/3")}, // "QSB 73" is no frame
            {Qt::Key_Up, QStringLiteral("1/3")},   {Qt::Key_End, QStringLiteral("1/3")},
            {Qt::Key_Down, QStringLiteral("1/3")}, {Qt::Key_Down, QStringLiteral("2/3")},
        };
        for (const auto& [key, position] : moves) {
            QTest::keyClick(Text2, key);
            QCOMPARE(Label2->text(), position);
        }
        QVERIFY(Text3->toPlainText().startsWith(QStringLiteral("CW beacon: T1AVZSXN1A\n")));
        // A click on a line does the same.
        const QRect first = Text2->cursorRect(QTextCursor(Text2->document()->firstBlock()));
        QTest::mouseClick(Text2->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(Label2->text(), QStringLiteral("1/3"));
    }

    void opening_a_file_starts_at_its_first_frame_and_clears_the_status() {
        paste(many_frames(5));
        HScroll1->setValue(4);
        QTemporaryDir dir;
        const Recording recording = write_recording(dir, 1, 9);
        // Saving marks the text as unchanged, so that opening the recording below asks no
        // question. The line heard then makes it changed again.
        form->save_log(dir.filePath(QStringLiteral("five.txt")));
        QVERIFY(form->open_file(recording.path));
        QTRY_VERIFY_WITH_TIMEOUT(!form->hearing().reading_recording(), 20000);
        QVERIFY(!Label3->text().isEmpty());
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        QVERIFY(write_bytes(path, many_frames(8).toUtf8()));
        MessageBoxCatcher discard(QMessageBox::Discard); // the heard line is not saved
        QVERIFY(form->open_file(path));
        QCOMPARE(discard.boxes, 1);
        // The selector stood at frame 4 before. A newly opened log starts at its first frame and
        // does not keep the old position.
        QCOMPARE(Label2->text(), QStringLiteral("1/8"));
        QCOMPARE(Label3->text(), QString());
    }

    void file_dialogs_start_in_documents_when_the_program_folder_is_not_writable() {
        // /proc takes no new file even from root: as /usr/bin of an installed program for a user.
        form.reset();
        Form1 installed(QStringLiteral("/proc"));
        const QString documents =
            QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                .absolutePath();
        // The three menu entries that open a file dialog. Each must choose its starting folder by
        // the same rule.
        const std::array<QString, 3> actions = {
            QStringLiteral("Open"), QStringLiteral("OpenRecording"), QStringLiteral("SaveAs")};
        for (const QString& name : actions) {
            auto* item = installed.findChild<QAction*>(name);
            QVERIFY2(item != nullptr, qPrintable(name));
            FileDialogCatcher dialog;
            // The call comes back when the dialog has closed. The catcher was given no choice, so
            // it notes the folder and cancels.
            item->trigger();
            QCOMPARE(dialog.dialogs, 1);
            QVERIFY2(dialog.started_in == documents, qPrintable(name + ": " + dialog.started_in));
        }
    }

    void save_writes_the_text_as_a_utf8_log_and_the_title_stays() {
        QSignalSpy titles(form.get(), &QWidget::windowTitleChanged);
        // The text has a non-breaking space, CR LF breaks and a letter outside ASCII, the three
        // things that could change on the way to the file.
        paste(QStringLiteral("t1 kcaj\u00a0xa05\r\nT1AVZSXN1A\r\n\u00e9"));
        QCOMPARE(Label3->text(), QStringLiteral("The beacon text has unsaved changes"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pass.txt"));
        {
            // The block ends the catcher's life with the dialog it was made for, so that its timer
            // does not look for the next one.
            FileDialogCatcher dialog(path);
            QTest::keyClick(Text2, Qt::Key_S, Qt::ControlModifier); // no log yet: Save As
            QCOMPARE(dialog.dialogs, 1);
            QCOMPARE(dialog.started_in, QDir(folder->path()).absolutePath());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each break is a single line feed, and the non-breaking space is still there as C2 A0.
        // The plain text of the box would give an ordinary space in its place.
        QCOMPARE(file.readAll(), QByteArray("t1 kcaj\xC2\xA0xa05\nT1AVZSXN1A\n\xC3\xA9"));
        file.close();
        QCOMPARE(Label3->text(), QDir::toNativeSeparators(path) + " has been saved");
        QVERIFY(!Text2->document()->isModified());
        QCOMPARE(form->log_path(), path);

        // Ctrl+S writes to the same log without asking; the title never changes.
        QTest::keyClick(Text2, Qt::Key_X);
        QCOMPARE(Label3->text(), QStringLiteral("The beacon text has unsaved changes"));
        // Shortcuts need the window active again after the dialog.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        {
            // No dialog is expected. If one opened, this catcher would cancel it, so that the test
            // fails by the count and does not hang.
            FileDialogCatcher no_dialog;
            QTest::keyClick(Text2, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(no_dialog.dialogs, 0);
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray again = file.readAll();
        QVERIFY2(again.endsWith("\xC3\xA9x"), again.constData());
        file.close();
        // The title is watched from the beginning of the test, so a mark for unsaved text that
        // came and went would be noticed as well.
        QVERIFY(titles.isEmpty());
        QCOMPARE(form->windowTitle(),
                 QStringLiteral("ORVANE-1 CW SAFE Mode Telemetry Decoder [QZ4KLM]"));

        // Save As asks for a new name, starting where the last log went.
        const QString other = dir.filePath(QStringLiteral("copy.log"));
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        {
            FileDialogCatcher dialog(other);
            QTest::keyClick(Text2, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(dialog.dialogs, 1);
        }
        QVERIFY(QFile::exists(other));
        // After Save As the new file is the log, and a later Ctrl+S would write there.
        QCOMPARE(form->log_path(), other);
    }

    void a_log_that_cannot_be_written_is_reported_and_the_text_stays_unsaved() {
        paste(ThreeFrames);
        QTemporaryDir dir;
        QVERIFY(write_bytes(dir.filePath(QStringLiteral("file")), "x"));
        // The path uses a plain file as if it were a folder, so it cannot be created by any user,
        // root included.
        const QString path = dir.filePath(QStringLiteral("file/log.txt"));
        MessageBoxCatcher box;
        QVERIFY(!form->save_log(path));
        QVERIFY2(box.text.contains(QStringLiteral("could not be written")), qPrintable(box.text));
        QVERIFY(Text2->document()->isModified());
        QVERIFY(Label3->text().endsWith(QStringLiteral("has not been saved")));
        QCOMPARE(plain(Text2->toPlainText()), plain(ThreeFrames));
    }

    void exit_and_the_close_box_ask_about_text_not_saved() {
        paste(ThreeFrames);
        {
            // Each step answers the question in another way. Cancel must keep both the window and
            // the text.
            MessageBoxCatcher cancel(QMessageBox::Cancel);
            action("MnuExit")->trigger();
            QCOMPARE(cancel.boxes, 1);
            QVERIFY2(cancel.text.contains(QStringLiteral("not saved")), qPrintable(cancel.text));
            // Nothing was heard, so the question says nothing of heard lines.
            QVERIFY2(!cancel.text.contains(QStringLiteral("heard")), qPrintable(cancel.text));
        }
        QVERIFY(form->isVisible());
        QCOMPARE(plain(Text2->toPlainText()), plain(ThreeFrames));
        // Save writes the text first; Save As is cancelled, so the window stays.
        {
            // Two answers in a row: Save to the question, then Cancel in the file dialog, as the
            // text has no log yet. Nothing was written, so the window must not close.
            MessageBoxCatcher save(QMessageBox::Save);
            FileDialogCatcher cancel_dialog;
            QVERIFY(!form->close());
            QCOMPARE(cancel_dialog.dialogs, 1);
        }
        QVERIFY(form->isVisible());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("before_exit.txt"));
        {
            MessageBoxCatcher save(QMessageBox::Save);
            FileDialogCatcher dialog(path);
            QVERIFY(form->close());
        }
        QVERIFY(QFile::exists(path));
        // The closed window is only hidden, as the test owns it. It is shown again and changed, so
        // that the question comes up once more for Discard.
        form->show();
        QTest::keyClick(Text2, Qt::Key_X);
        {
            MessageBoxCatcher discard(QMessageBox::Discard);
            QVERIFY(form->close());
            QCOMPARE(discard.boxes, 1);
        }
    }

    void heard_lines_count_as_unsaved_and_opening_a_log_asks_first() {
        // A heard line arrives without a key press but exists nowhere else as text, so it must
        // count as a change like typing.
        form->append_heard_line(heard("T1AVZSXN1A", {4}));
        QVERIFY(Text2->document()->isModified());
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("log.txt"));
        QVERIFY(write_bytes(log, "T1KCAJXA05\n"));
        {
            MessageBoxCatcher cancel(QMessageBox::Cancel);
            QVERIFY(!form->open_file(log));
            QCOMPARE(cancel.boxes, 1);
            // The question tells how many heard lines would be lost, in the singular for one.
            QVERIFY2(cancel.text.contains(QStringLiteral("it holds 1 heard line.")),
                     qPrintable(cancel.text));
        }
        QCOMPARE(input_lines(), QStringList{QStringLiteral("T1AVZSXN1A")});
        // A drop asks the same way.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(log)});
        const QPoint at = Text2->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Sent before the catcher is made, since entering with a drag asks nothing. The question
        // belongs to the drop.
        QApplication::sendEvent(Text2->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        {
            MessageBoxCatcher discard(QMessageBox::Discard);
            QApplication::sendEvent(Text2->viewport(), &drop);
            QCOMPARE(discard.boxes, 1);
        }
        // Discard lets the log take the place of the heard line and does not add to it.
        QCOMPARE(input_lines(), QStringList{QStringLiteral("T1KCAJXA05")});
        QCOMPARE(form->log_path(), log);
    }

    void a_recording_into_changed_text_asks_and_discard_goes_back_to_the_saved_log() {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("log.txt"));
        QVERIFY(write_bytes(log, "T1KCAJXA05\n"));
        QVERIFY(form->open_file(log));
        QTextCursor end(Text2->document());
        end.movePosition(QTextCursor::End);
        // The log ends with a line break, so this becomes a line of its own and the change that
        // Discard is to drop.
        end.insertText(QStringLiteral("T1ZCBJXB0Z"));
        const Recording recording = write_recording(dir, 1, 31);
        {
            MessageBoxCatcher discard(QMessageBox::Discard);
            QVERIFY(form->open_file(recording.path));
            QCOMPARE(discard.boxes, 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!form->hearing().reading_recording(), 20000);
        // The typed line is gone, the line of the log is back, and the heard line follows it.
        // Discard thus returns to the saved log and not to an empty text.
        QCOMPARE(input_lines(), QStringList{QStringLiteral("T1KCAJXA05")} + recording.lines);
        QVERIFY(Text2->document()->isModified());
    }

    void a_recording_that_cannot_be_read_is_refused_before_anything_is_asked() {
        paste(QStringLiteral("T1KCAJXA05\nT1ZCBJXB0Z"));
        QTemporaryDir dir;
        const QString not_sound = dir.filePath(QStringLiteral("pass.wav"));
        QVERIFY(write_bytes(not_sound, "T1KCAJXA05\n"));
        const QString missing = dir.filePath(QStringLiteral("gone.ogg"));
        // Three ways to fail: a file that is no sound, a file that is missing and a folder with
        // the name of a sound file. Each has its own reason in the message.
        const std::array<std::pair<QString, QString>, 3> cases = {{
            {not_sound, QStringLiteral("not a sound file")},
            {missing, QStringLiteral("No such file")},
            {dir.path() + QStringLiteral("/folder.wav"), QStringLiteral("Is a folder")},
        }};
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.wav")));
        for (const auto& [path, reason] : cases) {
            // Discard would drop the typed lines if the question came first.
            MessageBoxCatcher box(QMessageBox::Discard);
            QVERIFY(!form->open_file(path));
            // Exactly one box, the error. A second one would be the question about unsaved text.
            QCOMPARE(box.boxes, 1);
            QVERIFY2(box.text.contains(reason), qPrintable(box.text));
            QVERIFY(!form->hearing().reading_recording());
            QCOMPARE(input_lines(),
                     (QStringList{QStringLiteral("T1KCAJXA05"), QStringLiteral("T1ZCBJXB0Z")}));
        }
    }

    void cancelling_the_recording_start_keeps_the_changed_text() {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("log.txt"));
        QVERIFY(write_bytes(log, "T1KCAJXA05\n"));
        QVERIFY(form->open_file(log));
        QTextCursor end(Text2->document());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("T1ZCBJXB0Z"));
        const Recording recording = write_recording(dir, 1, 31);
        FileDialogCatcher dialog(recording.path);
        // Whatever comes first, the unsaved question gets Discard and the start question
        // Cancel: the recording is not read, so the typed line must stay.
        QObject in_this_test;
        int unsaved_questions = 0;
        // Looks every 10 ms for the window that is waiting for an answer. A message box gets
        // Discard and is counted, the file dialog is left to its catcher, and any other dialog is
        // taken as the start question, which is rejected and ends the search.
        std::function<void()> answer = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // A message box is a dialog too, so it has to be tested for first. Otherwise it would
            // be rejected as the start question and not counted.
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                ++unsaved_questions;
                box->button(QMessageBox::Discard)->click();
            } else if (modal != nullptr && qobject_cast<QFileDialog*>(modal) == nullptr) {
                qobject_cast<QDialog*>(modal)->reject();
                return;
            }
            QTimer::singleShot(10, &in_this_test, answer);
        };
        // Started before the menu entry is triggered, because that call does not return until the
        // last dialog is closed.
        QTimer::singleShot(0, &in_this_test, answer);
        action("OpenRecording")->trigger();
        QVERIFY(!form->hearing().reading_recording());
        QCOMPARE(input_lines(),
                 (QStringList{QStringLiteral("T1KCAJXA05"), QStringLiteral("T1ZCBJXB0Z")}));
        QVERIFY(Text2->document()->isModified());
        QCOMPARE(unsaved_questions, 0); // nothing would be dropped, so nothing is asked
    }

    void open_recent_lists_the_last_eight_files_and_dialogs_start_where_they_were_left() {
        QTemporaryDir dir;
        QStringList logs;
        // Log number i has i frames, so the frame count alone tells which log is open. Nothing is
        // changed in between, so no question comes up.
        for (int i = 1; i <= 9; ++i) {
            logs << dir.filePath(QStringLiteral("log%1.txt").arg(i));
            QVERIFY(write_bytes(logs.last(), many_frames(i).toUtf8()));
            QVERIFY(form->open_file(logs.last()));
        }
        auto* recent = form->findChild<QMenu*>(QStringLiteral("OpenRecent"));
        QVERIFY(recent != nullptr);
        // The menu is filled when it is about to show. Sending the signal does that without
        // opening the menu on the screen.
        emit recent->aboutToShow();
        const QList<QAction*> items = recent->actions();
        QCOMPARE(items.size(), 8);
        QCOMPARE(items.front()->text(), QStringLiteral("&1 ") + QDir::toNativeSeparators(logs[8]));
        // Nine logs were opened and eight are kept, newest first: log9 down to log2. The oldest,
        // log1, has dropped out.
        QCOMPARE(items.back()->text(), QStringLiteral("&8 ") + QDir::toNativeSeparators(logs[1]));
        items[2]->trigger();
        // The third entry is log7, after log9 and log8. Opening it puts it at the front, which
        // gives the order used below.
        QCOMPARE(form->table().FrameCount(), 7);
        QCOMPARE(form->log_path(), logs[6]);
        // A file gone since is said so and leaves the list.
        QVERIFY(QFile::remove(logs[5]));
        emit recent->aboutToShow();
        {
            MessageBoxCatcher box;
            recent->actions()[3]->trigger(); // log6: log7, log9, log8, log6, …
            QVERIFY2(box.text.contains(QStringLiteral("no longer there")), qPrintable(box.text));
        }
        emit recent->aboutToShow();
        // Only the missing file leaves the list, and the log that was open stays open with its 7
        // frames.
        QCOMPARE(recent->actions().size(), 7);
        QCOMPARE(form->table().FrameCount(), 7);

        // The next window, as after a restart, remembers the list and the folders.
        QTemporaryDir other;
        const QString recording_folder = other.path();
        const Recording recording = write_recording(other, 1, 7);
        {
            FileDialogCatcher dialog(recording.path);
            // The question when the recording began comes next; cancelled, nothing is read.
            QObject in_this_block;
            // The start question is neither a file dialog nor expected at once, so this looks
            // again every 10 ms until it is there. It rejects it once and then stops.
            std::function<void()> cancel_start = [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal != nullptr && qobject_cast<QFileDialog*>(modal) == nullptr) {
                    qobject_cast<QDialog*>(modal)->reject();
                } else {
                    QTimer::singleShot(10, &in_this_block, cancel_start);
                }
            };
            QTimer::singleShot(0, &in_this_block, cancel_start);
            action("OpenRecording")->trigger();
            // Still the program folder: the logs so far were opened by path or from the list, and
            // not chosen in a dialog.
            QCOMPARE(dialog.started_in, QDir(folder->path()).absolutePath());
            QVERIFY(!form->hearing().reading_recording());
        }
        {
            FileDialogCatcher dialog(logs[8]);
            action("Open")->trigger();
            QCOMPARE(dialog.started_in, QDir(folder->path()).absolutePath());
        }
        // Everything the next window knows about folders and files must come from what the first
        // one stored, since the object itself is gone.
        form.reset();
        open_form();
        {
            FileDialogCatcher dialog;
            action("OpenRecording")->trigger();
            // The recording dialog starts where a recording was last chosen, even though reading
            // it was cancelled. The dialog for logs has a folder of its own, as the next block
            // shows.
            QCOMPARE(dialog.started_in, QDir(recording_folder).absolutePath());
        }
        {
            FileDialogCatcher dialog;
            action("Open")->trigger();
            QCOMPARE(dialog.started_in, QDir(dir.path()).absolutePath());
        }
        recent = form->findChild<QMenu*>(QStringLiteral("OpenRecent"));
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().size(), 7); // the recording was not read
        // Opening log9 from the dialog moved it to the front again and added no second entry, so
        // there are still 7.
        QCOMPARE(recent->actions().front()->text(),
                 QStringLiteral("&1 ") + QDir::toNativeSeparators(logs[8]));
        // The settings file the program reads is not written.
        QVERIFY(!QFile::exists(QDir(folder->path()).filePath(QStringLiteral("conf.ini"))));
    }

    void a_non_breaking_space_in_a_beacon_line_spoils_it_as_in_a_file() {
        paste(QStringLiteral("T1KCAJ\u00a0XA05\r\nT1AVZSXN1A\r\nT1 KCAJ XA05"));
        // The first line has a non-breaking space and is no frame. The third has ordinary spaces
        // in its place and is one, which makes two with the second line.
        QCOMPARE(form->table().FrameCount(), 2);
        QVERIFY(Text3->toPlainText().startsWith(QStringLiteral("CW beacon: T1AVZSXN1A\n")));
        // The raw text is asked because the plain text shows a non-breaking space as an ordinary
        // one. The character must still be in the box.
        QVERIFY(Text2->document()->toRawText().contains(QChar(0x00a0)));
    }

    void the_frame_selector_keys_step_the_way_they_point() {
        paste(many_frames(25));
        HScroll1->setFocus();
        // The keys are pressed one after another, each from where the last one ended. Left at
        // frame 1 and Right at frame 25 stay where they are. A page is two frames here: 1 to 3 and
        // 25 to 23.
        const QList<std::pair<Qt::Key, QString>> steps = {
            {Qt::Key_Right, QStringLiteral("2/25")},   {Qt::Key_Left, QStringLiteral("1/25")},
            {Qt::Key_Left, QStringLiteral("1/25")},    {Qt::Key_Down, QStringLiteral("2/25")},
            {Qt::Key_Up, QStringLiteral("1/25")},      {Qt::Key_PageDown, QStringLiteral("3/25")},
            {Qt::Key_End, QStringLiteral("25/25")},    {Qt::Key_Right, QStringLiteral("25/25")},
            {Qt::Key_PageUp, QStringLiteral("23/25")}, {Qt::Key_Home, QStringLiteral("1/25")},
        };
        for (const auto& [key, position] : steps) {
            QTest::keyClick(HScroll1, key);
            QCOMPARE(Label2->text(), position);
        }
        QVERIFY(Text3->toPlainText().startsWith(QStringLiteral("CW beacon: T1ACAJXA00")));
    }

    void the_chart_shows_a_clicked_frame_and_marks_the_frame_shown() {
        paste(ThreeFrames);
        // Lets the chart finish its layout, since the conversion from values to pixels below
        // depends on it.
        QApplication::processEvents();
        QCOMPARE(MSChart1->marked_frame(), 1);
        QCOMPARE(MSChart1->bars()->selectedBars(), QList<int>{0});
        // Bars count from 0 along the axis, so x = 2 is the third frame. The height of 1.0 lies
        // well inside its bar of 8.45.
        const QPointF scene =
            MSChart1->chart()->mapToPosition(QPointF(2, 1.0), MSChart1->chart()->series().front());
        QTest::mouseClick(MSChart1->viewport(), Qt::LeftButton, {}, MSChart1->mapFromScene(scene));
        QCOMPARE(Label2->text(), QStringLiteral("3/3"));
        QCOMPARE(MSChart1->bars()->selectedBars(), QList<int>{2});
        MSChart1->setFocus();
        // The arrow keys in the chart go through the frames one at a time, and the browser follows
        // just as it does after a click.
        QTest::keyClick(MSChart1, Qt::Key_Left);
        QCOMPARE(Label2->text(), QStringLiteral("2/3"));
        QVERIFY(Text3->toPlainText().startsWith(QStringLiteral("CW beacon: T1AVZSXN1A")));
        QTest::keyClick(MSChart1, Qt::Key_Right);
        QCOMPARE(Label2->text(), QStringLiteral("3/3"));
        QCOMPARE(MSChart1->marked_frame(), 3);
    }

    void an_unknown_code_is_no_bar_in_the_window_and_no_number_in_the_csv() {
        paste(QStringLiteral("T1KCAJXA05\r\nT1K6AJXA05\r\n"));
        option(Quantity::SystemCurrent)->click();
        // The second frame keeps its place in the chart with a height of 0. The chart's data tells
        // it apart from a measured 0 by the unknown code.
        QCOMPARE(bar_values(), (QList<double>{250, 0}));
        QCOMPARE(MSChart1->data().unknown_code(2), QStringLiteral("6"));
        form->findChild<QAction*>(QStringLiteral("WriteCSVFile"))->trigger();
        QFile csv(QDir(folder->path()).filePath(QStringLiteral("nubrel_telemetry.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        // The field of the current is empty between its separators, so no reader takes it for a
        // measured 0.
        QVERIFY(lines.at(2).startsWith("0;6.95;;0;22.5;0;5;"));
        // The number of separators is checked as well, so that an empty field does not move the
        // columns after it.
        QCOMPARE(lines.at(2).count(';'), 22);
    }

    void only_a_folder_a_file_was_opened_or_saved_from_is_offered_again() {
        paste(ThreeFrames);
        const QString start = QDir(folder->path()).absolutePath();
        // A program, as /usr/bin/ls would be: not text, so refused.
        QTemporaryDir programs;
        const QString program = programs.filePath(QStringLiteral("ls"));
        // The literal is split after the first byte, because the E that follows is a hex digit and
        // would become part of the escape. The length is given because the bytes include zeros.
        QVERIFY(write_bytes(program, QByteArray("\x7f"
                                                "ELF\x02\x01\x01\x00\x00\x00",
                                                10)));
        {
            FileDialogCatcher dialog(program);
            MessageBoxCatcher box;
            action("Open")->trigger();
            QVERIFY2(box.text.contains(QStringLiteral("not a text file")), qPrintable(box.text));
        }
        {
            FileDialogCatcher dialog;
            action("SaveAs")->trigger();
            // The refused file must not have moved the starting folder, neither for Save As nor
            // for Open, which is tried next.
            QCOMPARE(dialog.started_in, start);
        }
        {
            FileDialogCatcher dialog;
            action("Open")->trigger();
            QCOMPARE(dialog.started_in, start);
        }
        // Saved: its folder is where the dialogs start next.
        QTemporaryDir saved;
        {
            FileDialogCatcher dialog(saved.filePath(QStringLiteral("beacons.txt")));
            // The text is saved now, so the later Open calls find no unsaved changes to ask about.
            action("SaveAs")->trigger();
            QVERIFY(QFile::exists(saved.filePath(QStringLiteral("beacons.txt"))));
        }
        {
            FileDialogCatcher dialog;
            action("Open")->trigger();
            QCOMPARE(dialog.started_in, QDir(saved.path()).absolutePath());
        }
        // Opened: likewise.
        QTemporaryDir opened;
        const QString log = opened.filePath(QStringLiteral("pass.txt"));
        QVERIFY(write_bytes(log, many_frames(2).toUtf8()));
        {
            FileDialogCatcher dialog(log);
            action("Open")->trigger();
            QCOMPARE(form->log_path(), log);
        }
        {
            FileDialogCatcher dialog;
            action("Open")->trigger();
            QCOMPARE(dialog.started_in, QDir(opened.path()).absolutePath());
        }
    }

    void a_file_that_is_not_text_is_refused_and_a_recording_is_heard() {
        paste(ThreeFrames);
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("window.png"));
        // The length of 16 is needed because the bytes include zeros, at the first of which the
        // array would otherwise end.
        QVERIFY(write_bytes(picture, QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16)));
        {
            MessageBoxCatcher box;
            QVERIFY(!form->open_file(picture));
            QVERIFY2(box.text.contains(QStringLiteral("not a text file")), qPrintable(box.text));
        }
        QCOMPARE(plain(Text2->toPlainText()), plain(ThreeFrames));
        QCOMPARE(form->table().FrameCount(), 3);
        const Recording recording = write_recording(dir, 1, 5);
        {
            // The typed frames are saved first, then the recording's line goes after them.
            MessageBoxCatcher none;
            QVERIFY(form->save_log(dir.filePath(QStringLiteral("typed.txt"))));
            QVERIFY(form->open_file(recording.path));
            // Neither a question nor an error came up: the text was just saved, and the file was
            // recognized as a recording.
            QCOMPARE(none.boxes, 0);
        }
        QVERIFY(form->hearing().reading_recording());
        QTRY_VERIFY_WITH_TIMEOUT(!form->hearing().reading_recording(), 20000);
        QCOMPARE(input_lines().last(), recording.lines.last());
    }

    void a_dark_theme_leaves_both_windows_as_designed() {
        paste(ThreeFrames);
        action("MnuInfo")->trigger();
        Form2* info = form->info_window();
        QVERIFY(info != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(info));
        // The blinking text cursor is no colour of the theme.
        Text2->setCursorWidth(0);
        // Pictures of both windows under the normal theme, the measure for everything below.
        const QImage main_light = form->grab().toImage();
        const QImage info_light = info->grab().toImage();

        // Kept so that it can be put back. The palette belongs to the whole application, and later
        // tests use the same one.
        const QPalette theme = QApplication::palette();
        // The order of the colours is that of the QPalette constructor: window text first, base
        // and window last. Light text on dark ground makes any colour taken from the theme stand
        // out.
        QPalette dark(QColor(230, 230, 230), QColor(53, 53, 53), QColor(80, 80, 80),
                      QColor(20, 20, 20), QColor(40, 40, 40), QColor(235, 235, 235),
                      QColor(255, 255, 255), QColor(30, 30, 30), QColor(45, 45, 45));
        QApplication::setPalette(dark);
        // A window opened under the dark theme, and the menus, too, look as designed.
        Form1 opened_dark(folder->path());
        opened_dark.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opened_dark));
        QApplication::clipboard()->setText(ThreeFrames);
        // The second window gets the same text as the first, because its picture is compared with
        // the first one's pixel by pixel.
        opened_dark.findChild<QPlainTextEdit*>(QStringLiteral("Text2"))->paste();
        opened_dark.findChild<QPlainTextEdit*>(QStringLiteral("Text2"))->setCursorWidth(0);
        // Lets the change of palette reach all the windows and be painted before the pictures are
        // taken.
        QApplication::processEvents();
        const QImage main_dark = form->grab().toImage();
        const QImage opened = opened_dark.grab().toImage();
        const QImage info_dark = info->grab().toImage();
        const QColor menu_text = form->findChild<QMenu*>(QStringLiteral("MnuFile"))
                                     ->palette()
                                     .color(QPalette::WindowText);
        // Put back before the comparisons: a failed check leaves the test at once, and the dark
        // palette would then stay for the tests that follow.
        QApplication::setPalette(theme);

        QCOMPARE(main_dark, main_light);
        QCOMPARE(info_dark, info_light);
        QCOMPARE(opened, main_light);
        QCOMPARE(menu_text, QColor(Qt::black));
        for (QWidget* control : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Command1()),
                                 static_cast<QWidget*>(option(Quantity::Uptime))}) {
            QCOMPARE(control->palette().color(QPalette::WindowText), QColor(Qt::black));
        }
        QCOMPARE(Command1()->palette().color(QPalette::ButtonText), QColor(Qt::black));

        // What no window colours itself (context menus, message boxes, tooltips) takes the
        // program's light palette, as the program sets it at start.
        QApplication::setPalette(dark);
        // Tooltips have a palette of their own apart from the application's, so it is kept and put
        // back separately.
        const QPalette tooltips = QToolTip::palette();
        orvane::ui::use_light_application_palette();
        // The caller owns the menu, so it is held here and deleted with the test. It is made after
        // the palette was set, as a user's menu would be.
        std::unique_ptr<QMenu> context(Text2->createStandardContextMenu());
        const QColor context_text = context->palette().color(QPalette::WindowText);
        const QColor context_back = context->palette().color(QPalette::Window);
        const QColor tip_text = QToolTip::palette().color(QPalette::ToolTipText);
        QApplication::setPalette(theme);
        QToolTip::setPalette(tooltips);
        QCOMPARE(context_text, QColor(Qt::black));
        QCOMPARE(context_back, QColor(240, 240, 240));
        QCOMPARE(tip_text, QColor(Qt::black));
    }

    void a_large_paste_goes_in_by_pieces_and_shows_what_a_whole_one_shows() {
        // A paste of a few lines goes in at once, as it always did.
        paste(many_frames(100));
        QVERIFY(!form->loading());
        // Over a selection from inside the first line to inside line 12,001 of a long text.
        const QString before = QStringLiteral("QSB\n") + many_frames(25000);
        Text2->setPlainText(before);
        QTextCursor selection(Text2->document());
        selection.setPosition(2);
        selection.setPosition(Text2->document()->findBlockByNumber(12000).position() + 3,
                              QTextCursor::KeepAnchor);
        const int selection_end = selection.position();
        Text2->setTextCursor(selection);
        const QString log = large_log();
        paste(log);
        QVERIFY(form->loading());
        // Read-only while the pieces go in, since an edit in between would shift the place for the
        // next piece.
        QVERIFY(Text2->isReadOnly());
        // Typing, Undo and another paste meanwhile are refused, not put somewhere into the text.
        QCoreApplication::processEvents();
        QTest::keyClicks(Text2, QStringLiteral("xyz"));
        QTest::keyClick(Text2, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(Text2, Qt::Key_V, Qt::ControlModifier);
        statuses_until_loaded();
        QVERIFY(!Text2->isReadOnly());
        const Shown pieces = shown();
        // The first two characters, the whole paste and all that came after the selection. Had any
        // of the keys above been accepted, the text would differ here.
        QCOMPARE(pieces.text, before.left(2) + plain(log) + before.mid(selection_end));
        QCOMPARE(pieces.chart_frames, pieces.frames.size());
        // The text cursor ends after the paste, as after any paste.
        QCOMPARE(Text2->textCursor().position(), 2 + plain(log).size());
        // Enters the finished text in one go and compares the window with what the pieces left:
        // the same frames, the same position and the same chart.
        Text2->setPlainText(pieces.text);
        QCOMPARE(shown(), pieces);
    }

    void undo_takes_a_large_paste_out_in_one_step_and_redo_brings_it_back() {
        paste(ThreeFrames);
        const QString log = large_log();
        paste(log);
        statuses_until_loaded();
        const Shown pasted = shown();
        // However many pieces went in, one Undo must remove them all and leave the three frames
        // that were there before.
        Text2->undo();
        QCOMPARE(plain(Text2->toPlainText()), plain(ThreeFrames));
        QCOMPARE(form->table().FrameCount(), 3);
        QCOMPARE(Label2->text(), QStringLiteral("1/3"));
        Text2->redo();
        // Redo must restore not just the text but the frames, the position and the chart that
        // belong to it.
        QCOMPARE(shown(), pasted);
    }

    void the_status_line_tells_how_far_a_large_paste_or_log_is() {
        paste(large_log());
        const QStringList pasting = statuses_until_loaded();
        // The first status is read before any event runs, so it is the one set when the paste
        // began.
        QCOMPARE(pasting.front(), QStringLiteral("Pasting \u2026 0%"));
        for (const QString& status : pasting) {
            QVERIFY2(QRegularExpression(QStringLiteral("^Pasting \u2026 \\d+%$"))
                         .match(status)
                         .hasMatch(),
                     qPrintable(status));
        }
        // Once it is in, the status line says what a paste says.
        QCOMPARE(Label3->accessibleName(), orvane::ui::UnsavedStatus);
        const Shown pasted = shown();

        const QString path = QDir(folder->path()).filePath(QStringLiteral("large.txt"));
        QVERIFY(write_bytes(path, many_frames(25000).toUtf8()));
        QVERIFY(form->load_file(path));
        const QStringList opening = statuses_until_loaded();
        QCOMPARE(opening.front(), QStringLiteral("Opening large.txt \u2026 0%"));
        // At least two different states, so the file went in over several turns of the event loop
        // and the progress could be seen.
        QVERIFY2(opening.size() >= 2, qPrintable(opening.join(QLatin1Char('|'))));
        for (const QString& status : opening) {
            QVERIFY2(status.startsWith(QStringLiteral("Opening large.txt \u2026 ")),
                     qPrintable(status));
        }
        // The log shown as a small one is: saved, at its first frame, each line its own.
        QCOMPARE(Label3->accessibleName(), QString());
        QVERIFY(!Text2->document()->isModified());
        QCOMPARE(Label2->text(), QStringLiteral("1/25000"));
        QCOMPARE(Text2->textCursor().position(), 0);
        // The first and the last frame, one between them, and the empty line after the final
        // break, whose index is the block count less one.
        for (const int line : {0, 4000, 24999, Text2->document()->blockCount() - 1}) {
            const orvane::ui::LineOrigin* origin =
                orvane::ui::line_origin(Text2->document()->findBlockByNumber(line));
            QVERIFY(origin != nullptr);
            QCOMPARE(origin->kind, orvane::logbook::SourceKind::TextLog);
            // Lines in a log count from 1 and blocks from 0.
            QCOMPARE(origin->log_line, line + 1);
        }
        // The log went in over the paste; one Undo brings the paste back.
        Text2->undo();
        // The paste comes back as it was, with its frames and its position, and not only as text.
        QCOMPARE(shown(), pasted);
    }

    void closing_while_a_large_text_goes_in_keeps_or_saves_it_whole() {
        const QString log = large_log();
        paste(log);
        {
            // Cancel: the window stays and the rest of the paste still goes in.
            MessageBoxCatcher cancel(QMessageBox::Cancel);
            // The question is asked while the paste is still going in. Cancel must keep the window
            // and must not stop the loading.
            QVERIFY(!form->close());
            QCOMPARE(cancel.boxes, 1);
        }
        QVERIFY(form->loading());
        statuses_until_loaded();
        // The pause for the question has cost nothing: the text is complete.
        QCOMPARE(plain(Text2->toPlainText()), plain(log));

        Text2->clear();
        paste(log);
        QVERIFY(form->loading());
        const QString path = QDir(folder->path()).filePath(QStringLiteral("closing.txt"));
        {
            // Save writes the whole paste, not the part that was in.
            MessageBoxCatcher save(QMessageBox::Save);
            FileDialogCatcher dialog(path);
            // The text has no log, so Save leads to the file dialog. Both are answered before
            // close returns.
            QVERIFY(form->close());
        }
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Compares the whole file with the pasted text. A save that took only what was in the box
        // at that moment would end too early.
        QCOMPARE(QString::fromUtf8(saved.readAll()), plain(log));

        // A log being opened is on disk whole: closing asks nothing.
        form->show();
        QVERIFY(form->load_file(path));
        QVERIFY(form->loading());
        MessageBoxCatcher none;
        // The text in the box is incomplete, but it is not a change by the user, so the window
        // closes without a question and gives up the rest of the loading.
        QVERIFY(form->close());
        QCOMPARE(none.boxes, 0);
        QVERIFY(!form->loading());
    }
};

// Makes the application object and runs the private slots. The class is declared in a source file
// and not in a header, so the generated meta-object code has to be included after it.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
