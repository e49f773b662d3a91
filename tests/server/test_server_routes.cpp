// Which answer a path gets before any handler runs, against a real
// vorak-server: unknown paths are 404 before the identity check, paths
// behind sign-in are 401 before their method or sub-path is looked at, and
// another user's id in the path is 403 only after the method fits.

#include "server_process.h"

#include <QTemporaryDir>

// One server process and one signed-in user serve every row, so rows must not change state another
// row reads.
class ServerRoutesTest : public QObject
{
    Q_OBJECT

private:
    // The server's data directory, kept for the whole test case alongside the server started in
    // it.
    QTemporaryDir m_data;
    ServerProcess m_server;
    QString m_me; // the signed-in test user's id

    // A token for the uid "rita" with no signature; the server in this test is started with the
    // emulator host set, where such tokens pass.
    static QByteArray token() { return unsignedToken(tokenClaims(QStringLiteral("rita"))); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        QVERIFY(m_server.start(m_data.path(),
                               {QStringLiteral("--catalog-url"), QStringLiteral("http://127.0.0.1:1/catalog")},
                               {{QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QStringLiteral("127.0.0.1:9")}}));
        // Asking for one's own uid is allowed, while another uid is 403 (see the "another user's
        // uid" row), so this call both registers and fetches the test user.
        const HttpAnswer user = httpCall("GET", m_server.baseUrl() + QStringLiteral("/auth_user/rita"), {}, token());
        // The record's id sits under `_id.$oid`; it replaces every "ME" in the row paths.
        m_me = user.json()[QStringLiteral("auth_user")][QStringLiteral("_id")][QStringLiteral("$oid")].toString();
        // An empty id would turn "/clients/ME" into "/clients/", so the test stops here instead.
        QVERIFY(!m_me.isEmpty());
    }

    void statusBeforeAnyHandler_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path"); // "ME" stands for the caller's id
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        const auto row = [](const char* name, const char* method, const char* path, bool signedIn, int status) {
            QTest::newRow(name) << QByteArray(method) << QString::fromLatin1(path) << signedIn << status;
        };
        // Compared with "known path, no identity", this shows the path is looked up before the
        // identity: an unknown path is 404 even without a token.
        row("unknown path, no identity", "GET", "/nothing-here", false, 404);
        row("trailing slash is another path", "GET", "/classifications/", true, 404);
        row("path is case-sensitive", "GET", "/Classifications", true, 404);
        row("known path, no identity", "DELETE", "/classifications", false, 401);
        row("known path, wrong method", "DELETE", "/classifications", true, 405);
        // Under /knives the identity is checked before the sub-path, so an unserved action is 401
        // without a token but 404 with one.
        row("action not served, no identity", "PUT", "/knives/0123456789abcdef01234567/archive", false, 401);
        row("action not served", "GET", "/knives/0123456789abcdef01234567/archive", true, 404);
        row("served action, wrong method", "GET", "/knives/0123456789abcdef01234567/publish", true, 405);
        row("picture kind not served", "PUT", "/store-profile/image/avatar", true, 404);
        // The same path with GET is 403, so the method must fit before the id in the path is
        // compared with the caller's.
        row("another user's id, wrong method", "PATCH", "/knifes/0123456789abcdef01234567", true, 405);
        row("another user's id", "GET", "/knifes/0123456789abcdef01234567", true, 403);
        row("another user's uid", "GET", "/auth_user/someone", true, 403);
        row("own id", "GET", "/clients/ME", true, 200);
        row("public path, wrong method", "POST", "/public/catalog-config", false, 405);
        // The public catalogue is served at /loja, not under /catalog, as the next row's 405
        // shows.
        row("catalogue under its base path", "GET", "/catalog/loja/nobody", false, 404);
        row("catalogue, wrong method", "DELETE", "/loja/nobody", false, 405);
        row("account requests, wrong method", "GET", "/users", false, 405);
        row("liveness probe", "GET", "/", false, 200);
        row("health probe", "GET", "/health", false, 200);
        // Only GET reaches the liveness probe; any other method at the root is an unknown route,
        // not a wrong method.
        row("root takes no other method", "POST", "/", false, 404);
    }

    void statusBeforeAnyHandler()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        const QString url = m_server.baseUrl() + QString(path).replace(QStringLiteral("ME"), m_me);
        // GET goes without a body and every other method sends an empty JSON object; the token is
        // attached only on signed-in rows.
        QCOMPARE(
            httpCall(method, url, method == "GET" ? QByteArray() : QByteArray("{}"), signedIn ? token() : QByteArray())
                .status,
            status);
    }
};

QTEST_GUILESS_MAIN(ServerRoutesTest)
#include "test_server_routes.moc"
