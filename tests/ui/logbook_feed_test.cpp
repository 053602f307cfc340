// The main window's feed into the logbook: heard beacons as they are heard, with their time,
// typed lines only on command, and a logbook that cannot be used.
#include "logbook/logbook.hpp"
#include "logbook/recording_start.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "ui/form1.hpp"
#include "ui/hearing_controller.hpp"
#include "ui/line_origin.hpp"
#include "ui/recording_start_dialog.hpp"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <memory>

using orvane::logbook::Logbook;
using orvane::logbook::SourceKind;
using orvane::ui::Form1;

namespace {

// Drives a real main window over a temporary program folder and checks what reaches the logbook
// from recordings, typed text and text logs. The tests that need the window write conf.ini, build
// the form on that folder, feed it, then read the logbook file back through a second Logbook of
// their own and compare it with the window's label and text boxes. Because conf.ini names the same
// file that the test opens, both sides meet only on disk. The last test needs no form and answers
// the modal question about a recording's start from queued callbacks.
qint64 utc(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// True only if the file opened and took all the bytes. WriteOnly empties a file that is already
// there, and the destructor closes it on return, so the form can read it straight away.
bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class LogbookFeedTest : public QObject {
    Q_OBJECT

private:
    // Declared before the form, so that even without cleanup the form would be destroyed first,
    // while its files still exist.
    std::unique_ptr<QTemporaryDir> folder; // the program folder, with conf.ini and the logbook
    std::unique_ptr<Form1> form;
    // The three widgets belong to the form and are looked up by object name. They are valid from
    // open_form until cleanup resets the form.
    QPlainTextEdit* Text2 = nullptr;
    QPlainTextEdit* Text3 = nullptr;
    QLabel* Label3 = nullptr;

    QString logbook_path() const { return folder->filePath(QStringLiteral("logbook.sqlite")); }
    // conf.ini is written before the form is built, so the settings are in place whenever the form
    // reads them. The widget pointers are fetched anew for each form.
    void open_form(const QByteArray& conf_ini) {
        QVERIFY(write_bytes(folder->filePath(QStringLiteral("conf.ini")), conf_ini));
        form = std::make_unique<Form1>(folder->path());
        Text2 = form->findChild<QPlainTextEdit*>(QStringLiteral("Text2"));
        Text3 = form->findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
        Label3 = form->findChild<QLabel*>(QStringLiteral("Label3"));
        form->show();
    }
    /// Two beacons, 2 s and about 8 s in, in a file named as gqrx names its recordings.
    QStringList write_gqrx_recording(const QString& name) {
        orvane::cwgen::Recipe recipe;
        recipe.tail_s = 3.0;
        const auto audio = orvane::cwgen::render(orvane::cwgen::random_lines(2, 5), recipe);
        orvane::cwgen::write_sound_file(QFile::encodeName(folder->filePath(name)).toStdString(),
                                        audio, orvane::cwgen::FileKind::Wav16);
        // The sent lines go back in the order they have in the audio, so that sent[0] can be
        // compared with the first reception logged.
        QStringList lines;
        for (const auto& placed : audio.lines) {
            lines << QString::fromStdString(placed.line);
        }
        return lines;
    }
    // open_recording only starts the reading. The wait keeps the event loop turning until the
    // controller says it is done, for at most 20 s, so a caller can look at the label and the
    // logbook right after.
    void read_recording(const QString& name) {
        QVERIFY(form->hearing().open_recording(folder->filePath(name)));
        QTRY_VERIFY_WITH_TIMEOUT(!form->hearing().reading_recording(), 20000);
    }

private slots:
    // Test mode moves the standard paths to separate test folders, which keeps the user's own
    // settings and data out of the tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // A new folder for each test, so no conf.ini or logbook is carried over and the counts of new
    // lines start from nothing.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }
    // The form goes first, since it works on files in the folder that QTemporaryDir deletes when
    // it is reset.
    void cleanup() {
        form.reset();
        folder.reset();
    }

    void heard_beacons_go_into_the_logbook_with_their_time() {
        open_form("LOGBOOK = logbook.sqlite\nCALLSIGN = DL1ABC\n");
        // The start of the recording is taken from this name: 20261222_081503 is 2026-12-22
        // 08:15:03 UTC, the time the range below begins with.
        const QString name = QStringLiteral("gqrx_20261222_081503_145835000.wav");
        const QStringList sent = write_gqrx_recording(name);
        read_recording(name);
        QCOMPARE(Label3->text(), name + QStringLiteral(": 2 beacon lines heard, 2 new in the "
                                                       "logbook"));

        const auto logbook = Logbook::open(logbook_path());
        // One minute from the start is enough for both beacons, which lie 2 s and about 8 s in.
        const auto logged =
            logbook->receptions({utc("2026-12-22T08:15:03Z"), utc("2026-12-22T08:16:03Z")});
        QCOMPARE(logged.size(), std::size_t{2});
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& r = logged[i].reception;
            QCOMPARE(r.line, sent[static_cast<qsizetype>(i)]);
            QCOMPARE(r.source_kind, SourceKind::Recording);
            QCOMPARE(r.source_name, folder->filePath(name));
            QCOMPARE(r.station.callsign, QStringLiteral("DL1ABC"));
            // The expected time is worked out from the start in the file name and the stored
            // offset, so the two stored fields must agree with each other.
            QCOMPARE(*r.heard_utc_ms,
                     orvane::logbook::time_in_recording(utc("2026-12-22T08:15:03Z"), *r.offset_s));
            // One confidence for each of the ten characters of a line.
            QCOMPARE(r.confidences.size(), std::size_t{10});
        }

        // The frame shown tells when it was heard, on a line after its own lines.
        const QString text = Text3->toPlainText();
        // The text ends with a line break, so the last block is empty and the last beacon is in
        // the block before it.
        const QString heard = orvane::ui::heard_time_line(
            *orvane::ui::line_origin(Text2->document()->lastBlock().previous()));
        // The comparison stops at the minute, because the seconds depend on where in the recording
        // the line was found.
        QVERIFY2(heard.startsWith(QStringLiteral("Heard: 2026-12-22 08:15:")), qPrintable(heard));
        QVERIFY2(text.startsWith(QStringLiteral("CW beacon: ") + sent[1]), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(" min\n") + heard + QLatin1Char('\n')),
                 qPrintable(text));

        // Reading the same recording again doubles nothing.
        read_recording(name);
        QCOMPARE(Label3->text(), name + QStringLiteral(": 2 beacon lines heard, 0 new in the "
                                                       "logbook"));
        // This Logbook was opened before the second reading, so it also shows that the form's
        // later work on the file is seen here.
        QCOMPARE(logbook->count(), 2);
    }

