#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <deque>
#include <utility>

class QTcpSocket;

namespace orvane::sharing {

/// One request the test server read in full.
struct ReceivedPost {
    QByteArray method;
    QByteArray path;
    QByteArray content_type;
    QByteArray body;
    QHash<QString, QString> fields; ///< the form fields, decoded
    int answered_status = 0;        ///< 0 when it got no answer
};

/// How the server meets the next request.
struct ServerAnswer {
    ServerAnswer(int status_code = 200, QByteArray answer = "{}", QByteArray location_header = {})
        : status(status_code), body(std::move(answer)), location(std::move(location_header)) {}

    int status; ///< 0: keep the connection open and never answer
    QByteArray body;
    QByteArray location; ///< a Location header, when not empty
};

/// A small HTTP/1.1 server on 127.0.0.1 that takes the database's form posts and answers
/// them as told: each request takes the next scripted answer, then 200 once the script ends.
class SidsTestServer : public QObject {
    Q_OBJECT
public:
    SidsTestServer();

    /// Listens on `port` (any free one when 0); false when it cannot.
    bool listen(quint16 port = 0);
    /// Stops listening, so that connections are refused.
    void stop_listening();
    quint16 port() const { return port_; }
    QString url(const QString& path = QStringLiteral("/api/telemetry/")) const;

    void script(std::initializer_list<ServerAnswer> answers);
    const QList<ReceivedPost>& received() const { return received_; }
    int connections() const { return connections_; }
    /// How many requests for `frame` were answered 2xx.
    int accepted_count(const QString& frame) const;

signals:
    void request_read();

private:
    void read_from(QTcpSocket* socket);

    QTcpServer server_;
    quint16 port_ = 0;
    std::deque<ServerAnswer> script_;
    QList<ReceivedPost> received_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    int connections_ = 0;
};

} // namespace orvane::sharing
