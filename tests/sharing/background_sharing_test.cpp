/*
 * Runs background sharing against a real logbook file and a local test server, from the settings
 * to the state stored for each beacon. Every test begins with a new folder and a complete set of
 * valid settings, then changes the one thing it is about. Success is judged by what the server
 * accepted and what the logbook records, refusal by the reported problems and by the absence of
 * connections.
 */
#include "sharing/background_sharing.hpp"
#include "tests/sharing/fast_timing.hpp"
#include "tests/sharing/logbook_fixture.hpp"
#include "tests/sharing/sids_test_server.hpp"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace orvane::sharing {

/// The desktop program's sharing, on a real logbook file and a server on 127.0.0.1.
class BackgroundSharingTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot before each test function, so no logbook is carried over from one
    // test to the next.
    void init();
    void shares_what_the_logbook_gets_while_it_runs();
    void is_off_without_share_yes_or_with_a_bad_value();
    void a_logbook_that_cannot_be_opened_is_said();

private:
    output::Settings settings_for(const SidsTestServer& server) const;

    // Giving it a new folder deletes the previous one with its logbook.
    std::unique_ptr<QTemporaryDir> folder_;
    QString logbook_path_;
};

void BackgroundSharingTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    logbook_path_ = folder_->filePath("logbook.sqlite");
}

// These values are enough for sharing to start; the tests that expect a refusal spoil a copy or
// the logbook file.
output::Settings BackgroundSharingTest::settings_for(const SidsTestServer& server) const {
    output::Settings settings;
    settings.share_enabled = true;
    settings.share_url = server.url();
    settings.norad_id = "99999";
    settings.callsign = "DL1ABC";
    settings.locator = "JN58td";
    settings.logbook_path = logbook_path_;
    return settings;
}

void BackgroundSharingTest::shares_what_the_logbook_gets_while_it_runs() {
    SidsTestServer server;
    QVERIFY(server.listen());
    // The first request is answered with an error, so the first beacon must be sent again.
    server.script({{500}});
    const std::unique_ptr<logbook::Logbook> window_logbook = logbook::Logbook::open(logbook_path_);
    // Logged before sharing starts, so this beacon has to be found in the file.
    window_logbook->add(heard_reception("T1KCAJXA05", 1));

    const BackgroundSharingStart start =
        start_background_sharing(settings_for(server), "1.0.0", fast_timing(20));
    QVERIFY2(start.sharing, qPrintable(start.problems.join('\n')));
    QTRY_COMPARE(server.accepted_count(frame_hex("T1KCAJXA05")), 1);

    // A beacon heard later, logged by the window through its own connection.
    window_logbook->add(heard_reception("T1AVZSXN1A", 30));
    QTRY_COMPARE(server.accepted_count(frame_hex("T1AVZSXN1A")), 1);
    // Waits a little longer so that a needless repeat would still reach the server and be counted.
    QTest::qWait(150);
    // Three requests: the first beacon refused with 500, the same one accepted, and the later
    // beacon.
    QCOMPARE(server.received().size(), 3);
    QCOMPARE(share_state(logbook_path_, "T1KCAJXA05"), logbook::ShareState::Shared);
    QCOMPARE(share_state(logbook_path_, "T1AVZSXN1A"), logbook::ShareState::Shared);
}

void BackgroundSharingTest::is_off_without_share_yes_or_with_a_bad_value() {
    SidsTestServer server;
    QVERIFY(server.listen());
    // A beacon is waiting to be shared, so a silent server means that sharing is off, not that
    // there was nothing to send.
    logbook::Logbook::open(logbook_path_)->add(heard_reception("T1KCAJXA05", 1));

    output::Settings off = settings_for(server);
    off.share_enabled = false;
    BackgroundSharingStart start = start_background_sharing(off, "1.0.0", fast_timing(20));
    QVERIFY(!start.sharing);
    // Being switched off is a choice of the user and gives no message.
    QVERIFY(start.problems.isEmpty());

    output::Settings bad = settings_for(server);
    // The callsign holds "&" and "=", which separate fields in a form, and the locator has an odd
    // number of characters. Each of the two is reported, not just the first.
    bad.callsign = "DL1ABC&noradID=1";
    bad.locator = "JN5";
    start = start_background_sharing(bad, "1.0.0", fast_timing(20));
    QVERIFY(!start.sharing);
    QCOMPARE(start.problems.size(), 2);
    // Gives a wrongly started upload time to connect before the count is taken.
    QTest::qWait(100);
    QCOMPARE(server.connections(), 0);
    QCOMPARE(share_state(logbook_path_, "T1KCAJXA05"), logbook::ShareState::NotShared);
}

void BackgroundSharingTest::a_logbook_that_cannot_be_opened_is_said() {
    SidsTestServer server;
    QVERIFY(server.listen());
    QFile not_a_logbook(logbook_path_);
    QVERIFY(not_a_logbook.open(QIODevice::WriteOnly));
    // Plain text at the logbook's path, so the file exists but is no database.
    not_a_logbook.write("T1KCAJXA05\n");
    not_a_logbook.close();
    const BackgroundSharingStart start =
        start_background_sharing(settings_for(server), "1.0.0", fast_timing(20));
    QVERIFY(!start.sharing);
    QCOMPARE(start.problems.size(), 1);
    QVERIFY2(start.problems.front().startsWith(logbook_path_), qPrintable(start.problems.front()));
    QCOMPARE(server.connections(), 0);
}

} // namespace orvane::sharing

// Provides an event loop without a display. The moc file included below is needed because the
// class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(orvane::sharing::BackgroundSharingTest)
#include "background_sharing_test.moc"
