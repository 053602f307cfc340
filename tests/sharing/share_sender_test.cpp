#include "sharing/share_sender.hpp"
#include "sharing/share_service.hpp"
#include "tests/sharing/fast_timing.hpp"
#include "tests/sharing/memory_share_queue.hpp"
#include "tests/sharing/sids_test_server.hpp"

#include <QFile>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>

using namespace std::chrono_literals;

namespace orvane::sharing {

namespace {

ShareConfig config_for(const SidsTestServer& server) {
    ShareConfig config;
    config.url = QUrl(server.url());
    config.norad_id = 99999;
    config.callsign = "DL1ABC";
    config.position = {48.1458333, 11.625};
    config.program_version = "1.0.0";
    return config;
}

QDateTime heard_at(int second) {
    return QDateTime(QDate(2026, 12, 22), QTime(8, 15, second, 120), Qt::UTC);
}

} // namespace

class ShareSenderTest : public QObject {
    Q_OBJECT

private slots:
    void sends_every_field_of_a_reception_once();
    void each_reception_arrives_once_through_every_kind_of_failure();
    void a_refused_reception_keeps_the_servers_answer();
    void a_redirect_is_not_followed();
    void a_server_with_an_untrusted_certificate_gets_nothing();
    void the_failed_request_is_retried_later_and_later();
    void untimed_and_typed_receptions_stay_at_home();
    void a_long_queue_goes_out_in_rounds_without_waiting();
    void a_broken_store_stops_the_round_and_is_reported();
};

void ShareSenderTest::sends_every_field_of_a_reception_once() {
    SidsTestServer server;
    QVERIFY(server.listen());
    MemoryShareQueue queue;
    const qint64 id = queue.add("T1KCAJXA05", heard_at(3));
    ShareService service(queue, config_for(server), fast_timing());
    QSignalSpy rounds(&service, &ShareService::round_finished);
    service.start();
    QTRY_COMPARE(queue.entry(id).state, MemoryShareQueue::State::Shared);

    // Several more polls find nothing to send.
    QTest::qWait(100);
    QCOMPARE(server.received().size(), 1);
    const ReceivedPost& post = server.received().front();
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.path, QByteArray("/api/telemetry/"));
    QCOMPARE(post.content_type, QByteArray("application/x-www-form-urlencoded"));
    const QHash<QString, QString> expected = {
        {"noradID", "99999"},
        {"source", "DL1ABC"},
        {"timestamp", "2026-12-22T08:15:03.120Z"},
        {"frame", frame_hex("T1KCAJXA05")},
        {"locator", "longLat"},
        {"longitude", "11.625E"},
        {"latitude", "48.146N"},
        {"version", "1.0.0"},
    };
    QCOMPARE(post.fields, expected);
    QCOMPARE(queue.entry(id).http_status, 200);
    QVERIFY(queue.entry(id).shared_at.isValid());
    QCOMPARE(rounds.size(), 1);
}

void ShareSenderTest::each_reception_arrives_once_through_every_kind_of_failure() {
    SidsTestServer server;
    QVERIFY(server.listen());
    const quint16 port = server.port();
    MemoryShareQueue queue;
    const char* lines[] = {"T1KCAJXA05", "T1AVZSXN1A", "T1HB53HN79"};
    for (int k = 0; k < 3; ++k) {
        queue.add(lines[k], heard_at(k));
    }
    // The first reception meets a server fault, then silence; then the server is gone.
    server.script({{500, "oops"}, {0}});
    ShareService service(queue, config_for(server), fast_timing());
    QList<ShareResult> results;
    connect(&service, &ShareService::reception_finished,
            [&](const ShareResult& result) { results.append(result); });
    service.start();
    QTRY_COMPARE_WITH_TIMEOUT(server.received().size(), 2, 2000);
    server.stop_listening();
    QTRY_VERIFY_WITH_TIMEOUT(results.size() >= 3, 3000);
    QVERIFY(std::all_of(results.begin(), results.end(),
                        [](const ShareResult& r) { return r.outcome == ShareOutcome::Kept; }));
    QVERIFY(results[0].detail.contains("500"));
    QVERIFY(results[1].detail.contains("no answer"));
    QCOMPARE(results[2].http_status, 0);

    QVERIFY(server.listen(port));
    QTRY_VERIFY_WITH_TIMEOUT(server.accepted_count(frame_hex(lines[0])) == 1 &&
                                 server.accepted_count(frame_hex(lines[1])) == 1 &&
                                 server.accepted_count(frame_hex(lines[2])) == 1,
                             5000);
    QTest::qWait(200);
    for (const char* line : lines) {
        QCOMPARE(server.accepted_count(frame_hex(line)), 1);
    }
    for (qint64 id = 1; id <= 3; ++id) {
        QCOMPARE(queue.entry(id).state, MemoryShareQueue::State::Shared);
    }
}

