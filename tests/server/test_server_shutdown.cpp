// What a load balancer relies on when a vorak-server process stops (SIGTERM):
// it refuses new connections, its health probe says it is stopping, and it
// answers every request already under way, slow ones on the workers included,
// before it ends by itself.

#include "server_process.h"

#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

struct RawAnswer
{
    QByteArray statusLine;
    QByteArray head;
    QByteArray body;
    bool closed = false; // the server closed the connection after it
};

// Reads what the server sends until it closes the connection.
RawAnswer readUntilClosed(QTcpSocket& socket, int timeoutMs = 60000)
{
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < timeoutMs) {
        socket.waitForReadyRead(200);
        bytes += socket.readAll();
    }
    bytes += socket.readAll();
    RawAnswer answer;
    answer.closed = socket.state() != QAbstractSocket::ConnectedState;
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return answer;
    answer.head = bytes.left(end).toLower();
    answer.statusLine = bytes.left(bytes.indexOf("\r\n"));
    answer.body = bytes.mid(end + 4);
    return answer;
}

qint64 contentLength(const RawAnswer& answer)
{
    const qsizetype at = answer.head.indexOf("\r\ncontent-length:");
    if (at < 0)
        return -1;
    const qsizetype from = at + qsizetype(sizeof("\r\ncontent-length:") - 1);
    return answer.head.mid(from, answer.head.indexOf("\r\n", from) - from).trimmed().toLongLong();
}

bool connectTo(QTcpSocket& socket, quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(5000);
}

// A knife list document long enough to keep a worker busy for a while.
QByteArray pdfRequestBody(int knives)
{
    QJsonArray list;
    for (int i = 0; i < knives; ++i) {
        list.append(QJsonObject{{QStringLiteral("model"), QStringLiteral("Modelo %1").arg(i)},
                                {QStringLiteral("knifeCode"), QStringLiteral("BK-%1").arg(i)},
                                {QStringLiteral("steelType"), QStringLiteral("1070")},
                                {QStringLiteral("purchaseValueBRL"), 1500.5},
                                {QStringLiteral("sellingPrice"), 2500},
                                {QStringLiteral("photos"), QJsonArray()}});
    }
    return jsonBytes({{QStringLiteral("knife_list"), list}, {QStringLiteral("locale"), QStringLiteral("pt")}});
}

} // namespace

class ServerShutdownTest : public QObject
{
    Q_OBJECT

private:
    static QByteArray token() { return unsignedToken(tokenClaims(QStringLiteral("lia"))); }

    static bool startServer(ServerProcess& server, const QTemporaryDir& data, const QStringList& arguments = {})
    {
        return server.start(data.path(), arguments,
                            {{QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QStringLiteral("127.0.0.1:9")}});
    }

    // A complete round trip on a connection of its own: by its end the
    // server's loop has also read what was sent before it on the others.
    static void roundTrip(const ServerProcess& server)
    {
        QCOMPARE(httpCall("GET", server.baseUrl() + QStringLiteral("/")).status, 200);
    }

private slots:
    // When the stop arrives: halfway through the upload of a request, or
    // once it is all sent and the document is being drawn.
    void stopAnswersTheRequestsUnderWay_data()
    {
        QTest::addColumn<double>("sentBeforeStop");
        QTest::newRow("mid-upload") << 0.5;
        QTest::newRow("while drawing") << 1.0;
    }

    void stopAnswersTheRequestsUnderWay()
    {
        QFETCH(double, sentBeforeStop);
        QTemporaryDir data;
        ServerProcess server;
        QVERIFY(startServer(server, data));

        const QByteArray body = pdfRequestBody(1500);
        const qsizetype split = qsizetype(body.size() * sentBeforeStop);
        QTcpSocket upload;
        QVERIFY(connectTo(upload, server.port()));
        upload.write("POST /generate-pdf HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + token() +
                     "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\n\r\n" + body.left(split));
        QVERIFY(upload.waitForBytesWritten(5000));
        // A health probe whose request has begun to arrive, on a connection of its own.
        QTcpSocket probe;
        QVERIFY(connectTo(probe, server.port()));
        probe.write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        QVERIFY(probe.waitForBytesWritten(5000));
        roundTrip(server);

        server.terminate();
        // The listening socket closes as soon as the server sees the signal.
        bool refused = false;
        for (int attempt = 0; attempt < 200 && !refused; ++attempt) {
            QTcpSocket late;
            late.connectToHost(QHostAddress::LocalHost, server.port());
            refused = !late.waitForConnected(2000) && late.error() == QAbstractSocket::ConnectionRefusedError;
            if (!refused)
                QTest::qWait(25);
        }
        QVERIFY2(refused, "a connection made after the stop was accepted");

        probe.write("\r\n");
        const RawAnswer health = readUntilClosed(probe);
        QCOMPARE(health.statusLine, QByteArray("HTTP/1.1 503 Service Unavailable"));
        QVERIFY(health.head.contains("\r\nconnection: close"));
        QCOMPARE(QJsonDocument::fromJson(health.body).object().value(QStringLiteral("status")).toString(),
                 QStringLiteral("stopping"));

        upload.write(body.mid(split));
        const RawAnswer pdf = readUntilClosed(upload);
        QCOMPARE(pdf.statusLine, QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(contentLength(pdf), qint64(pdf.body.size()));
        QVERIFY(pdf.body.startsWith("%PDF-"));
        QVERIFY(pdf.body.trimmed().endsWith("%%EOF"));

        QCOMPARE(server.waitForExit(30000), 0);
        // Ended because every connection closed, the idle one of the round trip included, not at the deadline.
        QVERIFY(!server.standardError().contains("Stopping anyway"));
    }

    // A client that never finishes its request holds the stop up only for the grace period.
    void stopEndsAfterTheGracePeriod()
    {
        QTemporaryDir data;
        ServerProcess server;
        QVERIFY(startServer(server, data, {QStringLiteral("--shutdown-grace"), QStringLiteral("1")}));
        QTcpSocket stalled;
        QVERIFY(connectTo(stalled, server.port()));
        stalled.write("POST /generate-pdf HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n{");
        QVERIFY(stalled.waitForBytesWritten(5000));
        roundTrip(server);

        server.terminate();
        QCOMPARE(server.waitForExit(30000), 0);
        QVERIFY(server.standardError().contains("connections still open: 1"));
    }
};

QTEST_GUILESS_MAIN(ServerShutdownTest)
#include "test_server_shutdown.moc"
