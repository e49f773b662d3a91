// Two vorak-server processes on one database and one picture folder, as
// behind a load balancer: driven in turn and with many requests in flight to
// both at once, they must answer as one server would. Nothing a process
// keeps in memory may make it serve what the other has changed since.

#include "server_process.h"

#include <QSet>
#include <QTemporaryDir>

#include <vector>

namespace {

struct Call
{
    QByteArray method;
    QString url;
    QByteArray body;
    QByteArray authorization;
};

// Sends every call at once, each on a connection of its own, and waits for all.
QList<HttpAnswer> allAtOnce(const QList<Call>& calls)
{
    std::vector<std::unique_ptr<QNetworkAccessManager>> networks;
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    QEventLoop loop;
    int left = int(calls.size());
    for (const Call& call : calls) {
        networks.push_back(std::make_unique<QNetworkAccessManager>());
        QNetworkRequest request{QUrl(call.url)};
        request.setTransferTimeout(60000);
        if (!call.authorization.isEmpty())
            request.setRawHeader("Authorization", call.authorization);
        if (!call.body.isNull())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* reply = call.body.isNull() ? networks.back()->sendCustomRequest(request, call.method)
                                                  : networks.back()->sendCustomRequest(request, call.method, call.body);
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
            if (--left == 0)
                loop.quit();
        });
        replies.emplace_back(reply);
    }
    QTimer::singleShot(90000, &loop, &QEventLoop::quit);
    if (left > 0)
        loop.exec();
    QList<HttpAnswer> answers;
    for (const auto& reply : replies) {
        HttpAnswer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->isFinished() ? reply->readAll() : QByteArray();
        answers << answer;
    }
    return answers;
}

QString oid(const QJsonValue& record)
{
    return record.toObject().value(QStringLiteral("_id")).toObject().value(QStringLiteral("$oid")).toString();
}

} // namespace

class TwoProcessesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_data;
    QTemporaryDir m_pictures; // apart from the data folder, as a shared mount would be
    ServerProcess m_servers[2];
    QString m_classification;

    static QByteArray token(const QString& uid) { return unsignedToken(tokenClaims(uid)); }

    QString url(int server, const QString& path) const { return m_servers[server].baseUrl() + path; }

    HttpAnswer call(int server, const QByteArray& method, const QString& path, const QJsonObject& body,
                    const QString& uid)
    {
        return httpCall(method, url(server, path), jsonBytes(body), token(uid));
    }

    QString userId(const QString& uid)
    {
        return oid(httpCall("GET", url(0, QStringLiteral("/auth_user/") + uid), {}, token(uid))
                       .json()
                       .value(QStringLiteral("auth_user")));
    }

    QJsonObject knifeBody(const QString& model, const QString& code, const QJsonArray& photos = {}) const
    {
        return {{QStringLiteral("supplier"), QJsonValue()},
                {QStringLiteral("classification"), m_classification},
                {QStringLiteral("model"), model},
                {QStringLiteral("knifeCode"), code},
                {QStringLiteral("status"), QStringLiteral("inStock")},
                {QStringLiteral("photos"), photos},
                {QStringLiteral("isPublic"), false},
                {QStringLiteral("showPrice"), false},
                {QStringLiteral("highlighted"), false}};
    }

    // The user's knives as `server` lists them: model by id.
    QHash<QString, QString> knives(int server, const QString& uid)
    {
        const HttpAnswer list = httpCall("GET", url(server, QStringLiteral("/knifes/") + userId(uid)), {}, token(uid));
        QHash<QString, QString> models;
        for (const QJsonValue& knife : list.json().value(QStringLiteral("knifes")).toArray())
            models.insert(oid(knife), knife[QStringLiteral("model")].toString());
        return models;
    }

    // What the processes wrote on their standard error, for a failure's message.
    QByteArray logs() const { return m_servers[0].standardError() + m_servers[1].standardError(); }

