#pragma once

// Runs a real vorak-server for a test: its own process on a free loopback
// port with a data folder of the test's, plus a small blocking HTTP client
// and sign-in tokens of the emulator's unsigned kind.
//
// With VORAK_TEST_STORE=postgresql the server keeps its records in
// PostgreSQL instead of the SQLite file: a fresh database per data folder
// (a restart on the same folder finds its records again), made in the
// cluster that VORAK_TEST_DATABASE_URL, or the file VORAK_TEST_DATABASE_URL_FILE
// names, reaches.

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include <memory>

#ifndef VORAK_SERVER_PATH
#error "VORAK_SERVER_PATH names the vorak-server executable"
#endif

class TestStore
{
public:
    static bool postgres() { return qgetenv("VORAK_TEST_STORE") == "postgresql"; }

    // Empty when the chosen store is ready; otherwise why not.
    static QString unavailable()
    {
        if (!postgres())
            return {};
        QString error;
        clusterUrl(error);
        return error;
    }

    // The --database-url of the server on `dataDir` (made on first use), or
    // empty for SQLite. Fills `error` when the database cannot be made.
    static QString databaseUrl(const QString& dataDir, QString& error)
    {
        if (!postgres())
            return {};
        auto& made = databases();
        if (made.contains(dataDir))
            return made.value(dataDir);
        const QUrl cluster(clusterUrl(error));
        if (!error.isEmpty())
            return {};
        const QString name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128);
        if (!run(cluster, QStringLiteral("CREATE DATABASE ") + name, error))
            return {};
        QUrl own(cluster);
        own.setPath(QLatin1Char('/') + name);
        if (made.isEmpty())
            qAddPostRoutine(&TestStore::dropAll);
        made.insert(dataDir, own.toString());
        return own.toString();
    }

    // A connection to the records of the server on `dataDir`, for tests that
    // put a database back to what an older server left. Remove it after use.
    static QSqlDatabase open(const QString& dataDir, const QString& connection)
    {
        if (!postgres()) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(dataDir + QStringLiteral("/vorak.db"));
            db.open();
            return db;
        }
        QString error;
        const QUrl url(databaseUrl(dataDir, error));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        connect(db, url);
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return db;
    }

private:
    static QHash<QString, QString>& databases()
    {
        static QHash<QString, QString> byDataDir;
        return byDataDir;
    }

    // A cluster brought by the caller keeps nothing of the test's.
    static void dropAll()
    {
        QString error;
        const QUrl cluster(clusterUrl(error));
        for (const QString& url : std::as_const(databases())) {
            const QString name = QUrl(url).path().mid(1);
            if (!run(cluster, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name), error))
                qWarning("%s", qPrintable(error));
        }
        databases().clear();
    }

    static QString clusterUrl(QString& error)
    {
        QString url = qEnvironmentVariable("VORAK_TEST_DATABASE_URL");
        const QString urlFile = qEnvironmentVariable("VORAK_TEST_DATABASE_URL_FILE");
        if (url.isEmpty() && !urlFile.isEmpty()) {
            QFile file(urlFile);
            if (file.open(QIODevice::ReadOnly))
                url = QString::fromUtf8(file.readAll()).trimmed();
        }
        if (url.isEmpty())
            error = QStringLiteral("These tests run on PostgreSQL (VORAK_TEST_STORE=postgresql) but no cluster is "
                                   "given: set VORAK_TEST_DATABASE_URL (scripts/postgres.sh starts one; ctest does "
                                   "it by itself), or VORAK_TEST_SKIP_POSTGRES=1 to skip them.");
        return url;
    }

    static bool connect(QSqlDatabase& db, const QUrl& url)
    {
        db.setHostName(url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        db.setUserName(url.userName());
        db.setPassword(url.password());
        db.setDatabaseName(url.path().mid(1));
        return db.open();
    }

    static bool run(const QUrl& cluster, const QString& statement, QString& error)
    {
        const QString connection = QStringLiteral("test-store-admin");
        bool done = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            if (!connect(db, cluster)) {
                error = QStringLiteral("Cannot reach the PostgreSQL cluster: ") + db.lastError().text();
            } else {
                QSqlQuery query(db);
                done = query.exec(statement);
                if (!done)
                    error = statement + QStringLiteral(": ") + query.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return done;
    }
};

// What a test of the server on both stores calls first: fails with the reason
// when the chosen store is not there, skips when PostgreSQL was opted out of.
#define VORAK_REQUIRE_TEST_STORE()                                                                                     \
    do {                                                                                                               \
        if (TestStore::postgres() && qgetenv("VORAK_TEST_SKIP_POSTGRES") == "1")                                       \
            QSKIP("PostgreSQL tests opted out (VORAK_TEST_SKIP_POSTGRES=1)");                                          \
        const QString why = TestStore::unavailable();                                                                  \
        QVERIFY2(why.isEmpty(), qPrintable(why));                                                                      \
    } while (false)

class ServerProcess
{
public:
    ~ServerProcess() { stop(); }

    // Starts the server; `env` entries override the test's environment.
    bool start(const QString& dataDir, const QStringList& extraArguments = {},
               const QList<QPair<QString, QString>>& env = {})
    {
        return launch(dataDir, extraArguments, env) && waitUntilListening();
    }

    // start() in two steps, for several servers starting at once.
    bool launch(const QString& dataDir, const QStringList& extraArguments = {},
                const QList<QPair<QString, QString>>& env = {})
    {
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : env) {
            if (value.isNull())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        m_process->setProcessEnvironment(environment);
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), dataDir};
        // The server defaults to the hosted project; the tests' tokens name the local one.
        if (!extraArguments.contains(QStringLiteral("--project-id")))
            arguments << QStringLiteral("--project-id") << QStringLiteral("demo-vorak-brovantil");
        arguments << extraArguments;
        QString error;
        const QString databaseUrl = TestStore::databaseUrl(dataDir, error);
        if (!error.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        if (!databaseUrl.isEmpty() && !extraArguments.contains(QStringLiteral("--database-url")))
            arguments << QStringLiteral("--database-url") << databaseUrl;
        m_process->start(QStringLiteral(VORAK_SERVER_PATH), arguments);
        return m_process->waitForStarted(10000);
    }

    bool waitUntilListening()
    {
        static const QRegularExpression ready(QStringLiteral("listening on http://[^:]+:(\\d+)"));
        QByteArray output;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 15000) {
            m_process->waitForReadyRead(200);
            output += m_process->readAllStandardOutput();
            const auto match = ready.match(QString::fromUtf8(output));
            if (match.hasMatch()) {
                m_port = match.captured(1).toUShort();
                return true;
            }
            if (m_process->state() != QProcess::Running)
                break;
        }
        qWarning("vorak-server did not start: %s", m_process->readAllStandardError().constData());
        return false;
    }

    void stop()
    {
        if (!m_process)
            return;
        if (m_process->state() == QProcess::Running) {
            m_process->terminate();
            if (!m_process->waitForFinished(10000))
                m_process->kill();
        }
        m_process.reset();
    }

    // SIGTERM, as a service manager sends to stop the server.
    void terminate()
    {
        if (running())
            m_process->terminate();
    }
    // The exit code once the process has ended by itself, or -1 if it crashed
    // or is still running after `timeoutMs`.
    int waitForExit(int timeoutMs)
    {
        if (!m_process)
            return -1;
        if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(timeoutMs))
            return -1;
        return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    }

    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    quint16 port() const { return m_port; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QByteArray standardError() const { return m_process ? m_process->readAllStandardError() : QByteArray(); }

private:
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};

