#include "http_front.h"

#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

constexpr const char* receivedProperty = "vorakReceived";
constexpr const char* refusedProperty = "vorakRefused";
constexpr const char* drainedProperty = "vorakDrained";
constexpr const char* expectedProperty = "vorakExpected";
constexpr const char* answeringProperty = "vorakAnswering"; // answers under way on the connection
// How long a stop leaves idle connections open.
constexpr int idleCloseDelayMs = 500;
// What a refused client may still send before its connection is cut.
constexpr qint64 drainLimit = 256ll * 1024 * 1024;

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "OTHER";
    }
}

void writeReply(QHttpServerResponder& responder, const HttpReply& reply)
{
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    // A 304 describes the answer the client keeps: no type or length of its own.
    const bool notModified = reply.status == 304;
    if (!reply.contentType.isEmpty() && !notModified)
        responder.writeHeader("Content-Type", reply.contentType);
    if (!notModified)
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    for (const auto& header : reply.headers)
        responder.writeHeader(header.first, header.second);
    responder.writeBody(reply.body);
}

int answering(const QTcpSocket* socket)
{
    return socket->property(answeringProperty).toInt();
}

QCoro::Task<> answer(HttpFront::Handler handler, HttpRequest request, QHttpServerResponder responder, bool log,
                     QPointer<GuardedTcpServer> listener)
{
    QPointer<QTcpSocket> socket = responder.socket();
    // However this ends, the connection stops waiting for this answer.
    const auto ended = qScopeGuard([listener, socket] {
        if (listener && socket)
            listener->answerEnded(socket);
    });
    QElapsedTimer timer;
    timer.start();
    const QByteArray line =
        log ? request.method + " /" + request.segments.join(QLatin1Char('/')).toUtf8() : QByteArray();
    HttpReply reply;
    try {
        reply = co_await handler(std::move(request));
    } catch (const std::exception& e) {
        qWarning("Request failed: %s", e.what());
        reply = HttpReply::message(500, QStringLiteral("Internal error"));
    } catch (...) {
        qWarning("Request failed with an unknown exception");
        reply = HttpReply::message(500, QStringLiteral("Internal error"));
    }
    // Writing to a connection the client has closed would crash the HTTP layer.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        co_return;
    // A process that is stopping closes each connection after its answer.
    if (listener && listener->draining())
        reply.headers.append({QByteArray("Connection"), QByteArray("close")});
    writeReply(responder, reply);
    if (log) {
        std::fprintf(stderr, "%s %d %lld bytes %.1f ms\n", line.constData(), reply.status,
                     static_cast<long long>(reply.body.size()), double(timer.nsecsElapsed()) / 1e6);
        std::fflush(stderr);
    }
}

} // namespace

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return {};
}