void ShareSenderTest::a_refused_reception_keeps_the_servers_answer() {
    SidsTestServer server;
    QVERIFY(server.listen());
    server.script({{400, "{\"frame\":\r\n [\"Invalid hex\"]}\x1b]0;owned\x07"}});
    MemoryShareQueue queue;
    const qint64 refused = queue.add("T1KCAJXA05", heard_at(1));
    const qint64 accepted = queue.add("T1AVZSXN1A", heard_at(2));
    ShareService service(queue, config_for(server), fast_timing());
    service.start();
    QTRY_COMPARE(queue.entry(accepted).state, MemoryShareQueue::State::Shared);
    QTest::qWait(100);
    QCOMPARE(queue.entry(refused).state, MemoryShareQueue::State::Rejected);
    QCOMPARE(queue.entry(refused).http_status, 400);
    // One line, without the terminal escape that came with it.
    QCOMPARE(queue.entry(refused).answer, QString("{\"frame\": [\"Invalid hex\"]} ]0;owned"));
    QCOMPARE(server.received().size(), 2);
}

void ShareSenderTest::a_redirect_is_not_followed() {
    SidsTestServer server;
    QVERIFY(server.listen());
    SidsTestServer elsewhere;
    QVERIFY(elsewhere.listen());
    server.script({{302, "", elsewhere.url().toLatin1()}});
    MemoryShareQueue queue;
    const qint64 id = queue.add("T1KCAJXA05", heard_at(1));
    queue.queue_new(false);
    ShareSender sender(queue, config_for(server), fast_timing().sender);
    QSignalSpy rounds(&sender, &ShareSender::round_finished);
    QList<ShareResult> results;
    connect(&sender, &ShareSender::reception_finished,
            [&](const ShareResult& result) { results.append(result); });
    sender.send(queue.due(heard_at(1), 10));
    QTRY_COMPARE(rounds.size(), 1);
    QCOMPARE(elsewhere.connections(), 0);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].outcome, ShareOutcome::Kept);
    QVERIFY2(results[0].detail.contains(elsewhere.url()), qPrintable(results[0].detail));
    QCOMPARE(queue.entry(id).state, MemoryShareQueue::State::Queued);
}

void ShareSenderTest::a_server_with_an_untrusted_certificate_gets_nothing() {
    if (!QSslSocket::supportsSsl()) {
        QSKIP("no TLS backend");
    }
    QFile certificate_file(QStringLiteral(SHARING_TEST_DATA "/untrusted_server.crt"));
    QFile key_file(QStringLiteral(SHARING_TEST_DATA "/untrusted_server.key"));
    QVERIFY(certificate_file.open(QIODevice::ReadOnly) && key_file.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certificate_file.readAll()));
    tls.setPrivateKey(QSslKey(key_file.readAll(), QSsl::Rsa));
    QVERIFY(!tls.localCertificate().isNull() && !tls.privateKey().isNull());
    // A server that names itself correctly (localhost, 127.0.0.1) with a certificate that no
    // authority in the system's store signed.
    QSslServer server;
    server.setSslConfiguration(tls);
    int handshakes = 0;
    QByteArray request_bytes;
    connect(&server, &QSslServer::startedEncryptionHandshake, [&] { ++handshakes; });
    connect(&server, &QSslServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead,
                    [&, socket] { request_bytes += socket->readAll(); });
        }
    });
    QVERIFY(server.listen(QHostAddress::LocalHost));

    MemoryShareQueue queue;
    const qint64 id = queue.add("T1KCAJXA05", heard_at(1));
    queue.queue_new(false);
    ShareConfig config = config_for(SidsTestServer());
    config.url =
        QUrl(QStringLiteral("https://127.0.0.1:%1/api/telemetry/").arg(server.serverPort()));
    ShareSender sender(queue, config, fast_timing().sender);
    QSignalSpy rounds(&sender, &ShareSender::round_finished);
    QList<ShareResult> results;
    connect(&sender, &ShareSender::reception_finished,
            [&](const ShareResult& result) { results.append(result); });
    sender.send(queue.due(heard_at(1), 10));
    QTRY_COMPARE(rounds.size(), 1);
    QCOMPARE(handshakes, 1);
    QVERIFY(request_bytes.isEmpty());
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].outcome, ShareOutcome::Kept);
    QCOMPARE(results[0].http_status, 0);
    QVERIFY2(results[0].detail.contains("certificate", Qt::CaseInsensitive),
             qPrintable(results[0].detail));
    QCOMPARE(queue.entry(id).state, MemoryShareQueue::State::Queued);
}