    void typed_lines_go_in_only_on_command() {
        open_form("LOGBOOK = logbook.sqlite\n");
        // The times are taken around the typing and before the command. A line found in this range
        // therefore carries the time it was typed, not the time it was added.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // Two of the three are frames. The first is stored without its spaces and in capitals, as
        // T1KCAJXA05, and "noise" is not counted.
        for (const char* line : {"t1 kcaj xa05", "T1AVZSXN1A", "noise"}) {
            QTest::keyClicks(Text2, QString::fromLatin1(line));
            QTest::keyClick(Text2, Qt::Key_Return);
        }
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY2(!Text3->toPlainText().contains(QStringLiteral("Heard")),
                 "a typed frame shows its own lines only");
        // Typing alone does not even create the file.
        QVERIFY(!QFile::exists(logbook_path()));

        form->findChild<QAction*>(QStringLiteral("AddFramesToLogbook"))->trigger();
        QCOMPARE(Label3->text(), QStringLiteral("2 frames, 2 new in the logbook"));
        const auto logbook = Logbook::open(logbook_path());
        const auto logged = logbook->receptions({before, after});
        QCOMPARE(logged.size(), std::size_t{2});
        QCOMPARE(logged[0].reception.line, QStringLiteral("T1KCAJXA05"));
        QCOMPARE(logged[0].reception.source_kind, SourceKind::Typed);
        QVERIFY(logged[0].reception.confidences.empty());

        // The same command on unchanged text finds both frames already there.
        form->findChild<QAction*>(QStringLiteral("AddFramesToLogbook"))->trigger();
        QCOMPARE(Label3->text(), QStringLiteral("2 frames, 0 new in the logbook"));
    }

