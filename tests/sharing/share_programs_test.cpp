#include "logbook/logbook.hpp"
#include "tests/sharing/fast_timing.hpp"
#include "tests/sharing/logbook_fixture.hpp"
#include "tests/sharing/sids_test_server.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace orvane::sharing {

namespace {

using logbook::ShareState;

/// What one run of `orvane-decode` gave.
struct Run {
    int exit_code = -1;
    QString out;
    QString err;
};

} // namespace

/// `orvane-decode --share` and the desktop program as a user runs them: a home of their own
/// with a conf.ini and a logbook, and a database server on 127.0.0.1.
class ShareProgramsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dry_run_prints_the_requests_and_changes_nothing();
    void share_sends_each_reception_until_it_is_answered();
    void killed_while_sending_loses_no_reception();
    void bad_settings_never_reach_the_network_data();
    void bad_settings_never_reach_the_network();
    void the_desktop_program_shares_while_it_runs();
    void the_desktop_program_with_bad_settings_sends_nothing();

private:
    void write_settings(const QString& lines);
    void add(const logbook::Reception& reception);
    QProcessEnvironment environment() const;
    void start(QProcess& process, const QStringList& arguments,
               const QString& program = QStringLiteral(ORVANE_DECODE_PROGRAM)) const;
    Run run(const QStringList& arguments);

    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<SidsTestServer> server_;
    QString logbook_path_;
};

void ShareProgramsTest::init() {
    home_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid());
    server_ = std::make_unique<SidsTestServer>();
    QVERIFY(server_->listen());
    logbook_path_ = home_->filePath("logbook.sqlite");
    write_settings({});
}

void ShareProgramsTest::cleanup() {
    server_.reset();
    home_.reset();
}

void ShareProgramsTest::write_settings(const QString& lines) {
    const QString folder = home_->filePath("config/orvane-decoder");
    QVERIFY(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath("conf.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString text = QStringLiteral("LOGBOOK = %1\nSHARE_URL = %2\nNORAD_ID = 99999\n"
                                        "CALLSIGN = DL1ABC\nLOCATOR = JN58td\n%3\n")
                             .arg(logbook_path_, server_->url(), lines);
    file.write(text.toUtf8());
}

void ShareProgramsTest::add(const logbook::Reception& reception) {
    const std::unique_ptr<logbook::Logbook> book = logbook::Logbook::open(logbook_path_);
    QCOMPARE(book->add(reception), logbook::AddOutcome::Added);
}

QProcessEnvironment ShareProgramsTest::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home_->path());
    env.insert("XDG_CONFIG_HOME", home_->filePath("config"));
    env.insert("XDG_DATA_HOME", home_->filePath("data"));
    return env;
}

void ShareProgramsTest::start(QProcess& process, const QStringList& arguments,
                              const QString& program) const {
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
}

