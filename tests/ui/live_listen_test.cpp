// Listen, end to end: a sound server of the test's own with an output nobody hears, a generated
// pass played into it and heard from its monitor, and a source taken away while the window
// listens. Skipped with the reason when the sound server cannot be started here.
#include "listening/sound_sources.hpp"
#include "logbook/logbook.hpp"
#include "tests/morse/support/cw_generator.hpp"
#include "tests/ui/message_box_catcher.hpp"
#include "tests/ui/private_home.hpp"
#include "ui/form1.hpp"
#include "ui/hearing_controller.hpp"
#include "ui/logbook_feed.hpp"
#include "ui/waterfall_window.hpp"

#include <QAccessible>
#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

using orvane::ui::Form1;

namespace {

constexpr int ServerStartMs = 10000;

/// A PulseAudio server in a folder of its own, with a virtual output whose sound comes back on a
/// virtual input.
class SoundServer {
public:
    ~SoundServer() { stop(); }

    /// Starts the server; the reason when it cannot.
    QString start() {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("paplay")).isEmpty()) {
            return QStringLiteral("pulseaudio, pactl or paplay is missing "
                                  "(scripts/deps.sh test installs them)");
        }
        if (!folder_.isValid()) {
            return QStringLiteral("no temporary folder");
        }
        const QString socket = folder_.filePath(QStringLiteral("native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Nothing of the user's own sound setup or home is used or touched.
        env.insert(QStringLiteral("HOME"), folder_.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder_.filePath(QStringLiteral("run")));
        env.remove(QStringLiteral("PULSE_SERVER"));
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        // As root (a CI container) the server warns but runs as a per-user server all the same.
        server_.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                       QStringLiteral("-n"), QStringLiteral("--use-pid-file=no"),
                       QStringLiteral("--disallow-exit"), QStringLiteral("--log-target=stderr"),
                       QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 "
                                      "socket=%1")
                           .arg(socket),
                       // An output nobody hears, as an SDR program's would be; its monitor is
                       // where the program listens.
                       QStringLiteral("--load=module-null-sink sink_name=orvane_air "
                                      "sink_properties=device.description=Orvane_Air_Out")});
        if (!server_.waitForStarted(ServerStartMs)) {
            return QStringLiteral("pulseaudio did not start: ") + server_.errorString();
        }
        address_ = QStringLiteral("unix:") + socket;
        QElapsedTimer waited;
        waited.start();
        while (!pactl({QStringLiteral("info")})) {
            if (server_.state() == QProcess::NotRunning || waited.elapsed() > ServerStartMs) {
                const QString log = QString::fromLocal8Bit(server_.readAll()).trimmed();
                stop();
                return QStringLiteral("pulseaudio did not answer: ") + log.right(300);
            }
            QTest::qWait(100);
        }
        return {};
    }

    void stop() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000)) {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
    }

    const QString& address() const { return address_; }

    /// Runs pactl against this server; its output when it succeeded.
    std::optional<QByteArray> pactl(const QStringList& arguments) const {
        QProcess tool;
        tool.start(QStringLiteral("pactl"),
                   QStringList{QStringLiteral("--server=") + address_} + arguments);
        if (!tool.waitForFinished(5000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0) {
            tool.kill();
            tool.waitForFinished(1000);
            return std::nullopt;
        }
        return tool.readAllStandardOutput();
    }

    /// Starts playing the sound file at `path` into the virtual output `sink`.
    void play(QProcess& player, const QString& path, const QString& sink) const {
        player.start(QStringLiteral("paplay"), {QStringLiteral("--server=") + address_,
                                                QStringLiteral("--device=") + sink, path});
    }

private:
    QTemporaryDir folder_;
    QProcess server_;
    QString address_;
};

} // namespace

class LiveListenTest : public QObject {
    Q_OBJECT

private:
    PrivateHome home;
    SoundServer server;
    QTemporaryDir program_folder;
    std::unique_ptr<Form1> form;
    QPlainTextEdit* Text2 = nullptr;

