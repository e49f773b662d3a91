// The HTTP gate against a recording loopback server: headers, statuses, bodies, failures.

#include "coro_test.h"
#include "fake_session.h"
#include "recording_server.h"

#include "helpers/http_helper.h"

#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <zlib.h>

using namespace std::chrono_literals;

namespace {

// A server that announces a 400-byte JSON body and sends a few bytes of it,
// then closes the connection or goes silent.
void serveCutShort(QTcpServer& server, bool closeConnection)
{
    // The socket is a child of the server. The same cut-short answer is written on each readyRead.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, closeConnection] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, closeConnection] {
            socket->readAll();
            // Content-Length promises 400 bytes but far fewer are written, so the body can never
            // complete.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n"
                          "{\"message\":\"the rest never comes");
            socket->flush();
            // When the connection stays open instead, the client waits until its own time limit
            // runs out.
            if (closeConnection)
                socket->disconnectFromHost();
        });
    });
}

// The gzip form of `text`, as a server sends it.
QByteArray gzipOf(const QByteArray& text)
{
    z_stream stream{};
    // 16 + MAX_WBITS asks zlib for a gzip header and trailer instead of the zlib wrapper.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH fits the
    // whole output.
    QByteArray packed(int(deflateBound(&stream, uLong(text.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    // The buffer is shrunk to the bytes actually produced.
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

} // namespace

class TestHttpHelper : public QObject
{
    Q_OBJECT
private slots:
    // The shared recording server must have bound a port before any test runs.
    void initTestCase() { QVERIFY(m_server.port() != 0); }
    // Runs before every test function: clears the recorded requests, restores the default answer
    // and signs a user in. Tests then sign out or rescript as they need.
    void init()
    {
        m_server.requests.clear();
        m_server.answer(200, R"({"message":"ok"})");
        m_session.user = SignedInUser{QStringLiteral("uid-123"), QStringLiteral("ana@example.com")};
    }

    // Rows: a signed-in GET sends the bare token with no scheme. With nobody signed in, a GET
    // sends no header, while POST, PUT and DELETE send the literal "null". An explicit header map,
    // even an empty one, replaces the identity header.
    void identityHeader_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QByteArray>("authorization"); // empty: no header at all
        QTest::newRow("get, signed in: the bare token") << "get" << true << QByteArray("token-abc");
        QTest::newRow("get, nobody signed in: no token") << "get" << false << QByteArray();
        QTest::newRow("get with an empty header map: no identity") << "get-empty" << true << QByteArray();
        QTest::newRow("post, signed in") << "post" << true << QByteArray("token-abc");
        QTest::newRow("post, nobody signed in: null") << "post" << false << QByteArray("null");
        QTest::newRow("put, nobody signed in: null") << "put" << false << QByteArray("null");
        QTest::newRow("put with its own headers: exactly those") << "put-headers" << true << QByteArray();
        QTest::newRow("delete, signed in") << "delete" << true << QByteArray("token-abc");
        QTest::newRow("delete, nobody signed in: null") << "delete" << false << QByteArray("null");
    }
    void identityHeader()
    {
        QFETCH(QString, operation);
        QFETCH(bool, signedIn);
        QFETCH(QByteArray, authorization);
        if (!signedIn)
            m_session.user.reset();
        const QString url = m_server.baseUrl() + QStringLiteral("/things");
        Json body = Json::object();
        body["a"] = 1;
        // The immediately invoked lambda picks the call to make. Capturing by reference works
        // because runTask finishes the task while url and body are still alive.
        QCoro::Task<std::optional<ResponseAPI>> task = [&]() -> QCoro::Task<std::optional<ResponseAPI>> {
            if (operation == "get")
                return HttpHelper::get(url);
            if (operation == "get-empty")
                return HttpHelper::get(url, HttpHelper::Headers{});
            if (operation == "post")
                return HttpHelper::post(url, body);
            if (operation == "put")
                return HttpHelper::put(url, body);
            if (operation == "put-headers")
                return HttpHelper::put(url, body,
                                       HttpHelper::Headers{{QStringLiteral("X-Client"), QStringLiteral("7")}});
            return HttpHelper::delete_(url, body);
        }();
        auto outcome = runTask(std::move(task));
        QVERIFY2(outcome->error.empty(), outcome->error.c_str());
        QCOMPARE(m_server.requests.size(), 1);
        const RecordedRequest& sent = m_server.requests.first();
        // Both presence and value are checked, so an empty column means the header is absent, not
        // present and empty.
        QCOMPARE(sent.hasHeader("Authorization"), !authorization.isEmpty());
        QCOMPARE(sent.header("Authorization"), authorization);
        if (operation == "put-headers")
            QCOMPARE(sent.header("X-Client"), QByteArray("7"));
        // Every write sends the body as compact JSON.
        if (operation != "get" && operation != "get-empty")
            QCOMPARE(sent.body, QByteArray(R"({"a":1})"));
    }

    // Only 200 and 201 give an envelope. 202, an empty 204, 404 and 500 give an empty optional,
    // and none of them is an error.
    void statuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("envelope");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("201") << 201 << true;
        QTest::newRow("202 is not a success here") << 202 << false;
        QTest::newRow("204") << 204 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
    }
    void statuses()
    {
        QFETCH(int, status);
        QFETCH(bool, envelope);
        m_server.answer(status, status == 204 ? QByteArray() : QByteArray(R"({"message":"done"})"));
        auto outcome = runTask(HttpHelper::post(m_server.baseUrl() + QStringLiteral("/x")));
        QVERIFY2(outcome->error.empty(), outcome->error.c_str());
        QCOMPARE(outcome->value->has_value(), envelope);
        if (envelope)
            QCOMPARE((*outcome->value)->message.value_or(QString()), QStringLiteral("done"));
    }

    // Answers are asked for gzipped and inflated here; a damaged one is a failed transfer.
    void compressedAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("envelope");
        const QByteArray packed = gzipOf(R"({"message":"packed"})");
        QTest::newRow("gzip") << packed << true;
        // Shrunk far more than JSON usually is: inflating must grow its room.
        QTest::newRow("gzip of a long message")
            << gzipOf(R"({"message":"packed)" + QByteArray(100 * 1024, ' ') + R"("})") << true;
        // Dropping the last 6 bytes cuts into gzip's 8-byte trailer, which holds the CRC-32 and
        // the length.
        QTest::newRow("cut short") << packed.left(packed.size() - 6) << false;
        // Plain JSON labelled as gzip must fail to inflate.
        QTest::newRow("said gzip, is not") << QByteArray(R"({"message":"plain"})") << false;
    }
    void compressedAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, envelope);
        m_server.script = [body](const RecordedRequest&) {
            ScriptedResponse response{200, body};
            response.contentEncoding = "gzip";
            return response;
        };
        auto outcome = runTask(HttpHelper::get(m_server.baseUrl() + QStringLiteral("/x")));
        QVERIFY2(outcome->error.empty(), outcome->error.c_str());
        // Every request must ask for gzip.
        QCOMPARE(m_server.requests.last().header("Accept-Encoding"), QByteArray("gzip"));
        QCOMPARE(outcome->value->has_value(), envelope);
        if (envelope)
            QCOMPARE((*outcome->value)->message.value_or(QString()).trimmed(), QStringLiteral("packed"));
    }

    // Every row is a 200 whose body cannot be read as an envelope. `key` is the name the error
    // text must mention, and it is "body" where the body itself is unusable.
    void malformedSuccessBodiesFail_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain text") << QByteArray("OK") << "body";
        QTest::newRow("array") << QByteArray("[1,2]") << "body";
        QTest::newRow("truncated") << QByteArray(R"({"knifes":[{"model":"A")") << "body";
        QTest::newRow("list of the wrong type") << QByteArray(R"({"knifes":"many"})") << "knifes";
        QTest::newRow("number where text") << QByteArray(R"({"message":5})") << "message";
        QTest::newRow("date that is not a date")
            << QByteArray(R"({"knife":{"created":{"$date":"yesterday"}}})") << "$date";
    }
    void malformedSuccessBodiesFail()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, key);
        m_server.answer(200, body);
        auto outcome = runTask(HttpHelper::get(m_server.baseUrl() + QStringLiteral("/x")));
        QVERIFY(outcome->done);
        // Unlike a bad status or a transport failure, a malformed body must surface as an error.
        QVERIFY2(!outcome->error.empty(), "a malformed success body must fail the call");
        QVERIFY2(QString::fromStdString(outcome->error).contains(key), outcome->error.c_str());
    }

    void transportFailuresGiveNothing()
    {
        // Nothing listens on a port just closed.
        QTcpServer closed;
        // The system picks a free port, and closing right after leaves nothing listening on it.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        auto refused = runTask(HttpHelper::get(QStringLiteral("http://127.0.0.1:%1/x").arg(port)));
        // A refused connection is not an error: the call just gives no envelope.
        QVERIFY(refused->error.empty());
        QVERIFY(!refused->value->has_value());

        // The scripted answer is held back, so only the 300 ms limit ends this call.
        m_server.script = [](const RecordedRequest&) { return ScriptedResponse{200, "{}", "application/json", true}; };
        auto silent = runTask(HttpHelper::get(m_server.baseUrl() + QStringLiteral("/slow"), std::nullopt, 300ms));
        QVERIFY(silent->done && silent->error.empty());
        QVERIFY(!silent->value->has_value());
    }

    // The envelope of every GET goes to its own category, which release builds keep quiet.
    void envelopesLoggedUnderTheirCategory()
    {
        // Static, because the handler lambda may capture nothing if it is to convert to a
        // QtMessageHandler function pointer.
        static QStringList categories;
        categories.clear();
        // Enables debug output for vorak.http for this test only. The rules are cleared right
        // after the call.
        QLoggingCategory::setFilterRules(QStringLiteral("vorak.http.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString&) { categories << context.category; });
        auto got = runTask(HttpHelper::get(m_server.baseUrl() + QStringLiteral("/things")));
        // The previous handler is restored before the checks, so QTest's own messages are not
        // captured.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(got->done && got->value->has_value());
        // Exactly one message is logged during the GET, and it is in vorak.http.
        QCOMPARE(categories, QStringList{QStringLiteral("vorak.http")});
    }

    // A 200 whose body never arrives whole is a transport failure, not a format error.
    void bodyCutShortGivesNothing_data()
    {
        QTest::addColumn<bool>("closeConnection");
        QTest::newRow("connection closed mid-body") << true;
        QTest::newRow("time limit mid-body") << false;
    }
    void bodyCutShortGivesNothing()
    {
        QFETCH(bool, closeConnection);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        serveCutShort(server, closeConnection);
        const QString url = QStringLiteral("http://127.0.0.1:%1/knifes/").arg(server.serverPort());
        // The 500 ms limit ends the row where the connection stays silent. Both rows must give no
        // envelope and no error.
        auto cut = runTask(HttpHelper::get(url, std::nullopt, 500ms));
        QVERIFY(cut->done);
        QVERIFY2(cut->error.empty(), cut->error.c_str());
        QVERIFY(!cut->value->has_value());
    }

    // A raw call sends exactly its headers and body, adds no identity although
    // someone is signed in, and answers the bytes as they came.
    void rawCallSendsExactlyWhatItIsGiven()
    {
        m_server.script = [](const RecordedRequest&) {
            return ScriptedResponse{200, "%PDF-1.4 bytes", "application/pdf"};
        };
        const HttpHelper::Headers headers{{QStringLiteral("Content-Type"), QStringLiteral("text/plain")}};
        // The body is passed as given, so "%2B" must reach the server neither decoded nor
        // re-encoded.
        auto got =
            runTask(HttpHelper::raw("POST", m_server.baseUrl() + QStringLiteral("/doc"), "token=a%2Bb", headers));
        QVERIFY2(got->error.empty(), got->error.c_str());
        QVERIFY(got->value->ok());
        QCOMPARE(got->value->body, QByteArray("%PDF-1.4 bytes"));
        QCOMPARE(m_server.requests.size(), 1);
        const RecordedRequest& sent = m_server.requests.first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.body, QByteArray("token=a%2Bb"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("text/plain"));
        // init signed a user in, yet a raw call adds no Authorization header.
        QVERIFY(!sent.hasHeader("Authorization"));
    }

    // What a raw call answers when the answer is not a whole 200.
    void rawCallFailures_data()
    {
        // status is 0 where no status line arrived. complete is false whenever the body did not
        // arrive whole.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("complete");
        QTest::newRow("another status") << "404" << 404 << true;
        QTest::newRow("refused") << "refused" << 0 << false;
        QTest::newRow("no answer within the limit") << "silent" << 0 << false;
        QTest::newRow("200 cut short") << "cut" << 200 << false;
    }
    void rawCallFailures()
    {
        QFETCH(QString, failure);
        QFETCH(int, status);
        QFETCH(bool, complete);
        // The second server serves the cut-short row and is closed for the refused row. The other
        // rows leave it unused.
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        QString url = m_server.baseUrl() + QStringLiteral("/x");
        if (failure == "404") {
            m_server.answer(404, "{}");
        } else if (failure == "silent") {
            m_server.script = [](const RecordedRequest&) {
                return ScriptedResponse{200, "{}", "application/json", true};
            };
        } else if (failure == "cut") {
            serveCutShort(other, true);
            url = QStringLiteral("http://127.0.0.1:%1/x").arg(other.serverPort());
        } else {
            url = QStringLiteral("http://127.0.0.1:%1/x").arg(other.serverPort());
            // It is closed after the URL is built, so the connection is refused.
            other.close();
        }
        // The 400 ms limit ends the silent row.
        auto got = runTask(HttpHelper::raw("GET", url, {}, {}, 400ms));
        QVERIFY2(got->done && got->error.empty(), got->error.c_str());
        QCOMPARE(got->value->status, status);
        QCOMPARE(got->value->complete, complete);
        // ok() is false for a complete 404 and for an incomplete 200 alike.
        QVERIFY(!got->value->ok());
    }

private:
    // One server is shared by all test functions, and init resets it before each one.
    RecordingServer m_server;
    FakeSession m_session;
};

QTEST_GUILESS_MAIN(TestHttpHelper)
#include "test_http_helper.moc"