struct HttpAnswer
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QList<QNetworkReply::RawHeaderPair> headers;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

// One request, waited for (tests may block; the application never does).
inline HttpAnswer httpCall(const QByteArray& method, const QString& url, const QByteArray& body = {},
                           const QByteArray& authorization = {}, bool sendBody = true,
                           const QList<QPair<QByteArray, QByteArray>>& headers = {})
{
    static QNetworkAccessManager* network = new QNetworkAccessManager;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(60000);
    if (!authorization.isNull())
        request.setRawHeader("Authorization", authorization);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (sendBody && !body.isNull())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(sendBody && !body.isNull() ? network->sendCustomRequest(request, method, body)
                                                                    : network->sendCustomRequest(request, method));
    // A real loop: qWaitFor sleeps between rounds, which starves large uploads.
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(90000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    answer.headers = reply->rawHeaderPairs();
    if (answer.status == 0)
        qWarning("%s %s: %s", method.constData(), qPrintable(url), qPrintable(reply->errorString()));
    return answer;
}

inline QByteArray jsonBytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The claims of an emulator token for `uid`; tests change them to make bad ones.
inline QJsonObject tokenClaims(const QString& uid, const QString& project = QStringLiteral("demo-vorak-brovantil"))
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return {
        {QStringLiteral("iss"), QStringLiteral("https://securetoken.google.com/") + project},
        {QStringLiteral("aud"), project},
        {QStringLiteral("sub"), uid},
        {QStringLiteral("user_id"), uid},
        {QStringLiteral("email"), uid + QStringLiteral("@example.com")},
        {QStringLiteral("iat"), now - 10},
        {QStringLiteral("auth_time"), now - 10},
        {QStringLiteral("exp"), now + 3600},
        {QStringLiteral("firebase"),
         QJsonObject{{QStringLiteral("sign_in_provider"), QStringLiteral("password")},
                     {QStringLiteral("identities"),
                      QJsonObject{{QStringLiteral("email"), QJsonArray{uid + QStringLiteral("@example.com")}}}}}},
    };
}

// An unsigned token as the sign-in emulator issues them.
inline QByteArray unsignedToken(const QJsonObject& claims)
{
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("none")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    return base64Url(jsonBytes(header)) + '.' + base64Url(jsonBytes(claims)) + '.';
}

// Standard Base64 of a small JPEG of the given size and colour.
inline QString jpegBase64(int width = 64, int height = 48, Qt::GlobalColor color = Qt::darkRed)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 70);
    return QString::fromLatin1(bytes.toBase64());
}
