/*
 * Takes connections on the loopback address, gathers the bytes of each request until its head and
 * announced body are in, records the post and replies from the script or with the default answer.
 * The socket work runs in signal handlers, so it needs a running event loop. Call listen before
 * url, which builds on the port found there. request_read comes after the post is recorded and any
 * reply is handed to the socket.
 */
#include "tests/sharing/sids_test_server.hpp"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace orvane::sharing {

namespace {

QHash<QString, QString> form_fields(QByteArray body) {
    // A form encodes a space as "+"; QUrlQuery would keep it.
    body.replace('+', "%20");
    QHash<QString, QString> fields;
    const QUrlQuery query(QString::fromLatin1(body));
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        // A name sent twice keeps its last value.
        fields.insert(name, value);
    }
    return fields;
}

// `name` must be given in lower case, as just the header's side is lowered. The first match wins,
// and a missing header gives an empty value.
QByteArray header_value(const QList<QByteArray>& lines, const QByteArray& name) {
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name) {
            // Trimming also drops the "\r" left by splitting the head at "\n".
            return line.mid(colon + 1).trimmed();
        }
    }
    return {};
}

} // namespace

SidsTestServer::SidsTestServer() {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the loop drains them.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read_from(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool SidsTestServer::listen(quint16 port) {
    if (!server_.listen(QHostAddress::LocalHost, port)) {
        return false;
    }
    port_ = server_.serverPort();
    return true;
}

void SidsTestServer::stop_listening() {
    // Connections already accepted stay open, and port_ keeps its value, so url still names the
    // address that now refuses.
    server_.close();
}

QString SidsTestServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

void SidsTestServer::script(std::initializer_list<ServerAnswer> answers) {
    // Replaces whatever was left of an earlier script.
    script_.assign(answers);
}

int SidsTestServer::accepted_count(const QString& frame) const {
    int count = 0;
    for (const ReceivedPost& post : received_) {
        if (post.fields.value(QStringLiteral("frame")) == frame && post.answered_status >= 200 &&
            post.answered_status < 300) {
            ++count;
        }
    }
    return count;
}

void SidsTestServer::read_from(QTcpSocket* socket) {
    // A request may arrive in pieces, so its bytes collect here per socket across calls.
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype head_end = buffer.indexOf("\r\n\r\n");
    if (head_end < 0) {
        return;
    }
    const QList<QByteArray> lines = buffer.left(head_end).split('\n');
    // Without a Content-Length this is 0, and the request counts as complete at the end of its
    // head.
    const qsizetype length = header_value(lines, "content-length").toLongLong();
    // The 4 is the blank-line separator: a head of 120 bytes and a body of 60 need 184.
    if (buffer.size() < head_end + 4 + length) {
        return;
    }
    const QList<QByteArray> request_line = lines.front().trimmed().split(' ');
    ReceivedPost post;
    post.method = request_line.value(0);
    post.path = request_line.value(1);
    post.content_type = header_value(lines, "content-type");
    post.body = buffer.mid(head_end + 4, length);
    post.fields = form_fields(post.body);
    // Ends the life of `buffer`, a reference into this hash, so the body had to be copied out
    // first.
    buffers_.remove(socket);

    ServerAnswer answer;
    if (!script_.empty()) {
        answer = script_.front();
        script_.pop_front();
    }
    post.answered_status = answer.status;
    received_.append(post);
    // With status 0 the post is still recorded, but the client is left waiting on an open
    // connection.
    if (answer.status != 0) {
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
        response += "Content-Type: application/json\r\n";
        response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        if (!answer.location.isEmpty()) {
            response += "Location: " + answer.location + "\r\n";
        }
        response += "Connection: close\r\n\r\n" + answer.body;
        socket->write(response);
        // Closes once the pending reply has been written.
        socket->disconnectFromHost();
    }
    emit request_read();
}

} // namespace orvane::sharing