    QAction* action(const char* name) const {
        return form->findChild<QAction*>(QString::fromLatin1(name));
    }
    QString status() const {
        return QAccessible::queryAccessibleInterface(
                   form->findChild<QLabel*>(QStringLiteral("Label3")))
            ->text(QAccessible::Name);
    }
    /// What File > Input Device offers now.
    QStringList inputs() const {
        auto* menu = form->findChild<QMenu*>(QStringLiteral("InputDevice"));
        emit menu->aboutToShow();
        QStringList names;
        for (QAction* item : menu->actions()) {
            names << item->text() + (item->isChecked() ? QStringLiteral(" [x]") : QString());
        }
        return names;
    }
    /// Picks the input named `name` in File > Input Device.
    bool choose_input(const QString& name) {
        auto* menu = form->findChild<QMenu*>(QStringLiteral("InputDevice"));
        emit menu->aboutToShow();
        for (QAction* item : menu->actions()) {
            if (item->text() == name) {
                item->trigger();
                return true;
            }
        }
        return false;
    }

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        const QString problem = server.start();
        if (!problem.isEmpty()) {
            QSKIP(qPrintable(QStringLiteral("no sound server for the test: ") + problem));
        }
        // The program's sound system connects to this server on first use.
        qputenv("PULSE_SERVER", server.address().toLocal8Bit());
    }
    void init() {
        form = std::make_unique<Form1>(program_folder.path());
        Text2 = form->findChild<QPlainTextEdit*>(QStringLiteral("Text2"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }
    void cleanupTestCase() { server.stop(); }

    void the_sources_listed_include_the_monitors_of_outputs() {
        const orvane::listening::SoundSourceList listing = orvane::listening::list_sound_sources();
        QVERIFY(listing.server_answered);
        const auto monitor =
            std::find_if(listing.sources.begin(), listing.sources.end(), [](const auto& source) {
                return source.name == QStringLiteral("orvane_air.monitor");
            });
        QVERIFY(monitor != listing.sources.end());
        QCOMPARE(monitor->description, QStringLiteral("Monitor of Orvane_Air_Out"));
        QVERIFY(monitor->monitor);
        // The menu names the default and every source as the sound settings do.
        QCOMPARE(inputs(),
                 (QStringList{QStringLiteral("System Default (Monitor of Orvane_Air_Out) [x]"),
                              QStringLiteral("Monitor of Orvane_Air_Out")}));
    }

    void a_pass_played_into_an_output_is_heard_from_its_monitor() {
        orvane::cwgen::Recipe recipe;
        recipe.wpm = 25.0;
        recipe.lead_s = 1.0;
        recipe.tail_s = 2.0;
        const orvane::cwgen::Recording pass =
            orvane::cwgen::render(orvane::cwgen::random_lines(2, 41), recipe);
        const QString path = program_folder.filePath(QStringLiteral("pass.wav"));
        orvane::cwgen::write_sound_file(QFile::encodeName(path).toStdString(), pass,
                                        orvane::cwgen::FileKind::Wav16);
        Text2->setPlainText(QStringLiteral("T1KCAJXA05\n"));

        QVERIFY(choose_input(QStringLiteral("Monitor of Orvane_Air_Out")));
        orvane::ui::WaterfallWindow& waterfall = form->hearing().show_waterfall();
        const qint64 played_from = QDateTime::currentMSecsSinceEpoch();
        action("Listen")->trigger();
        QVERIFY(form->hearing().listening());
        QVERIFY(action("Listen")->isChecked());
        QVERIFY2(status().startsWith(QStringLiteral("Listening: ")), qPrintable(status()));
        {
            // A recording opened now would take over the live beacons' name and time.
            MessageBoxCatcher box;
            QVERIFY(!form->open_file(path));
            QTRY_COMPARE(box.boxes, 1);
            QCOMPARE(box.text, QStringLiteral("Stop listening before opening a recording."));
        }
        QVERIFY(!form->hearing().reading_recording());
        QVERIFY(action("Listen")->isChecked() && action("Listen")->isEnabled());
        QCOMPARE(Text2->toPlainText(), QStringLiteral("T1KCAJXA05\n"));
        QProcess player;
        server.play(player, path, QStringLiteral("orvane_air"));

        // The status line tells the tone and the input level while the beacon plays.
        QTRY_VERIFY2_WITH_TIMEOUT(
            status().contains(QRegularExpression(QStringLiteral("Listening: (69|70|71)\\d Hz"))) &&
                status().contains(QRegularExpression(QStringLiteral(" -\\d+ dBFS"))),
            qPrintable(status()), 15000);
        // Waited for with the event loop running: the window reads the sound card meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(player.state(), QProcess::NotRunning, 30000);
        QCOMPARE(player.exitCode(), 0);
        // Once the player stops, the monitor carries silence: the status says so instead of
        // the last tone.
        QTRY_COMPARE_WITH_TIMEOUT(status().section(QLatin1Char(';'), 0, 0),
                                  QStringLiteral("Listening: the input is silent"), 5000);

        // Stopping is at once; the beacons still in the decoder's look-ahead come after it.
        action("Listen")->trigger();
        QVERIFY(!form->hearing().listening());
        QVERIFY(!action("Listen")->isChecked());
        // "Stopped listening", and the beacons heard by then and how many were new in the logbook.
        QVERIFY2(status().startsWith(QStringLiteral("Stopped listening")), qPrintable(status()));
        const QString first = QString::fromStdString(pass.lines[0].line);
        const QString second = QString::fromStdString(pass.lines[1].line);
        QTRY_COMPARE_WITH_TIMEOUT(Text2->toPlainText(),
                                  QStringLiteral("T1KCAJXA05\n%1\n%2\n").arg(first, second), 10000);
        QCOMPARE(form->table().FrameCount(), 3);
        // The waterfall showed the pass as it played, each beacon labelled.
        waterfall.take_spectra();
        QVERIFY(waterfall.history().filled() > 300);
        QCOMPARE(waterfall.history().labels().size(), std::size_t{2});

        // Both went into the logbook as they were heard, timed by the audio: the second beacon
        // began after the first, while the pass was played.
        const auto logbook = orvane::logbook::Logbook::open(form->logbook_feed().path());
        const auto logged = logbook->receptions({played_from, QDateTime::currentMSecsSinceEpoch()});
        QCOMPARE(logged.size(), std::size_t{2});
        QCOMPARE(logged[0].reception.line, first);
        QCOMPARE(logged[1].reception.line, second);
        QCOMPARE(logged[0].reception.source_kind, orvane::logbook::SourceKind::Live);
        QVERIFY(*logged[1].reception.heard_utc_ms > *logged[0].reception.heard_utc_ms);
    }

    void an_input_that_goes_away_stops_listening_and_keeps_the_text() {
        // A second input, as a USB sound card would be, to pull out while it is listened to.
        const std::optional<QByteArray> module = server.pactl(
            {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
             QStringLiteral("master=orvane_air.monitor"), QStringLiteral("source_name=orvane_gone"),
             QStringLiteral("source_properties=device.description=Orvane_Gone")});
        QVERIFY(module);
        QTRY_VERIFY_WITH_TIMEOUT(choose_input(QStringLiteral("Orvane_Gone")), 5000);
        // The choice is remembered by the next window.
        form.reset();
        init();
        QVERIFY2(inputs().contains(QStringLiteral("Orvane_Gone [x]")),
                 qPrintable(inputs().join(',')));
        action("Listen")->trigger();
        QVERIFY(form->hearing().listening());
        Text2->setFocus();
        QTest::keyClicks(Text2, QStringLiteral("T1KCAJXA05"));
        QTest::keyClick(Text2, Qt::Key_Return);
        QTest::keyClicks(Text2, QStringLiteral("t1 avz"));

        MessageBoxCatcher box;
        QVERIFY(server.pactl(
            {QStringLiteral("unload-module"), QString::fromLatin1(module->trimmed())}));
        QTRY_COMPARE_WITH_TIMEOUT(box.title, QStringLiteral("Error"), 10000);
        QVERIFY2(box.text.startsWith(QStringLiteral("Listening stopped:")), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("Orvane_Gone")), qPrintable(box.text));
        QVERIFY(!form->hearing().listening());
        QVERIFY(!action("Listen")->isChecked());
        QVERIFY2(status().startsWith(QStringLiteral("Stopped listening: ")), qPrintable(status()));
        QCOMPARE(Text2->toPlainText(), QStringLiteral("T1KCAJXA05\nt1 avz"));
        QCOMPARE(form->table().FrameCount(), 1);
    }
};

QTEST_MAIN(LiveListenTest)
#include "live_listen_test.moc"