private slots:
    void initTestCase()
    {
        VORAK_REQUIRE_TEST_STORE();
        QVERIFY(m_data.isValid() && m_pictures.isValid());
        // Emulator mode only for its unsigned tokens; nothing here reaches an emulator. Both
        // start together on a new database: one makes the tables, the other waits for it.
        for (ServerProcess& server : m_servers) {
            QVERIFY(server.launch(m_data.path(), {QStringLiteral("--picture-dir"), m_pictures.path()},
                                  {{QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QStringLiteral("127.0.0.1:9")}}));
        }
        for (ServerProcess& server : m_servers)
            QVERIFY(server.waitUntilListening());
        const QJsonArray classifications =
            httpCall("GET", url(1, QStringLiteral("/classifications")), {}, token(QStringLiteral("ana")))
                .json()
                .value(QStringLiteral("classifications"))
                .toArray();
        QCOMPARE(classifications.size(), 10); // seeded once, not by each process
        m_classification = oid(classifications.at(0));
    }

    void eachSeesTheOthersWritesAtOnce()
    {
        const QString uid = QStringLiteral("bruna");
        const QString path = QStringLiteral("/knifes/") + userId(uid);
        // Each process keeps the (empty) list first, so a stale one would show.
        QVERIFY(knives(0, uid).isEmpty());
        QVERIFY(knives(1, uid).isEmpty());

        const HttpAnswer created =
            call(0, "POST", path, knifeBody(QStringLiteral("Escrita em A"), QStringLiteral("A-1")), uid);
        QCOMPARE(created.status, 201);
        const QString id = oid(created.json().value(QStringLiteral("knife")));
        QCOMPARE(knives(1, uid), (QHash<QString, QString>{{id, QStringLiteral("Escrita em A")}}));

        QJsonObject change = knifeBody(QStringLiteral("Mudada em B"), QStringLiteral("A-1"));
        change.insert(QStringLiteral("id"), id);
        QCOMPARE(call(1, "PUT", path, change, uid).status, 200);
        QCOMPARE(knives(0, uid), (QHash<QString, QString>{{id, QStringLiteral("Mudada em B")}}));

        QCOMPARE(call(0, "DELETE", path, {{QStringLiteral("id"), id}}, uid).status, 200);
        QVERIFY(knives(1, uid).isEmpty());
    }

    void aPictureWrittenByOneIsServedByTheOther()
    {
        const QString uid = QStringLiteral("carla");
        const QString path = QStringLiteral("/knifes/") + userId(uid);
        for (const int writer : {0, 1}) {
            const int reader = 1 - writer;
            const HttpAnswer created = call(writer, "POST", path,
                                            knifeBody(QStringLiteral("Foto %1").arg(writer), QStringLiteral("F-1"),
                                                      {jpegBase64(1200, 900, Qt::darkCyan)}),
                                            uid);
            QCOMPARE(created.status, 201);
            const QString photo = created.json()[QStringLiteral("knife")][QStringLiteral("photos")][0].toString();
            const QString name = photo.section(QLatin1Char('/'), -1);
            static const QRegularExpression pictureName(QStringLiteral("^[0-9a-f]{32}\\.jpg$"));
            QVERIFY2(pictureName.match(name).hasMatch(), qPrintable(photo));
            const HttpAnswer fromWriter = httpCall("GET", url(writer, QStringLiteral("/pictures/") + name));
            const HttpAnswer fromReader = httpCall("GET", url(reader, QStringLiteral("/pictures/") + name));
            QCOMPARE(fromReader.status, 200);
            QCOMPARE(fromReader.body, fromWriter.body);
            QCOMPARE(QImage::fromData(fromReader.body, "JPEG").size(), QSize(1200, 900));
            // In the shared folder, not in either data folder.
            QVERIFY(QFile::exists(m_pictures.filePath(name)));
        }
    }

    // A process starting sweeps the pictures no record names; in a shared
    // folder one of them may be another's, written a moment ago, whose
    // record is on its way.
    void aStartingProcessSparesPicturesJustWrittenByAnother()
    {
        const QString fresh = QString(32, QLatin1Char('c')) + QStringLiteral(".jpg");
        const QString stale = QString(32, QLatin1Char('d')) + QStringLiteral(".jpg");
        for (const QString& name : {fresh, stale}) {
            QFile file(m_pictures.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(QByteArray::fromBase64(jpegBase64().toLatin1())) > 0 && file.flush());
            if (name == stale)
                QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-2 * 3600),
                                         QFileDevice::FileModificationTime));
        }
        ServerProcess third;
        QVERIFY(third.start(m_data.path(), {QStringLiteral("--picture-dir"), m_pictures.path()},
                            {{QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QStringLiteral("127.0.0.1:9")}}));
        QVERIFY(QFile::exists(m_pictures.filePath(fresh)));
        QVERIFY(!QFile::exists(m_pictures.filePath(stale)));
        QVERIFY(QFile::remove(m_pictures.filePath(fresh)));
    }

    // The slug check reads before it writes: a racing writer in the other
    // process must lose with the same answer as a checked one.
    void aSlugRacedForThroughBothHasOneOwner()
    {
        constexpr int rounds = 20;
        QList<Call> calls;
        for (int round = 0; round < rounds; ++round) {
            const QJsonObject body{{QStringLiteral("storeName"), QStringLiteral("Loja")},
                                   {QStringLiteral("slug"), QStringLiteral("disputada-%1").arg(round)},
                                   {QStringLiteral("isActive"), true}};
            for (const int server : {0, 1}) {
                const QString uid = QStringLiteral("racer-%1-%2").arg(round).arg(server);
                userId(uid); // the user record exists, so both requests go straight to the slug
                calls << Call{"POST", url(server, QStringLiteral("/store-profile")), jsonBytes(body), token(uid)};
            }
        }
        const QList<HttpAnswer> answers = allAtOnce(calls);
        for (int round = 0; round < rounds; ++round) {
            const HttpAnswer& first = answers.at(2 * round);
            const HttpAnswer& second = answers.at(2 * round + 1);
            QList<int> statuses{first.status, second.status};
            std::sort(statuses.begin(), statuses.end());
            QVERIFY2(statuses == (QList<int>{201, 409}), qPrintable(QStringLiteral("round %1: %2 %3 / %4 %5\n")
                                                                        .arg(round)
                                                                        .arg(first.status)
                                                                        .arg(QString::fromUtf8(first.body.left(200)))
                                                                        .arg(second.status)
                                                                        .arg(QString::fromUtf8(second.body.left(200))) +
                                                                    QString::fromUtf8(logs())));
            const HttpAnswer& loser = first.status == 409 ? first : second;
            QCOMPARE(loser.json().value(QStringLiteral("message")).toString(), QStringLiteral("The slug is taken"));
        }
    }

    // A user has one store: creating it through both at once makes one,
    // and neither request fails.
    void aStoreCreatedThroughBothAtOnceIsOne()
    {
        constexpr int rounds = 20;
        QList<Call> calls;
        for (int round = 0; round < rounds; ++round) {
            const QString uid = QStringLiteral("twin-%1").arg(round);
            userId(uid);
            for (const int server : {0, 1}) {
                const QJsonObject body{{QStringLiteral("storeName"), QStringLiteral("Loja %1").arg(server)},
                                       {QStringLiteral("slug"), QStringLiteral("gemea-%1").arg(round)}};
                calls << Call{"POST", url(server, QStringLiteral("/store-profile")), jsonBytes(body), token(uid)};
            }
        }
        const QList<HttpAnswer> answers = allAtOnce(calls);
        for (int round = 0; round < rounds; ++round) {
            // The first write creates (201); the other finds it and updates it (200), or
            // raced it and became an update (201 too). Never a failure.
            QList<int> statuses{answers.at(2 * round).status, answers.at(2 * round + 1).status};
            std::sort(statuses.begin(), statuses.end());
            QVERIFY2(statuses == (QList<int>{200, 201}) || statuses == (QList<int>{201, 201}),
                     qPrintable(QStringLiteral("round %1: %2 %3\n%4")
                                    .arg(round)
                                    .arg(statuses.at(0))
                                    .arg(statuses.at(1))
                                    .arg(QString::fromUtf8(logs()))));
            const QString uid = QStringLiteral("twin-%1").arg(round);
            const QJsonObject mine =
                httpCall("GET", url(round % 2, QStringLiteral("/store-profile/me")), {}, token(uid))
                    .json()
                    .value(QStringLiteral("storeProfile"))
                    .toObject();
            QCOMPARE(mine.value(QStringLiteral("slug")).toString(), QStringLiteral("gemea-%1").arg(round));
        }
    }

    void everyPublicViewIsCounted()
    {
        const QString uid = QStringLiteral("dora");
        QCOMPARE(call(0, "POST", QStringLiteral("/store-profile"),
                      {{QStringLiteral("storeName"), QStringLiteral("Vitrine")},
                       {QStringLiteral("slug"), QStringLiteral("vitrine")},
                       {QStringLiteral("isActive"), true}},
                      uid)
                     .status,
                 201);
        QJsonObject body = knifeBody(QStringLiteral("Vista"), QStringLiteral("V-1"));
        body.insert(QStringLiteral("isPublic"), true);
        const HttpAnswer created = call(1, "POST", QStringLiteral("/knifes/") + userId(uid), body, uid);
        QCOMPARE(created.status, 201);
        const QString id = oid(created.json().value(QStringLiteral("knife")));

        constexpr int views = 40;
        QList<Call> calls;
        for (int i = 0; i < views; ++i) {
            const int server = i % 2;
            const QString catalogue = httpCall("GET", url(server, QStringLiteral("/public/catalog-config")))
                                          .json()
                                          .value(QStringLiteral("catalogBaseUrl"))
                                          .toString();
            calls << Call{"GET", catalogue + QStringLiteral("/loja/vitrine/faca/v-1"), {}, {}};
        }
        for (const HttpAnswer& page : allAtOnce(calls))
            QCOMPARE(page.status, 200);
        for (const int server : {0, 1}) {
            const HttpAnswer list =
                httpCall("GET", url(server, QStringLiteral("/knifes/") + userId(uid)), {}, token(uid));
            const QJsonObject knife = list.json().value(QStringLiteral("knifes")).toArray().at(0).toObject();
            QCOMPARE(oid(knife), id);
            QCOMPARE(knife.value(QStringLiteral("viewsCount")).toInt(), views);
        }
    }

    void knivesCreatedThroughBothAtOnceAreAllKept()
    {
        const QString uid = QStringLiteral("elza");
        const QString path = QStringLiteral("/knifes/") + userId(uid);
        constexpr int count = 30;
        QList<Call> calls;
        QSet<QString> expected;
        for (int i = 0; i < count; ++i) {
            const QString model = QStringLiteral("Lote %1").arg(i, 2, 10, QLatin1Char('0'));
            expected << model;
            calls << Call{"POST", url(i % 2, path),
                          jsonBytes(knifeBody(model, QStringLiteral("L"),
                                              {jpegBase64(40, 30, i % 2 ? Qt::darkRed : Qt::darkGreen)})),
                          token(uid)};
        }
        QSet<QString> ids;
        for (const HttpAnswer& answer : allAtOnce(calls)) {
            QVERIFY2(answer.status == 201, answer.body.constData());
            ids << oid(answer.json().value(QStringLiteral("knife")));
        }
        QCOMPARE(ids.size(), count);
        for (const int server : {0, 1}) {
            const QHash<QString, QString> listed = knives(server, uid);
            QCOMPARE(listed.size(), count);
            QCOMPARE(QSet<QString>(listed.keyBegin(), listed.keyEnd()), ids);
            const QList<QString> models = listed.values();
            QCOMPARE(QSet<QString>(models.begin(), models.end()), expected);
        }
    }

    // An address's requests before sign-in are limited per hour across every
    // process: 20 account creations at once through both, then none.
    void theLimitBeforeSignInIsShared()
    {
        QList<Call> calls;
        for (int i = 0; i < 20; ++i)
            calls << Call{"POST", url(i % 2, QStringLiteral("/users")),
                          QStringLiteral("{\"email\":\"limite%1@example.com\"}").arg(i).toUtf8(), "null"};
        for (const HttpAnswer& answer : allAtOnce(calls))
            QVERIFY2(answer.status != 429, logs().constData()); // no sign-in service here: 503, but counted
        for (const int server : {0, 1}) {
            const HttpAnswer over = httpCall("POST", url(server, QStringLiteral("/users")),
                                             R"({"email":"limite-mais@example.com"})", "null");
            QCOMPARE(over.status, 429);
        }
    }
};

QTEST_GUILESS_MAIN(TwoProcessesTest)
#include "test_server_two_processes.moc"