Run ShareProgramsTest::run(const QStringList& arguments) {
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    start(process, arguments);
    // The server answers from this event loop while the program runs.
    if (!finished.wait(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void ShareProgramsTest::dry_run_prints_the_requests_and_changes_nothing() {
    const Run without_logbook = run({"--share", "--dry-run"});
    QCOMPARE(without_logbook.exit_code, 0);
    QCOMPARE(without_logbook.out, QString("0 receptions would be sent; nothing was sent\n"));
    QVERIFY(!QFile::exists(logbook_path_));

    add(heard_reception("T1KCAJXA05", 3));
    add(heard_reception("T1AVZSXN1A", std::nullopt));
    add(heard_reception("T1HB53HN79", 4, logbook::SourceKind::Typed));

    const Run dry = run({"--share", "--dry-run"});
    QCOMPARE(dry.exit_code, 0);
    const QString expected =
        QStringLiteral("T1KCAJXA05 heard 2026-12-22T08:15:03.120Z\n"
                       "POST %1\n"
                       "Content-Type: application/x-www-form-urlencoded\n"
                       "noradID=99999&source=DL1ABC&timestamp=2026-12-22T08%3A15%3A03.120Z&"
                       "frame=54314B43414A58413035&locator=longLat&longitude=11.625E&"
                       "latitude=48.146N&version=%2\n\n"
                       "1 reception would be sent; nothing was sent\n")
            .arg(server_->url(), QStringLiteral(ORVANE_VERSION_TEXT));
    QCOMPARE(dry.out, expected);
    QCOMPARE(server_->connections(), 0);
    QCOMPARE(share_state(logbook_path_, "T1KCAJXA05"), ShareState::NotShared);

    write_settings("SHARE_TYPED = yes");
    const Run typed = run({"--share", "--dry-run"});
    QVERIFY2(typed.out.contains("T1HB53HN79 heard") && !typed.out.contains("T1AVZSXN1A"),
             qPrintable(typed.out));
    QCOMPARE(server_->connections(), 0);
}

void ShareProgramsTest::share_sends_each_reception_until_it_is_answered() {
    add(heard_reception("T1KCAJXA05", 1));
    add(heard_reception("T1AVZSXN1A", 2));
    add(heard_reception("T1HB53HN79", 3));
    add(heard_reception("T1RDWO1MNR", std::nullopt));
    server_->script({{201}, {400, "{\"frame\": [\"not a frame\"]}"}, {503}});

    const Run first = run({"--share"});
    QCOMPARE(first.exit_code, 1);
    QVERIFY2(first.out.contains("T1KCAJXA05 heard 2026-12-22T08:15:01.120Z: shared (201)\n"),
             qPrintable(first.out));
    QVERIFY(first.out.contains("T1AVZSXN1A heard 2026-12-22T08:15:02.120Z: rejected (400): "
                               "{\"frame\": [\"not a frame\"]}\n"));
    QVERIFY(first.out.contains("T1HB53HN79 heard 2026-12-22T08:15:03.120Z: kept for a later "
                               "try: the server answered 503"));
    QVERIFY(first.out.endsWith("1 shared, 1 rejected, 1 kept for a later try\n"));
    QCOMPARE(server_->received().size(), 3);

    const auto shared = logged_line(logbook_path_, "T1KCAJXA05");
    QCOMPARE(shared->sharing.state, ShareState::Shared);
    QCOMPARE(shared->sharing.http_status, 201);
    QVERIFY(shared->sharing.shared_at_utc_ms.has_value());
    const auto rejected = logged_line(logbook_path_, "T1AVZSXN1A");
    QCOMPARE(rejected->sharing.state, ShareState::Rejected);
    QCOMPARE(rejected->sharing.answer, QString("{\"frame\": [\"not a frame\"]}"));
    QCOMPARE(share_state(logbook_path_, "T1HB53HN79"), ShareState::Queued);
    QCOMPARE(share_state(logbook_path_, "T1RDWO1MNR"), ShareState::NotShared);

    // The next run sends only what is still queued, however soon.
    const Run second = run({"--share"});
    QCOMPARE(second.exit_code, 0);
    QVERIFY(second.out.endsWith("1 shared, 0 rejected, 0 kept for a later try\n"));
    const Run third = run({"--share"});
    QCOMPARE(third.exit_code, 0);
    QCOMPARE(third.out, QString("nothing to share\n"));
    QCOMPARE(server_->received().size(), 4);
    for (const char* line : {"T1KCAJXA05", "T1HB53HN79"}) {
        QCOMPARE(server_->accepted_count(frame_hex(line)), 1);
    }
}

void ShareProgramsTest::killed_while_sending_loses_no_reception() {
    const QStringList lines = {"T1KCAJXA05", "T1AVZSXN1A", "T1HB53HN79"};
    for (int k = 0; k < lines.size(); ++k) {
        add(heard_reception(lines[k], k));
    }
    // The first is accepted, the second never answered: the program is killed waiting.
    server_->script({{200}, {0}});
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    start(process, {"--share"});
    QTRY_COMPARE_WITH_TIMEOUT(server_->received().size(), 2, 10000);
    process.kill();
    QVERIFY(finished.wait(5000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);

    QCOMPARE(share_state(logbook_path_, lines[0]), ShareState::Shared);
    QCOMPARE(share_state(logbook_path_, lines[1]), ShareState::Queued);
    QCOMPARE(share_state(logbook_path_, lines[2]), ShareState::Queued);

    const Run again = run({"--share"});
    QCOMPARE(again.exit_code, 0);
    QVERIFY2(again.out.endsWith("2 shared, 0 rejected, 0 kept for a later try\n"),
             qPrintable(again.out));
    for (const QString& line : lines) {
        QCOMPARE(server_->accepted_count(frame_hex(line)), 1);
        QCOMPARE(share_state(logbook_path_, line), ShareState::Shared);
    }
}

void ShareProgramsTest::bad_settings_never_reach_the_network_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("message");
    QTest::newRow("no NORAD_ID") << "NORAD_ID ="
                                 << "NORAD_ID is not set";
    QTest::newRow("NORAD_ID not a number") << "NORAD_ID = ORVANE-1"
                                           << "NORAD_ID \"ORVANE-1\"";
    QTest::newRow("no CALLSIGN") << "CALLSIGN ="
                                 << "CALLSIGN is not set";
    QTest::newRow("CALLSIGN with form characters") << "CALLSIGN = DL1ABC&noradID=1"
                                                   << "CALLSIGN \"DL1ABC&noradID=1\"";
    QTest::newRow("no position") << "LOCATOR ="
                                 << "position is not set";
    QTest::newRow("bad LOCATOR") << "LOCATOR = JN5"
                                 << "LOCATOR \"JN5\"";
    QTest::newRow("LATITUDE out of range") << "LATITUDE = 91\nLONGITUDE = 12"
                                           << "LATITUDE \"91\"";
    QTest::newRow("LONGITUDE alone") << "LONGITUDE = 12"
                                     << "LONGITUDE is set but LATITUDE";
    QTest::newRow("plain http elsewhere") << "SHARE_URL = http://db.satnogs.org/api/telemetry/"
                                          << "unencrypted";
    QTest::newRow("password in SHARE_URL") << "SHARE_URL = https://ann:pw@127.0.0.1/api/telemetry/"
                                           << "user name or password";
}

void ShareProgramsTest::bad_settings_never_reach_the_network() {
    QFETCH(QString, settings);
    QFETCH(QString, message);
    add(heard_reception("T1KCAJXA05", 1));
    write_settings(settings);
    for (const QStringList& arguments :
         {QStringList{"--share"}, QStringList{"--share", "--dry-run"}}) {
        const Run attempt = run(arguments);
        QCOMPARE(attempt.exit_code, 1);
        QVERIFY2(attempt.err.contains(message), qPrintable(attempt.err));
        QVERIFY(attempt.out.isEmpty());
    }
    QCOMPARE(server_->connections(), 0);
    QCOMPARE(share_state(logbook_path_, "T1KCAJXA05"), ShareState::NotShared);
}

void ShareProgramsTest::the_desktop_program_shares_while_it_runs() {
#ifndef ORVANE_DECODER_PROGRAM
    QSKIP("built without the desktop program");
#else
    add(heard_reception("T1KCAJXA05", 1));
    add(heard_reception("T1AVZSXN1A", 2, logbook::SourceKind::Typed));
    write_settings("SHARE = yes");
    QProcess program;
    QProcessEnvironment env = environment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ORVANE_DECODER_PROGRAM), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(server_->accepted_count(frame_hex("T1KCAJXA05")), 1, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(share_state(logbook_path_, "T1KCAJXA05"), ShareState::Shared, 5000);
    program.kill();
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(server_->received().size(), 1);
    QCOMPARE(share_state(logbook_path_, "T1AVZSXN1A"), ShareState::NotShared);
#endif
}

void ShareProgramsTest::the_desktop_program_with_bad_settings_sends_nothing() {
#ifndef ORVANE_DECODER_PROGRAM
    QSKIP("built without the desktop program");
#else
    add(heard_reception("T1KCAJXA05", 1));
    write_settings("SHARE = yes\nNORAD_ID = 0");
    QProcess program;
    QProcessEnvironment env = environment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ORVANE_DECODER_PROGRAM), QStringList());
    QVERIFY(program.waitForStarted(5000));
    QTest::qWait(1000);
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(server_->connections(), 0);
    QCOMPARE(share_state(logbook_path_, "T1KCAJXA05"), ShareState::NotShared);
#endif
}

} // namespace orvane::sharing

QTEST_GUILESS_MAIN(orvane::sharing::ShareProgramsTest)
#include "share_programs_test.moc"