    void a_log_file_is_a_text_log_without_times() {
        open_form("LOGBOOK = logbook.sqlite\n");
        const QString log = folder->filePath(QStringLiteral("beacons.txt"));
        QVERIFY(write_bytes(log, "noise\nT1KCAJXA05\n"));
        QVERIFY(form->load_file(log));
        form->findChild<QAction*>(QStringLiteral("AddFramesToLogbook"))->trigger();
        const auto logged = Logbook::open(logbook_path())->receptions_without_time();
        QCOMPARE(logged.size(), std::size_t{1});
        QCOMPARE(logged[0].reception.source_kind, SourceKind::TextLog);
        QCOMPARE(logged[0].reception.source_name, log);
        QCOMPARE(logged[0].reception.log_line, 2);
    }

    void a_logbook_that_cannot_be_used_is_told_once() {
        const QByteArray notes("T1KCAJXA05 heard at noon\n");
        // Plain text stands where the logbook should be, before the form is built, so the form
        // meets a file that is no database.
        QVERIFY(write_bytes(logbook_path(), notes));
        open_form("LOGBOOK = logbook.sqlite\n");
        const QString name = QStringLiteral("gqrx_20261222_081503_145835000.wav");
        const QStringList sent = write_gqrx_recording(name);
        int boxes = 0;
        QString message;
        // Every box that comes is counted and closed.
        QTimer closer;
        // A modal box runs its own event loop, in which this timer still fires. Without it the
        // reading would wait for a click that never comes.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxes;
                message = box->text();
                box->accept();
            }
        });
        closer.start(10);
        read_recording(name);
        QTRY_COMPARE(boxes, 1);
        // Ten more rounds of the timer, in which a second box would be counted. Two beacons were
        // heard, but one message has to do for both.
        QTest::qWait(100);
        QCOMPARE(boxes, 1);
        QVERIFY2(message.contains(QStringLiteral("not an SQLite database")), qPrintable(message));
        // The beacons are decoded as ever; the file is as it was.
        QCOMPARE(Text2->toPlainText(), sent.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        // Without a usable logbook the label leaves out the part about new lines.
        QCOMPARE(Label3->text(), name + QStringLiteral(": 2 beacon lines heard"));
        QFile file(logbook_path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), notes);
    }

    void the_start_dialog_offers_the_guess_and_an_unknown_start() {
        const orvane::logbook::RecordingStart unknown;
        const qint64 guess = utc("2026-12-22T08:15:03Z");
        std::optional<orvane::logbook::RecordingStart> choice;
        // The user accepts the guess as shown.
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            auto* start = dialog->findChild<QDateTimeEdit*>(QStringLiteral("StartTime"));
            QCOMPARE(start->dateTime().toMSecsSinceEpoch(), utc("2026-12-22T08:15:03Z"));
            QVERIFY(start->isEnabled());
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
        });
        choice =
            orvane::ui::ask_recording_start(nullptr, QStringLiteral("pass.wav"), unknown, guess);
        QVERIFY(choice.has_value());
        QCOMPARE(choice->utc_ms, guess);
        // Even an untouched guess counts as given by the user once it is accepted.
        QCOMPARE(choice->source, orvane::logbook::StartSource::Given);

        // Without a guess the start is unknown unless the user gives one.
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QVERIFY(!dialog->findChild<QDateTimeEdit*>(QStringLiteral("StartTime"))->isEnabled());
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
        });
        choice = orvane::ui::ask_recording_start(nullptr, QStringLiteral("pass.wav"), unknown,
                                                 std::nullopt);
        QVERIFY(choice.has_value());
        // A choice without a time means that the user went on with an unknown start. This differs
        // from no choice at all, which is what cancelling gives below.
        QVERIFY(!choice->utc_ms);

        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            dialog->reject();
        });
        // Cancelling wins over the guess: nothing is returned although a time was on offer.
        QVERIFY(
            !orvane::ui::ask_recording_start(nullptr, QStringLiteral("pass.wav"), unknown, guess));
    }
};

// The moc output is included below because the Q_OBJECT class is declared in a source file, not in
// a header.
QTEST_MAIN(LogbookFeedTest)
#include "logbook_feed_test.moc"