bool HttpReply::hasHeader(const QByteArray& name) const
{
    for (const auto& pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

HttpReply HttpReply::json(int status, const QJsonObject& object)
{
    HttpReply reply;
    reply.status = status;
    reply.contentType = "application/json; charset=utf-8";
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

HttpReply HttpReply::message(int status, const QString& text)
{
    return json(status, QJsonObject{{QStringLiteral("message"), text}});
}

HttpReply HttpReply::content(int status, QByteArray contentType, QByteArray body,
                             QList<QPair<QByteArray, QByteArray>> headers)
{
    HttpReply reply;
    reply.status = status;
    reply.contentType = std::move(contentType);
    reply.body = std::move(body);
    reply.headers = std::move(headers);
    return reply;
}

GuardedTcpServer::GuardedTcpServer(qint64 maxBodyBytes, QObject* httpLayer, QObject* parent)
    : QTcpServer(parent), m_maxBodyBytes(maxBodyBytes), m_httpLayer(httpLayer)
{
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Connected before the HTTP layer takes the socket, so this looks at
    // every chunk before the layer buffers it.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
        if (!socket->property(refusedProperty).toBool())
            socket->setProperty(receivedProperty, 0);
        // An answer written just before the drain began: nothing more to do here.
        if (m_draining && answering(socket) == 0)
            socket->disconnectFromHost();
    });
    m_open.insert(socket);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
    addPendingConnection(socket);
}

void GuardedTcpServer::drain()
{
    if (m_draining)
        return;
    m_draining = true;
    close();
    for (QTcpSocket* socket : QSet<QTcpSocket*>(m_open)) { // aborting one removes it
        if (socket->property(refusedProperty).toBool())
            socket->abort();
    }
    announceIfClosed();
    // Idle connections stay open a moment: a request a proxy sends on one
    // meanwhile is answered (with "Connection: close") instead of being cut
    // by a close that crosses it on the wire.
    QTimer::singleShot(idleCloseDelayMs, this, [this] {
        for (QTcpSocket* socket : QSet<QTcpSocket*>(m_open)) { // closing one removes it
            if (m_open.contains(socket))
                closeIfIdle(socket);
        }
    });
}

void GuardedTcpServer::announceIfClosed()
{
    if (m_draining && m_open.isEmpty() && !m_announced) {
        m_announced = true;
        emit allClosed();
    }
}

void GuardedTcpServer::closeIfIdle(QTcpSocket* socket)
{
    // A request partly received is finished like one being answered.
    if (answering(socket) == 0 && socket->property(receivedProperty).toLongLong() == 0)
        socket->disconnectFromHost();
}

void GuardedTcpServer::forget(QTcpSocket* socket)
{
    if (m_open.remove(socket))
        announceIfClosed();
}

void GuardedTcpServer::answerStarted(QTcpSocket* socket)
{
    socket->setProperty(answeringProperty, answering(socket) + 1);
}

void GuardedTcpServer::answerEnded(QTcpSocket* socket)
{
    const int left = answering(socket) - 1;
    socket->setProperty(answeringProperty, left);
    if (m_draining && left == 0)
        socket->disconnectFromHost();
}

void GuardedTcpServer::inspect(QTcpSocket* socket)
{
    if (socket->property(refusedProperty).toBool()) {
        const qint64 drained = socket->property(drainedProperty).toLongLong() + socket->readAll().size();
        socket->setProperty(drainedProperty, drained);
        const qint64 expected = socket->property(expectedProperty).toLongLong();
        if (expected > 0 && drained >= expected) {
            socket->setProperty(expectedProperty, 0);
            answerTooLarge(socket);
        } else if (drained > drainLimit) {
            socket->abort();
        }
        return;
    }
    const qint64 received = socket->property(receivedProperty).toLongLong();
    const qint64 available = socket->bytesAvailable();
    if (received == 0) {
        // The start of a request: its declared length, when the head is here.
        const QByteArray head = socket->peek(qMin<qint64>(available, 16384)).toLower();
        const qsizetype end = head.indexOf("\r\n\r\n");
        const qsizetype at = head.indexOf("\r\ncontent-length:");
        if (at >= 0 && end > at) {
            const qsizetype from = at + qsizetype(sizeof("\r\ncontent-length:") - 1);
            const qsizetype lineEnd = head.indexOf("\r\n", from);
            bool ok = false;
            const qint64 declared = head.mid(from, lineEnd - from).trimmed().toLongLong(&ok);
            if (ok && declared > m_maxBodyBytes) {
                // Clients read the answer best once they have sent the body:
                // take it (up to a limit) and throw it away, then answer.
                refuse(socket, declared <= drainLimit ? end + 4 + declared : 0);
                return;
            }
        }
    }
    // Bodies without a declared length are counted as they come.
    socket->setProperty(receivedProperty, received + available);
    if (received + available > m_maxBodyBytes + 1024 * 1024)
        refuse(socket, 0);
}

void GuardedTcpServer::refuse(QTcpSocket* socket, qint64 expected)
{
    socket->setProperty(refusedProperty, true);
    socket->setProperty(expectedProperty, expected);
    const qint64 drained = socket->readAll().size();
    socket->setProperty(drainedProperty, drained);
    if (expected <= 0 || drained >= expected)
        answerTooLarge(socket);
    // A client that stops sending gets a few seconds.
    QTimer::singleShot(30000, socket, [socket] { socket->abort(); });
}

void GuardedTcpServer::answerTooLarge(QTcpSocket* socket)
{
    const QByteArray body = QByteArrayLiteral("{\"message\":\"Request body too large\"}");
    socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nConnection: close\r\n"
                  "Content-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->flush();
    socket->disconnectFromHost();
}

HttpFront::HttpFront(Handler handler, qint64 maxBodyBytes, QObject* parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler)), m_maxBodyBytes(maxBodyBytes)
{
}

quint16 HttpFront::start(const QHostAddress& address, quint16 port)
{
    auto* tcp = new GuardedTcpServer(m_maxBodyBytes, this, this);
    if (!tcp->listen(address, port)) {
        delete tcp;
        return 0;
    }
    connect(tcp, &GuardedTcpServer::allClosed, this, &HttpFront::drained);
    m_listener = tcp;
    bind(tcp);
    return tcp->serverPort();
}

bool HttpFront::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    if (request.body().size() > m_maxBodyBytes) {
        writeReply(responder, HttpReply::message(413, QStringLiteral("Request body too large")));
        return true;
    }
    HttpRequest copy;
    copy.method = methodName(request.method());
    const QString path = request.url().path(QUrl::FullyEncoded);
    const QStringList raw = path.split(QLatin1Char('/'));
    for (qsizetype i = 1; i < raw.size(); ++i)
        copy.segments << QUrl::fromPercentEncoding(raw.at(i).toUtf8());
    copy.query = request.query();
    copy.headers = request.headers();
    copy.body = request.body();
    copy.peer = request.remoteAddress().toString();
    if (m_listener)
        m_listener->answerStarted(socket);
    answer(m_handler, std::move(copy), std::move(responder), m_accessLog, m_listener);
    return true;
}

void HttpFront::drain()
{
    if (m_listener)
        m_listener->drain();
    else
        emit drained();
}

void HttpFront::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    writeReply(responder, HttpReply::message(404, QStringLiteral("Not found")));
}