void ShareSenderTest::the_failed_request_is_retried_later_and_later() {
    SidsTestServer server;
    QVERIFY(server.listen());
    server.script({{503}, {503}, {503}, {503}, {503}});
    MemoryShareQueue queue;
    const qint64 id = queue.add("T1KCAJXA05", heard_at(1));
    queue.queue_new(false);
    SenderTiming timing;
    timing.request_timeout = 1s;
    ShareSender sender(queue, config_for(server), timing);
    QDateTime now = heard_at(30);
    sender.set_clock([&] { return now; });
    QSignalSpy rounds(&sender, &ShareSender::round_finished);
    // The real back-off, on a clock the test moves: 30 s, 60 s, ... up to an hour.
    const qint64 expected_seconds[] = {30, 60, 120, 240, 480};
    for (int attempt = 0; attempt < 5; ++attempt) {
        QVERIFY(queue.due(now.addMSecs(-1), 10).empty() || attempt == 0);
        sender.send(queue.due(now, 10));
        QTRY_COMPARE(rounds.size(), attempt + 1);
        QCOMPARE(queue.entry(id).reception.attempts, attempt + 1);
        QCOMPARE(now.secsTo(queue.entry(id).next_attempt), expected_seconds[attempt]);
        QVERIFY(queue.due(now.addSecs(expected_seconds[attempt] - 1), 10).empty());
        now = queue.entry(id).next_attempt;
    }
    QCOMPARE(server.received().size(), 5);
    QCOMPARE(queue.entry(id).state, MemoryShareQueue::State::Queued);
}

void ShareSenderTest::a_long_queue_goes_out_in_rounds_without_waiting() {
    SidsTestServer server;
    QVERIFY(server.listen());
    MemoryShareQueue queue;
    for (int k = 0; k < 7; ++k) {
        queue.add(QStringLiteral("T1KCAJXA0%1").arg(k), heard_at(k));
    }
    ServiceTiming timing = fast_timing();
    timing.poll = std::chrono::hours(1);
    timing.round_size = 3;
    ShareService service(queue, config_for(server), timing);
    QSignalSpy rounds(&service, &ShareService::round_finished);
    service.start();
    QTRY_COMPARE(rounds.size(), 3);
    QCOMPARE(server.received().size(), 7);
    for (int k = 0; k < 7; ++k) {
        QCOMPARE(server.accepted_count(frame_hex(QStringLiteral("T1KCAJXA0%1").arg(k))), 1);
    }
}

void ShareSenderTest::untimed_and_typed_receptions_stay_at_home() {
    SidsTestServer server;
    QVERIFY(server.listen());
    MemoryShareQueue queue;
    const qint64 heard = queue.add("T1KCAJXA05", heard_at(1));
    const qint64 untimed = queue.add("T1AVZSXN1A", QDateTime());
    const qint64 typed = queue.add("T1HB53HN79", heard_at(2), true);
    ShareService service(queue, config_for(server), fast_timing());
    service.start();
    QTRY_COMPARE(queue.entry(heard).state, MemoryShareQueue::State::Shared);
    QTest::qWait(100);
    QCOMPARE(server.received().size(), 1);
    QCOMPARE(queue.entry(untimed).state, MemoryShareQueue::State::NotShared);
    QCOMPARE(queue.entry(typed).state, MemoryShareQueue::State::NotShared);

    // A second sender on the same store (the first one still runs) sends none twice.
    ShareConfig with_typed = config_for(server);
    with_typed.share_typed = true;
    ShareService typed_too(queue, with_typed, fast_timing());
    typed_too.start();
    QTRY_COMPARE(queue.entry(typed).state, MemoryShareQueue::State::Shared);
    QTest::qWait(100);
    QCOMPARE(server.received().size(), 2);
    QCOMPARE(queue.entry(untimed).state, MemoryShareQueue::State::NotShared);
}

void ShareSenderTest::a_broken_store_stops_the_round_and_is_reported() {
    SidsTestServer server;
    QVERIFY(server.listen());
    MemoryShareQueue queue;
    const qint64 id = queue.add("T1KCAJXA05", heard_at(1));
    ShareService service(queue, config_for(server), fast_timing());
    QSignalSpy problems(&service, &ShareService::problem);
    queue.fail_next("disk I/O error");
    service.start();
    QTRY_COMPARE(problems.size(), 1);
    QCOMPARE(problems.front().front().toString(), QString("disk I/O error"));
    // The store works again: the reception goes out after all, once.
    QTRY_COMPARE(queue.entry(id).state, MemoryShareQueue::State::Shared);
    QCOMPARE(server.received().size(), 1);
}

} // namespace orvane::sharing

QTEST_GUILESS_MAIN(orvane::sharing::ShareSenderTest)
#include "share_sender_test.moc"
