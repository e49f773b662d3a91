#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>

// What a handler sees of a request: copied out of Qt's request, so that an
// answer that takes time (a call to the sign-in service) can outlive it.
struct HttpRequest
{
    QByteArray method;
    QStringList segments; // the path split at "/", each percent-decoded
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString peer; // the client's address

    QByteArray header(const QByteArray& name) const;
};

struct HttpReply
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    bool hasHeader(const QByteArray& name) const;

    static HttpReply json(int status, const QJsonObject& object);
    static HttpReply message(int status, const QString& text);
    static HttpReply content(int status, QByteArray contentType, QByteArray body,
                             QList<QPair<QByteArray, QByteArray>> headers = {});
};

// A TCP listener that refuses oversized requests before the HTTP layer
// buffers them: a request announcing (or sending) more than the limit gets
// 413 and its connection is drained and closed.
class GuardedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    GuardedTcpServer(qint64 maxBodyBytes, QObject* httpLayer, QObject* parent = nullptr);

    // Stops listening; idle connections close after a moment, the others
    // after their answers. Emits allClosed() once none is left.
    void drain();
    bool draining() const { return m_draining; }
    int openConnections() const { return int(m_open.size()); }
    // The HTTP layer counts the answers under way on a connection.
    void answerStarted(class QTcpSocket* socket);
    void answerEnded(class QTcpSocket* socket);

signals:
    void allClosed();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void inspect(class QTcpSocket* socket);
    void refuse(class QTcpSocket* socket, qint64 expected);
    void answerTooLarge(class QTcpSocket* socket);
    void closeIfIdle(class QTcpSocket* socket);
    void forget(class QTcpSocket* socket);
    void announceIfClosed();

    qint64 m_maxBodyBytes;
    QObject* m_httpLayer;
    QSet<class QTcpSocket*> m_open; // connections not closed yet
    bool m_draining = false;
    bool m_announced = false;
};

// The HTTP layer: every request goes to one asynchronous handler, whose
// answer is written only while the client is still connected.
class HttpFront : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<HttpReply>(HttpRequest)>;

    HttpFront(Handler handler, qint64 maxBodyBytes, QObject* parent = nullptr);

    // Listens and answers the port bound (0 on failure).
    quint16 start(const QHostAddress& address, quint16 port);
    // One line per answer on the standard error: method, path, status, bytes sent, time taken.
    void setAccessLog(bool on) { m_accessLog = on; }
    // Refuses new connections and finishes the requests under way, each
    // answered with "Connection: close"; emits drained() when every
    // connection is closed.
    void drain();
    int openConnections() const { return m_listener ? m_listener->openConnections() : 0; }

signals:
    void drained();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Handler m_handler;
    qint64 m_maxBodyBytes;
    bool m_accessLog = false;
    QPointer<GuardedTcpServer> m_listener;
};
