// The server's side of the backend contract, against a real vorak-server
// process: answer shapes of every request, identity, access to other users'
// records, bad and oversized bodies, pictures, the public catalogue, the knife
// list PDF and data kept across a restart. The sign-in service's admin API is
// played by a recording stub, so these tests need no emulator.

#include "gunzip.h"
#include "recording_server.h"
#include "server_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

namespace {

const QRegularExpression objectIdPattern(QStringLiteral("^[0-9a-f]{24}$"));

bool isObjectId(const QJsonValue& value)
{
    return value.isObject() &&
           objectIdPattern.match(value.toObject().value(QStringLiteral("$oid")).toString()).hasMatch();
}

bool isDate(const QJsonValue& value)
{
    const QString text = value.toObject().value(QStringLiteral("$date")).toString();
    return QDateTime::fromString(text, Qt::ISODateWithMs).isValid() && text.endsWith(QLatin1Char('Z'));
}

QString oid(const QJsonValue& record)
{
    return record.toObject().value(QStringLiteral("_id")).toObject().value(QStringLiteral("$oid")).toString();
}

QJsonObject contactBody(const QString& firstName)
{
    return {{QStringLiteral("firstName"), firstName},
            {QStringLiteral("lastName"), QStringLiteral("Souza")},
            {QStringLiteral("documentType"), QStringLiteral("CPF")},
            {QStringLiteral("documentNumber"), QStringLiteral("123.456.789-09")},
            {QStringLiteral("number"), QStringLiteral("12")},
            {QStringLiteral("photo"), jpegBase64()},
            {QStringLiteral("notes"), QJsonValue()}};
}

} // namespace

class ServerContractTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_data;
    RecordingServer m_admin;                // the sign-in service's admin API
    QHash<QString, QStringList> m_accounts; // e-mail -> sign-in methods, as the stub knows them
    ServerProcess m_server;
    QString m_classification;

    QByteArray token(const QString& uid) { return unsignedToken(tokenClaims(uid)); }

    HttpAnswer call(const QByteArray& method, const QString& path, const QJsonObject& body, const QString& uid)
    {
        return httpCall(method, m_server.baseUrl() + path, jsonBytes(body), token(uid));
    }
    HttpAnswer get(const QString& path, const QString& uid)
    {
        return httpCall("GET", m_server.baseUrl() + path, {}, uid.isEmpty() ? QByteArray() : token(uid));
    }

    QString userId(const QString& uid)
    {
        return oid(get(QStringLiteral("/auth_user/") + uid, uid).json().value(QStringLiteral("auth_user")));
    }

    QJsonObject knifeBody(const QString& model, const QString& code)
    {
        return {{QStringLiteral("supplier"), QJsonValue()}, {QStringLiteral("classification"), m_classification},
                {QStringLiteral("model"), model},           {QStringLiteral("knifeCode"), code},
                {QStringLiteral("purchaseValueBRL"), 1500}, {QStringLiteral("usdExchangeRate"), 5.0},
                {QStringLiteral("purchaseValueUSD"), 300},  {QStringLiteral("status"), QStringLiteral("inStock")},
                {QStringLiteral("sellingPrice"), 2500.5},   {QStringLiteral("photos"), QJsonArray{jpegBase64()}},
                {QStringLiteral("isPublic"), false},        {QStringLiteral("showPrice"), false},
                {QStringLiteral("highlighted"), false}};
    }

    QJsonObject createKnife(const QString& uid, const QJsonObject& body)
    {
        const HttpAnswer answer = call("POST", QStringLiteral("/knifes/") + userId(uid), body, uid);
        if (answer.status != 201)
            qWarning("knife not created: %d %s", answer.status, answer.body.constData());
        return answer.json().value(QStringLiteral("knife")).toObject();
    }

    int pictureStatus(const QString& url) { return httpCall("GET", url).status; }

    QList<QPair<QString, QString>> adminEnvironment() const
    {
        return {{QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QStringLiteral("127.0.0.1:%1").arg(m_admin.port())}};
    }

    // acronym -> description, as a server answers them
    static QHash<QString, QString> descriptions(const ServerProcess& server)
    {
        QHash<QString, QString> byAcronym;
        const HttpAnswer answer = httpCall("GET", server.baseUrl() + QStringLiteral("/classifications"), {},
                                           unsignedToken(tokenClaims(QStringLiteral("alice"))));
        for (const QJsonValue& c : answer.json().value(QStringLiteral("classifications")).toArray())
            byAcronym.insert(c[QStringLiteral("acronym")].toString(), c[QStringLiteral("description")].toString());
        return byAcronym;
    }

    static QJsonObject translations(const char* file)
    {
        QFile json(QFINDTESTDATA(QStringLiteral("../../assets/translations/") + QLatin1String(file)));
        if (!json.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(json.readAll()).object();
    }

private slots:
    void initTestCase()
    {
        VORAK_REQUIRE_TEST_STORE();
        QVERIFY(m_data.isValid());
        m_admin.script = [this](const RecordedRequest& request) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            if (request.path.endsWith(QLatin1String("/accounts:lookup"))) {
                const QString email = body.value(QStringLiteral("email")).toArray().at(0).toString();
                if (!m_accounts.contains(email))
                    return ScriptedResponse{200, "{}"};
                QJsonArray providers;
                for (const QString& id : m_accounts.value(email))
                    providers.append(QJsonObject{{QStringLiteral("providerId"), id}});
                const QJsonObject user{{QStringLiteral("localId"), QStringLiteral("uid-") + email.section('@', 0, 0)},
                                       {QStringLiteral("providerUserInfo"), providers}};
                return ScriptedResponse{200, jsonBytes({{QStringLiteral("users"), QJsonArray{user}}})};
            }
            if (request.path.endsWith(QLatin1String("/accounts"))) {
                const QString email = body.value(QStringLiteral("email")).toString();
                m_accounts.insert(email, {});
                return ScriptedResponse{200, jsonBytes({{QStringLiteral("localId"), QStringLiteral("new-uid")}})};
            }
            return ScriptedResponse{404, "{}"};
        };
        QVERIFY(m_server.start(
            m_data.path(), {},
            {{QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QStringLiteral("127.0.0.1:%1").arg(m_admin.port())}}));
        const QJsonArray classifications = get(QStringLiteral("/classifications"), QStringLiteral("alice"))
                                               .json()
                                               .value(QStringLiteral("classifications"))
                                               .toArray();
        QVERIFY(classifications.size() >= 5);
        for (const QJsonValue& c : classifications) {
            QVERIFY(isObjectId(c.toObject().value(QStringLiteral("_id"))));
            QVERIFY(!c.toObject().value(QStringLiteral("name")).toString().isEmpty());
            QVERIFY(!c.toObject().value(QStringLiteral("acronym")).toString().isEmpty());
            QVERIFY(isDate(c.toObject().value(QStringLiteral("created"))));
        }
        m_classification = oid(classifications.at(2));
    }

    void userRecordIsMadeOnFirstRequest()
    {
        const HttpAnswer first = get(QStringLiteral("/auth_user/carol"), QStringLiteral("carol"));
        QCOMPARE(first.status, 200);
        const QJsonObject user = first.json().value(QStringLiteral("auth_user")).toObject();
        QVERIFY(isObjectId(user.value(QStringLiteral("_id"))));
        QCOMPARE(user.value(QStringLiteral("uid")).toString(), QStringLiteral("carol"));
        QCOMPARE(user.value(QStringLiteral("email")).toString(), QStringLiteral("carol@example.com"));
        QCOMPARE(user.value(QStringLiteral("provider_sign_in")).toArray(), QJsonArray{QStringLiteral("password")});
        QCOMPARE(
            user.value(QStringLiteral("provider_all")).toArray().at(0).toObject().value(QStringLiteral("provider_id")),
            QJsonValue(QStringLiteral("password")));
        QCOMPARE(user.value(QStringLiteral("admin")).toBool(true), false);
        QVERIFY(isDate(user.value(QStringLiteral("created"))) && isDate(user.value(QStringLiteral("updated"))));
        QCOMPARE(userId(QStringLiteral("carol")), oid(user));
        // Someone else's sign-in id.
        QCOMPARE(get(QStringLiteral("/auth_user/carol"), QStringLiteral("dave")).status, 403);
    }

    void classificationsDescribeThemselvesByTranslationKeys()
    {
        const QHash<QString, QString> byAcronym = descriptions(m_server);
        QCOMPARE(byAcronym.size(), 10);
        const QJsonObject portuguese = translations("pt-BR.json");
        const QJsonObject english = translations("en-US.json");
        QVERIFY(!portuguese.isEmpty() && !english.isEmpty());
        static const QRegularExpression key(QStringLiteral("^[a-z][A-Za-z]+$"));
        for (const QString& description : byAcronym) {
            QVERIFY2(key.match(description).hasMatch(), qPrintable(description));
            QVERIFY2(portuguese.contains(description) && english.contains(description), qPrintable(description));
        }
        QCOMPARE(portuguese.value(byAcronym.value(QStringLiteral("CA"))).toString(), QStringLiteral("Faca de caça"));
        QCOMPARE(english.value(byAcronym.value(QStringLiteral("CA"))).toString(), QStringLiteral("Hunting knife"));
    }

    void aDatabaseWithTheOldSentencesIsMigrated()
    {
        QTemporaryDir data;
        ServerProcess older;
        QVERIFY(older.start(data.path(), {}, adminEnvironment()));
        older.stop();
        // Put the records back to what the servers before the keys left behind;
        // one description was changed by hand and must stay.
        const QHash<QString, QString> sentences{{"CZ", "Faca de cozinha"},
                                                {"CH", "Faca de churrasco"},
                                                {"CA", "Faca de caça"},
                                                {"BC", "Faca de bushcraft e sobrevivência"},
                                                {"TA", "Faca tática"},
                                                {"CV", "Canivete"},
                                                {"AD", "Adaga"},
                                                {"FC", "Facão"},
                                                {"UT", "Utilitária da casa"},
                                                {"CO", "Peça de coleção"}};
        {
            QSqlDatabase db = TestStore::open(data.path(), QStringLiteral("rewind"));
            QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
            {
                QSqlQuery query(db);
                for (auto it = sentences.constBegin(); it != sentences.constEnd(); ++it) {
                    QVERIFY(
                        query.prepare(QStringLiteral("UPDATE classifications SET description = ? WHERE acronym = ?")));
                    query.addBindValue(it.value());
                    query.addBindValue(it.key());
                    QVERIFY(query.exec() && query.numRowsAffected() == 1);
                }
                QVERIFY(query.exec(QStringLiteral("UPDATE schema_meta SET value = '1' WHERE name = 'version'")));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rewind"));

        QVERIFY(older.start(data.path(), {}, adminEnvironment()));
        const QHash<QString, QString> byAcronym = descriptions(older);
        QCOMPARE(byAcronym.size(), 10);
        QCOMPARE(byAcronym.value(QStringLiteral("CA")), QStringLiteral("huntingKnife"));
        QCOMPARE(byAcronym.value(QStringLiteral("CZ")), QStringLiteral("kitchenKnife"));
        QCOMPARE(byAcronym.value(QStringLiteral("CO")), QStringLiteral("collectorsPiece"));
        QCOMPARE(byAcronym.value(QStringLiteral("UT")), QStringLiteral("Utilitária da casa"));
        // Migrated once: the next start leaves the rows alone.
        older.stop();
        QVERIFY(older.start(data.path(), {}, adminEnvironment()));
        QCOMPARE(descriptions(older), byAcronym);
    }

    void badTokensAreRefused_data()
    {
        QTest::addColumn<QByteArray>("authorization");
        const auto changed = [](const char* key, const QJsonValue& value) {
            QJsonObject claims = tokenClaims(QStringLiteral("erin"));
            if (value.isUndefined())
                claims.remove(QLatin1String(key));
            else
                claims.insert(QLatin1String(key), value);
            return unsignedToken(claims);
        };
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QTest::newRow("none") << QByteArray();
        QTest::newRow("null text") << QByteArray("null");
        QTest::newRow("garbage") << QByteArray("not.a.token");
        QTest::newRow("expired") << changed("exp", now - 5);
        QTest::newRow("other project") << changed("aud", QStringLiteral("someone-else"));
        QTest::newRow("other issuer") << changed("iss", QStringLiteral("https://example.com/demo-vorak-brovantil"));
        QTest::newRow("no subject") << changed("sub", QJsonValue::Undefined);
        QTest::newRow("empty subject") << changed("sub", QString());
        QTest::newRow("issued in the future") << changed("iat", now + 7200);
    }

    void badTokensAreRefused()
    {
        QFETCH(QByteArray, authorization);
        for (const QString& path : {QStringLiteral("/classifications"), QStringLiteral("/auth_user/erin"),
                                    QStringLiteral("/store-profile/me")}) {
            const HttpAnswer answer = httpCall("GET", m_server.baseUrl() + path, {}, authorization);
            QCOMPARE(answer.status, 401);
        }
    }

    void knifeLifecycle()
    {
        const QString alice = QStringLiteral("alice");
        const QString owner = userId(alice);
        const QJsonObject supplier =
            call("POST", QStringLiteral("/suppliers/") + owner, contactBody(QStringLiteral("Zé")), alice)
                .json()
                .value(QStringLiteral("supplier"))
                .toObject();
        QJsonObject body = knifeBody(QStringLiteral("Bowie"), QStringLiteral("FX 01"));
        body.insert(QStringLiteral("supplier"), oid(supplier));
        const QJsonObject created = createKnife(alice, body);
        QVERIFY(isObjectId(created.value(QStringLiteral("_id"))));

        const HttpAnswer list = get(QStringLiteral("/knifes/") + owner, alice);
        QCOMPARE(list.status, 200);
        const QJsonArray knives = list.json().value(QStringLiteral("knifes")).toArray();
        QCOMPARE(knives.size(), 1);
        const QJsonObject knife = knives.at(0).toObject();
        QCOMPARE(oid(knife), oid(created));
        QCOMPARE(oid(knife.value(QStringLiteral("auth_user"))), owner);
        QCOMPARE(oid(knife.value(QStringLiteral("supplier"))), oid(supplier));
        QCOMPARE(knife.value(QStringLiteral("supplier")).toObject().value(QStringLiteral("firstName")).toString(),
                 QStringLiteral("Zé"));
        QCOMPARE(oid(knife.value(QStringLiteral("classification"))), m_classification);
        QCOMPARE(knife.value(QStringLiteral("model")).toString(), QStringLiteral("Bowie"));
        QCOMPARE(knife.value(QStringLiteral("purchaseValueBRL")).toDouble(), 1500.0);
        QCOMPARE(knife.value(QStringLiteral("sellingPrice")).toDouble(), 2500.5);
        QCOMPARE(knife.value(QStringLiteral("isPublic")).toBool(true), false);
        QCOMPARE(knife.value(QStringLiteral("viewsCount")).toInt(-1), 0);
        QVERIFY(isDate(knife.value(QStringLiteral("created"))));
        const QJsonArray photos = knife.value(QStringLiteral("photos")).toArray();
        QCOMPARE(photos.size(), 1);
        const QString firstPhoto = photos.at(0).toString();
        QVERIFY2(firstPhoto.startsWith(m_server.baseUrl() + QStringLiteral("/pictures/")), qPrintable(firstPhoto));
        const HttpAnswer picture = httpCall("GET", firstPhoto);
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.contentType, QByteArray("image/jpeg"));
        QVERIFY(QImage::fromData(picture.body, "JPEG").width() == 64);

        // Update: the kept photo comes back as its URL, a new one as Base64; the
        // photo no longer named is removed.
        QJsonObject change = knifeBody(QStringLiteral("Bowie II"), QStringLiteral("FX 01"));
        change.insert(QStringLiteral("id"), oid(created));
        change.insert(QStringLiteral("photos"), QJsonArray{jpegBase64(32, 32, Qt::darkGreen)});
        const HttpAnswer updated = call("PUT", QStringLiteral("/knifes/") + owner, change, alice);
        QCOMPARE(updated.status, 200);
        const QJsonObject after = updated.json().value(QStringLiteral("knife")).toObject();
        QCOMPARE(after.value(QStringLiteral("model")).toString(), QStringLiteral("Bowie II"));
        QVERIFY(after.value(QStringLiteral("supplier")).isNull());
        QCOMPARE(pictureStatus(firstPhoto), 404);
        const QString secondPhoto = after.value(QStringLiteral("photos")).toArray().at(0).toString();
        QCOMPARE(pictureStatus(secondPhoto), 200);

        // Publication.
        const QJsonObject publication{{QStringLiteral("isPublic"), true},
                                      {QStringLiteral("publicTitle"), QStringLiteral("Bowie de caça")},
                                      {QStringLiteral("publicDescription"), QStringLiteral("Aço 1070")},
                                      {QStringLiteral("publicSlug"), QStringLiteral("fx-01")},
                                      {QStringLiteral("showPrice"), true},
                                      {QStringLiteral("highlighted"), true}};
        const HttpAnswer published =
            call("PUT", QStringLiteral("/knives/") + oid(created) + QStringLiteral("/publish"), publication, alice);
        QCOMPARE(published.status, 200);
        QJsonObject state = get(QStringLiteral("/knifes/") + owner, alice)
                                .json()
                                .value(QStringLiteral("knifes"))
                                .toArray()
                                .at(0)
                                .toObject();
        QCOMPARE(state.value(QStringLiteral("isPublic")).toBool(), true);
        QCOMPARE(state.value(QStringLiteral("publicTitle")).toString(), QStringLiteral("Bowie de caça"));
        QCOMPARE(state.value(QStringLiteral("highlighted")).toBool(), true);
        QVERIFY(
            QDateTime::fromString(state.value(QStringLiteral("publishedAt")).toString(), Qt::ISODateWithMs).isValid());
        QCOMPARE(httpCall("PUT",
                          m_server.baseUrl() + QStringLiteral("/knives/") + oid(created) + QStringLiteral("/unpublish"),
                          {}, token(alice), false)
                     .status,
                 200);
        state = get(QStringLiteral("/knifes/") + owner, alice)
                    .json()
                    .value(QStringLiteral("knifes"))
                    .toArray()
                    .at(0)
                    .toObject();
        QCOMPARE(state.value(QStringLiteral("isPublic")).toBool(true), false);
        QVERIFY(state.value(QStringLiteral("publishedAt")).isNull());

        // Deletion takes the knife's pictures with it.
        const HttpAnswer deleted =
            call("DELETE", QStringLiteral("/knifes/") + owner, {{QStringLiteral("id"), oid(created)}}, alice);
        QCOMPARE(deleted.status, 200);
        QCOMPARE(get(QStringLiteral("/knifes/") + owner, alice).json().value(QStringLiteral("knifes")).toArray().size(),
                 0);
        QCOMPARE(pictureStatus(secondPhoto), 404);
        QCOMPARE(
            call("DELETE", QStringLiteral("/knifes/") + owner, {{QStringLiteral("id"), oid(created)}}, alice).status,
            404);
    }

    void contacts_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("single");
        QTest::newRow("clients") << QStringLiteral("clients") << QStringLiteral("client");
        QTest::newRow("suppliers") << QStringLiteral("suppliers") << QStringLiteral("supplier");
    }

    void contacts()
    {
        QFETCH(QString, collection);
        QFETCH(QString, single);
        const QString uid = QStringLiteral("frank-") + collection;
        const QString path = QLatin1Char('/') + collection + QLatin1Char('/') + userId(uid);
        const HttpAnswer created = call("POST", path, contactBody(QStringLiteral("Ana")), uid);
        QCOMPARE(created.status, 201);
        const QJsonObject record = created.json().value(single).toObject();
        QVERIFY(isObjectId(record.value(QStringLiteral("_id"))));
        QCOMPARE(record.value(QStringLiteral("number")).toString(), QStringLiteral("12"));
        QCOMPARE(oid(record.value(QStringLiteral("auth_user"))), userId(uid));
        const QString photo = record.value(QStringLiteral("photo")).toString();
        QCOMPARE(pictureStatus(photo), 200);

        QJsonObject change = contactBody(QStringLiteral("Ana Maria"));
        change.insert(QStringLiteral("id"), oid(record));
        change.insert(QStringLiteral("photo"), QJsonValue());
        QCOMPARE(call("PUT", path, change, uid).status, 200);
        QCOMPARE(pictureStatus(photo), 404);
        const QJsonArray list = get(path, uid).json().value(collection).toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).toObject().value(QStringLiteral("firstName")).toString(), QStringLiteral("Ana Maria"));
        QVERIFY(list.at(0).toObject().value(QStringLiteral("photo")).isNull());
        QVERIFY(isDate(list.at(0).toObject().value(QStringLiteral("updated"))));

        QCOMPARE(call("DELETE", path, {{QStringLiteral("id"), oid(record)}}, uid).status, 200);
        QCOMPARE(get(path, uid).json().value(collection).toArray().size(), 0);
    }

    void deletedSupplierLeavesItsKnives()
    {
        const QString uid = QStringLiteral("olga");
        const QString owner = userId(uid);
        const QJsonObject supplier =
            call("POST", QStringLiteral("/suppliers/") + owner, contactBody(QStringLiteral("Ida")), uid)
                .json()
                .value(QStringLiteral("supplier"))
                .toObject();
        QJsonObject body = knifeBody(QStringLiteral("Com fornecedor"), QStringLiteral("F-1"));
        body.insert(QStringLiteral("supplier"), oid(supplier));
        createKnife(uid, body);
        QCOMPARE(
            call("DELETE", QStringLiteral("/suppliers/") + owner, {{QStringLiteral("id"), oid(supplier)}}, uid).status,
            200);
        const QJsonArray knives =
            get(QStringLiteral("/knifes/") + owner, uid).json().value(QStringLiteral("knifes")).toArray();
        QCOMPARE(knives.size(), 1);
        QVERIFY(knives.at(0).toObject().value(QStringLiteral("supplier")).isNull());
    }

    void otherUsersRecordsAreOutOfReach()
    {
        const QString alice = QStringLiteral("alice-x"), bob = QStringLiteral("bob-x");
        const QString aliceId = userId(alice);
        const QJsonObject knife = createKnife(alice, knifeBody(QStringLiteral("Faca A"), QStringLiteral("A1")));
        const QJsonObject supplier =
            call("POST", QStringLiteral("/suppliers/") + aliceId, contactBody(QStringLiteral("Sup")), alice)
                .json()
                .value(QStringLiteral("supplier"))
                .toObject();
        const QString bobId = userId(bob);
        const QJsonObject byId{{QStringLiteral("id"), oid(knife)}};

        struct Attempt
        {
            const char* what;
            QByteArray method;
            QString path;
            QJsonObject body;
            int status;
        };
        QJsonObject foreignSupplier = knifeBody(QStringLiteral("Faca B"), QStringLiteral("B1"));
        foreignSupplier.insert(QStringLiteral("supplier"), oid(supplier));
        QJsonObject foreignUpdate = knifeBody(QStringLiteral("Roubada"), QStringLiteral("R1"));
        foreignUpdate.insert(QStringLiteral("id"), oid(knife));
        const QList<Attempt> attempts{
            {"list knives", "GET", QStringLiteral("/knifes/") + aliceId, {}, 403},
            {"create knife", "POST", QStringLiteral("/knifes/") + aliceId,
             knifeBody(QStringLiteral("X"), QStringLiteral("X1")), 403},
            {"delete knife by owner path", "DELETE", QStringLiteral("/knifes/") + aliceId, byId, 403},
            {"delete knife by own path", "DELETE", QStringLiteral("/knifes/") + bobId, byId, 404},
            {"update knife by own path", "PUT", QStringLiteral("/knifes/") + bobId, foreignUpdate, 404},
            {"publish knife", "PUT", QStringLiteral("/knives/") + oid(knife) + QStringLiteral("/publish"), {}, 404},
            {"unpublish knife", "PUT", QStringLiteral("/knives/") + oid(knife) + QStringLiteral("/unpublish"), {}, 404},
            {"knife naming another's supplier", "POST", QStringLiteral("/knifes/") + bobId, foreignSupplier, 404},
            {"list suppliers", "GET", QStringLiteral("/suppliers/") + aliceId, {}, 403},
            {"list clients", "GET", QStringLiteral("/clients/") + aliceId, {}, 403},
            {"delete supplier",
             "DELETE",
             QStringLiteral("/suppliers/") + bobId,
             {{QStringLiteral("id"), oid(supplier)}},
             404},
        };
        for (const Attempt& attempt : attempts) {
            const HttpAnswer answer = attempt.method == "GET" ? get(attempt.path, bob)
                                                              : call(attempt.method, attempt.path, attempt.body, bob);
            QVERIFY2(answer.status == attempt.status,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(attempt.what)).arg(answer.status)));
        }
        // Alice's data is untouched.
        const QJsonArray knives =
            get(QStringLiteral("/knifes/") + aliceId, alice).json().value(QStringLiteral("knifes")).toArray();
        QCOMPARE(knives.size(), 1);
        QCOMPARE(knives.at(0).toObject().value(QStringLiteral("model")).toString(), QStringLiteral("Faca A"));
        QCOMPARE(knives.at(0).toObject().value(QStringLiteral("isPublic")).toBool(true), false);
    }

    void badBodiesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const auto with = [this](const char* key, const QJsonValue& value) {
            QJsonObject body = knifeBody(QStringLiteral("Faca"), QStringLiteral("C1"));
            body.insert(QLatin1String(key), value);
            return jsonBytes(body);
        };
        QImage png(10, 10, QImage::Format_RGB32);
        png.fill(Qt::blue);
        QByteArray pngBytes;
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
        QByteArray truncated = QByteArray::fromBase64(jpegBase64(200, 200).toLatin1());
        truncated.truncate(truncated.size() / 3);
        QTest::newRow("malformed JSON") << QByteArray("{\"model\": ") << 400;
        QTest::newRow("not an object") << QByteArray("[1,2]") << 400;
        QTest::newRow("text as number") << with("purchaseValueBRL", QStringLiteral("1500")) << 400;
        QTest::newRow("number as text") << with("model", 5) << 400;
        QTest::newRow("text as flag") << with("isPublic", QStringLiteral("yes")) << 400;
        QTest::newRow("unknown classification")
            << with("classification", QStringLiteral("0123456789abcdef01234567")) << 400;
        QTest::newRow("photos not a list") << with("photos", QStringLiteral("abc")) << 400;
        QTest::newRow("photo not Base64") << with("photos", QJsonArray{QStringLiteral("***")}) << 400;
        QTest::newRow("photo a PNG") << with("photos", QJsonArray{QString::fromLatin1(pngBytes.toBase64())}) << 400;
        QTest::newRow("photo cut short") << with("photos", QJsonArray{QString::fromLatin1(truncated.toBase64())})
                                         << 400;
        QTest::newRow("photo too wide") << with("photos", QJsonArray{jpegBase64(8001, 8)}) << 400;
        QTest::newRow("five photos") << with("photos", QJsonArray{jpegBase64(), jpegBase64(), jpegBase64(),
                                                                  jpegBase64(), jpegBase64()})
                                     << 400;
        QTest::newRow("foreign photo URL")
            << with("photos", QJsonArray{QStringLiteral("http://example.com/x.jpg")}) << 400;
    }

    void badBodiesAreRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const QString uid = QStringLiteral("gina");
        const QString path = m_server.baseUrl() + QStringLiteral("/knifes/") + userId(uid);
        QCOMPARE(httpCall("POST", path, body, token(uid)).status, status);
        QCOMPARE(
            get(QStringLiteral("/knifes/") + userId(uid), uid).json().value(QStringLiteral("knifes")).toArray().size(),
            0);
    }

    void oversizedBodyIsRefused()
    {
        const QString uid = QStringLiteral("hugo");
        const QString path = m_server.baseUrl() + QStringLiteral("/knifes/") + userId(uid);
        QByteArray body(64 * 1024 * 1024 + 16, ' ');
        body[0] = '{';
        body[body.size() - 1] = '}';
        QCOMPARE(httpCall("POST", path, body, token(uid)).status, 413);
        QVERIFY(m_server.running());
        QCOMPARE(get(QStringLiteral("/knifes/") + userId(uid), uid).status, 200);
    }

    void unknownRoutesAndMethods()
    {
        QCOMPARE(get(QStringLiteral("/nothing-here"), QStringLiteral("ivan")).status, 404);
        QCOMPARE(call("DELETE", QStringLiteral("/classifications"), {}, QStringLiteral("ivan")).status, 405);
        QCOMPARE(get(QStringLiteral("/pictures/..%2Fvorak.db"), QString()).status, 404);
    }

    void storeProfile()
    {
        const QString uid = QStringLiteral("julia");
        const HttpAnswer none = get(QStringLiteral("/store-profile/me"), uid);
        QCOMPARE(none.status, 200);
        QVERIFY(none.json().contains(QStringLiteral("storeProfile")) &&
                none.json().value(QStringLiteral("storeProfile")).isNull());
        QCOMPARE(
            call("PUT", QStringLiteral("/store-profile/me"), {{QStringLiteral("storeName"), QStringLiteral("X")}}, uid)
                .status,
            404);

        const QJsonObject body{{QStringLiteral("storeName"), QStringLiteral("Cutelaria Júlia")},
                               {QStringLiteral("slug"), QStringLiteral("cutelaria-julia")},
                               {QStringLiteral("description"), QStringLiteral("Facas artesanais")},
                               {QStringLiteral("logo"), QJsonValue()},
                               {QStringLiteral("banner"), QJsonValue()},
                               {QStringLiteral("whatsapp"), QStringLiteral("5511987654321")},
                               {QStringLiteral("instagram"), QStringLiteral("instagram.com/julia")},
                               {QStringLiteral("facebook"), QJsonValue()},
                               {QStringLiteral("website"), QJsonValue()},
                               {QStringLiteral("city"), QStringLiteral("Itu")},
                               {QStringLiteral("state"), QStringLiteral("SP")},
                               {QStringLiteral("country"), QStringLiteral("Brasil")},
                               {QStringLiteral("isActive"), true}};
        const HttpAnswer created = call("POST", QStringLiteral("/store-profile"), body, uid);
        QCOMPARE(created.status, 201);
        QJsonObject profile = created.json().value(QStringLiteral("storeProfile")).toObject();
        QVERIFY(isObjectId(profile.value(QStringLiteral("_id"))));
        QCOMPARE(profile.value(QStringLiteral("slug")).toString(), QStringLiteral("cutelaria-julia"));
        QCOMPARE(profile.value(QStringLiteral("isActive")).toBool(), true);

        QJsonObject change = body;
        change.insert(QStringLiteral("city"), QStringLiteral("Sorocaba"));
        const HttpAnswer updated = call("PUT", QStringLiteral("/store-profile/me"), change, uid);
        QCOMPARE(updated.status, 200);
        QCOMPARE(
            updated.json().value(QStringLiteral("storeProfile")).toObject().value(QStringLiteral("city")).toString(),
            QStringLiteral("Sorocaba"));

        for (const QString& which : {QStringLiteral("logo"), QStringLiteral("banner")}) {
            const HttpAnswer first =
                call("PUT", QStringLiteral("/store-profile/image/") + which, {{which, jpegBase64(120, 60)}}, uid);
            QCOMPARE(first.status, 200);
            const QString url = first.json().value(QStringLiteral("storeProfile")).toObject().value(which).toString();
            QCOMPARE(pictureStatus(url), 200);
            const HttpAnswer second =
                call("PUT", QStringLiteral("/store-profile/image/") + which, {{which, jpegBase64(100, 50)}}, uid);
            QCOMPARE(pictureStatus(url), 404); // the replaced picture is gone
            QCOMPARE(
                pictureStatus(second.json().value(QStringLiteral("storeProfile")).toObject().value(which).toString()),
                200);
            QCOMPARE(call("PUT", QStringLiteral("/store-profile/image/") + which,
                          {{which, QStringLiteral("no picture")}}, uid)
                         .status,
                     400);
        }
        profile = get(QStringLiteral("/store-profile/me"), uid).json().value(QStringLiteral("storeProfile")).toObject();
        QVERIFY(profile.value(QStringLiteral("logo")).toString().startsWith(m_server.baseUrl()));

        // Slug checks: own slug is available to its owner only; asked forms come back normalised.
        const auto check = [this](const QString& slug, const QString& who) {
            return get(QStringLiteral("/store-profile/slug/") + QString::fromLatin1(QUrl::toPercentEncoding(slug)) +
                           QStringLiteral("/available"),
                       who)
                .json();
        };
        QCOMPARE(check(QStringLiteral("cutelaria-julia"), uid).value(QStringLiteral("available")).toBool(), true);
        const QJsonObject taken = check(QStringLiteral("cutelaria-julia"), QStringLiteral("kleber"));
        QCOMPARE(taken.value(QStringLiteral("available")).toBool(true), false);
        const QJsonObject free = check(QStringLiteral("Loja Nova Ção"), QStringLiteral("kleber"));
        QCOMPARE(free.value(QStringLiteral("available")).toBool(), true);
        QCOMPARE(free.value(QStringLiteral("slug")).toString(), QStringLiteral("loja-nova-cao"));
        QJsonObject copy = body;
        QCOMPARE(call("POST", QStringLiteral("/store-profile"), copy, QStringLiteral("kleber")).status, 409);
        copy.insert(QStringLiteral("slug"), QStringLiteral("Not A Slug"));
        QCOMPARE(call("POST", QStringLiteral("/store-profile"), copy, QStringLiteral("kleber")).status, 400);
    }

    void publicCatalogue()
    {
        const QString config = httpCall("GET", m_server.baseUrl() + QStringLiteral("/public/catalog-config"))
                                   .json()
                                   .value(QStringLiteral("catalogBaseUrl"))
                                   .toString();
        QCOMPARE(config, m_server.baseUrl() + QStringLiteral("/catalog"));

        const QString uid = QStringLiteral("leo");
        QCOMPARE(call("POST", QStringLiteral("/store-profile"),
                      {{QStringLiteral("storeName"), QStringLiteral("Leo <script>alert(1)</script>")},
                       {QStringLiteral("slug"), QStringLiteral("leo")},
                       {QStringLiteral("isActive"), true},
                       {QStringLiteral("whatsapp"), QStringLiteral("5511912345678")}},
                      uid)
                     .status,
                 201);
        const QString owner = userId(uid);
        QJsonObject plain = knifeBody(QStringLiteral("Simples"), QStringLiteral("S-1"));
        plain.insert(QStringLiteral("isPublic"), true);
        plain.insert(QStringLiteral("sellingPrice"), 1111);
        QJsonObject star = knifeBody(QStringLiteral("Estrela"), QStringLiteral("E 2"));
        star.insert(QStringLiteral("isPublic"), true);
        star.insert(QStringLiteral("highlighted"), true);
        star.insert(QStringLiteral("showPrice"), true);
        star.insert(QStringLiteral("sellingPrice"), 2345.5);
        QJsonObject hidden = knifeBody(QStringLiteral("Escondida"), QStringLiteral("H-3"));
        createKnife(uid, plain);
        const QJsonObject starKnife = createKnife(uid, star);
        createKnife(uid, hidden);

        const HttpAnswer page = httpCall("GET", config + QStringLiteral("/loja/leo"));
        QCOMPARE(page.status, 200);
        QVERIFY(page.contentType.startsWith("text/html"));
        const QString html = QString::fromUtf8(page.body);
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(html.contains(QStringLiteral("Leo &lt;script&gt;")));
        QVERIFY(html.contains(QStringLiteral("name=\"viewport\"")));
        QVERIFY(html.contains(QStringLiteral("https://wa.me/5511912345678")));
        QVERIFY(html.indexOf(QStringLiteral("Estrela")) >= 0 &&
                html.indexOf(QStringLiteral("Estrela")) < html.indexOf(QStringLiteral("Simples")));
        QVERIFY(!html.contains(QStringLiteral("Escondida")));
        QVERIFY(html.contains(QStringLiteral("2.345,50")));
        QVERIFY(!html.contains(QStringLiteral("1.111,00"))); // price not shown for that knife
        QCOMPARE(httpCall("GET", m_server.baseUrl() + QStringLiteral("/loja/leo")).status, 200);

        for (int i = 0; i < 2; ++i)
            QCOMPARE(httpCall("GET", config + QStringLiteral("/loja/leo/faca/e-2")).status, 200);
        QCOMPARE(httpCall("GET", config + QStringLiteral("/loja/leo/faca/h-3")).status, 404);
        QCOMPARE(httpCall("GET", config + QStringLiteral("/loja/nobody")).status, 404);
        for (const QJsonValue& knife :
             get(QStringLiteral("/knifes/") + owner, uid).json().value(QStringLiteral("knifes")).toArray()) {
            if (oid(knife) == oid(starKnife))
                QCOMPARE(knife.toObject().value(QStringLiteral("viewsCount")).toInt(), 2);
        }

        // A store switched off is not shown.
        QCOMPARE(call("PUT", QStringLiteral("/store-profile/me"), {{QStringLiteral("isActive"), false}}, uid).status,
                 200);
        QCOMPARE(httpCall("GET", config + QStringLiteral("/loja/leo")).status, 404);
    }

    void knifeListPdf_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("withoutPurchase");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("pt with prices") << QStringLiteral("pt") << false
                                        << QStringList{QStringLiteral("Lista de facas"), QStringLiteral("R$ 1.234,50"),
                                                       QStringLiteral("Em estoque"), QStringLiteral("Zé")}
                                        << QStringList{};
        QTest::newRow("pt without purchase prices")
            << QStringLiteral("pt") << true << QStringList{QStringLiteral("R$ 2.000,00")}
            << QStringList{QStringLiteral("1.234,50"), QStringLiteral("Compra")};
        QTest::newRow("en") << QStringLiteral("en") << false
                            << QStringList{QStringLiteral("Knife list"), QStringLiteral("In stock"),
                                           QStringLiteral("R$1,234.50")}
                            << QStringList{QStringLiteral("Lista de facas")};
    }

    void knifeListPdf()
    {
        QFETCH(QString, locale);
        QFETCH(bool, withoutPurchase);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QString uid = QStringLiteral("mara");
        const QJsonObject stored = createKnife(uid, knifeBody(QStringLiteral("Bowie"), QStringLiteral("PDF-1")));
        const QJsonObject knife{
            {QStringLiteral("id"), oid(stored)},
            {QStringLiteral("model"), QStringLiteral("Bowie")},
            {QStringLiteral("knifeCode"), QStringLiteral("PDF-1")},
            {QStringLiteral("purchaseValueBRL"), 1234.5},
            {QStringLiteral("sellingPrice"), 2000},
            {QStringLiteral("status"), QStringLiteral("inStock")},
            {QStringLiteral("photos"), stored.value(QStringLiteral("photos"))},
            {QStringLiteral("supplier"), QJsonObject{{QStringLiteral("firstName"), QStringLiteral("Zé")},
                                                     {QStringLiteral("lastName"), QJsonValue()},
                                                     {QStringLiteral("photo"), QJsonValue()}}},
            {QStringLiteral("classification"), QJsonObject{{QStringLiteral("name"), QJsonValue()},
                                                           {QStringLiteral("acronym"), QJsonValue()},
                                                           {QStringLiteral("description"), QJsonValue()}}}};
        const QJsonObject body{{QStringLiteral("knife_list"), QJsonArray{knife}},
                               {QStringLiteral("without_price_purchase"), withoutPurchase},
                               {QStringLiteral("locale"), locale}};
        const HttpAnswer answer = call("POST", QStringLiteral("/generate-pdf"), body, uid);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, QByteArray("application/pdf"));
        QVERIFY(answer.body.startsWith("%PDF-"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is needed to read the document back");
        QProcess reader;
        reader.start(pdftotext, {QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-")});
        reader.write(answer.body);
        reader.closeWriteChannel();
        QVERIFY(reader.waitForFinished(20000));
        const QString text = QString::fromUtf8(reader.readAllStandardOutput());
        for (const QString& expected : present)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
        for (const QString& unexpected : absent)
            QVERIFY2(!text.contains(unexpected), qPrintable(unexpected));
    }

    void pdfRequestErrors()
    {
        QCOMPARE(
            call("POST", QStringLiteral("/generate-pdf"), {{QStringLiteral("knife_list"), 5}}, QStringLiteral("mara"))
                .status,
            400);
        QCOMPARE(httpCall("POST", m_server.baseUrl() + QStringLiteral("/generate-pdf"), "{}").status, 401);
        const HttpAnswer empty = call("POST", QStringLiteral("/generate-pdf"),
                                      {{QStringLiteral("knife_list"), QJsonArray()},
                                       {QStringLiteral("without_price_purchase"), false},
                                       {QStringLiteral("locale"), QStringLiteral("pt")}},
                                      QStringLiteral("mara"));
        QCOMPARE(empty.status, 200);
        QVERIFY(empty.body.startsWith("%PDF-"));
    }

    void aClientLeavingWhileItsListIsDrawnHarmsNobody()
    {
        const QString uid = QStringLiteral("pia");
        QJsonArray list;
        for (int i = 0; i < 300; ++i)
            list.append(QJsonObject{{QStringLiteral("model"), QStringLiteral("Modelo %1").arg(i)}});
        const QByteArray body =
            jsonBytes({{QStringLiteral("knife_list"), list}, {QStringLiteral("locale"), QStringLiteral("en")}});
        QNetworkAccessManager network;
        QNetworkRequest request{QUrl(m_server.baseUrl() + QStringLiteral("/generate-pdf"))};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", token(uid));
        std::unique_ptr<QNetworkReply> leaving(network.post(request, body));
        bool sent = false;
        QObject::connect(leaving.get(), &QNetworkReply::uploadProgress, leaving.get(),
                         [&sent](qint64 done, qint64 total) { sent = sent || (total > 0 && done == total); });
        QTRY_VERIFY_WITH_TIMEOUT(sent, 30000);
        QTest::qWait(50);
        leaving->abort();
        // The same document again: drawn beside the first, it ends about when
        // the first one's answer finds its client gone.
        const HttpAnswer staying =
            call("POST", QStringLiteral("/generate-pdf"), QJsonDocument::fromJson(body).object(), uid);
        QCOMPARE(staying.status, 200);
        QVERIFY(staying.body.startsWith("%PDF-"));
        QVERIFY(m_server.running());
        QCOMPARE(get(QStringLiteral("/classifications"), QStringLiteral("alice")).status, 200);
    }

    void accountsByEmail()
    {
        m_accounts.insert(QStringLiteral("gina@gmail.com"), {QStringLiteral("google.com")});
        m_admin.requests.clear();
        // Asked without identity: only the methods.
        HttpAnswer answer =
            httpCall("PUT", m_server.baseUrl() + QStringLiteral("/users"), R"({"email":" Gina@Gmail.com "})");
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.json().value(QStringLiteral("provider_sign_in")).toArray(),
                 QJsonArray{QStringLiteral("google.com")});
        QCOMPARE(m_admin.requests.last().header("Authorization"), QByteArray("Bearer owner"));
        answer = httpCall("PUT", m_server.baseUrl() + QStringLiteral("/users"), R"({"email":"nobody@example.com"})");
        QCOMPARE(answer.json().value(QStringLiteral("provider_sign_in")).toArray(), QJsonArray());
        QCOMPARE(httpCall("PUT", m_server.baseUrl() + QStringLiteral("/users"), R"({"email":"not an address"})").status,
                 400);

        // Creating an account for a new address; an existing one is left as it is.
        answer = httpCall("POST", m_server.baseUrl() + QStringLiteral("/users"),
                          R"({"email":"new.person@example.com"})", "null");
        QVERIFY(answer.status == 200 || answer.status == 201);
        QVERIFY(m_accounts.contains(QStringLiteral("new.person@example.com")));
        const int before = int(m_admin.requests.size());
        answer =
            httpCall("POST", m_server.baseUrl() + QStringLiteral("/users"), R"({"email":"gina@gmail.com"})", "null");
        QVERIFY(answer.status == 200 || answer.status == 201);
        for (qsizetype i = before; i < m_admin.requests.size(); ++i)
            QVERIFY(!m_admin.requests.at(i).path.endsWith(QLatin1String("/accounts")));
        QCOMPARE(m_accounts.value(QStringLiteral("gina@gmail.com")), QStringList{QStringLiteral("google.com")});
    }

    void accountCreationIsLimitedPerAddress()
    {
        // Nobody is signed in for it, so one address gets a few an hour. This
        // server trusts no proxy: a forwarded address is the client's own say.
        int status = 0;
        for (int i = 0; i < 25 && status != 429; ++i)
            status = httpCall("POST", m_server.baseUrl() + QStringLiteral("/users"),
                              QStringLiteral("{\"email\":\"flood%1@example.com\"}").arg(i).toUtf8(), "null", true,
                              {{"X-Forwarded-For", QByteArray("203.0.113.") + QByteArray::number(i)}})
                         .status;
        QCOMPARE(status, 429);
    }

    void behindATrustedProxyEachForwardedClientHasItsOwnLimit()
    {
        QTemporaryDir data;
        ServerProcess behindProxy;
        QVERIFY(behindProxy.start(data.path(),
                                  {QStringLiteral("--trusted-proxies"), QStringLiteral("127.0.0.0/8, ::1")},
                                  adminEnvironment()));
        int sent = 0;
        const auto create = [&](const QByteArray& forwardedFor) {
            QList<QPair<QByteArray, QByteArray>> headers;
            if (!forwardedFor.isNull())
                headers << qMakePair(QByteArray("X-Forwarded-For"), forwardedFor);
            return httpCall("POST", behindProxy.baseUrl() + QStringLiteral("/users"),
                            QStringLiteral("{\"email\":\"proxied%1@example.com\"}").arg(++sent).toUtf8(), "null", true,
                            headers)
                .status;
        };
        for (int i = 0; i < 20; ++i)
            QCOMPARE(create("203.0.113.7"), 201);
        QCOMPARE(create("203.0.113.7"), 429);
        // What a client writes left of the proxy's entry changes nothing, and
        // a further trusted proxy on the way is looked through.
        QCOMPARE(create("198.51.100.1, 203.0.113.7"), 429);
        QCOMPARE(create("203.0.113.7, 127.0.0.2"), 429);
        // Another client behind the same proxy, and the proxy's own requests.
        QCOMPARE(create("203.0.113.8"), 201);
        QCOMPARE(create("198.51.100.1, 203.0.113.9"), 201);
        QCOMPARE(create(QByteArray()), 201);
    }

    void smallRequestsAreAnsweredWhileABigListIsDrawn()
    {
        const QString uid = QStringLiteral("pia");
        const QJsonObject stored = createKnife(uid, knifeBody(QStringLiteral("Bowie"), QStringLiteral("BIG-1")));
        // Long enough to take the server a while to draw, short enough for a test.
        QJsonArray list;
        for (int i = 0; i < 500; ++i) {
            list.append(QJsonObject{{QStringLiteral("id"), oid(stored)},
                                    {QStringLiteral("model"), QStringLiteral("Modelo %1").arg(i)},
                                    {QStringLiteral("knifeCode"), QStringLiteral("BIG-%1").arg(i)},
                                    {QStringLiteral("purchaseValueBRL"), 1234.5},
                                    {QStringLiteral("status"), QStringLiteral("inStock")},
                                    {QStringLiteral("photos"), stored.value(QStringLiteral("photos"))}});
        }
        QNetworkAccessManager network;
        QNetworkRequest request{QUrl(m_server.baseUrl() + QStringLiteral("/generate-pdf"))};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", token(uid));
        request.setTransferTimeout(120000);
        std::unique_ptr<QNetworkReply> pdf(network.post(
            request,
            jsonBytes({{QStringLiteral("knife_list"), list}, {QStringLiteral("locale"), QStringLiteral("pt")}})));
        bool sent = false;
        QObject::connect(pdf.get(), &QNetworkReply::uploadProgress, pdf.get(),
                         [&sent](qint64 done, qint64 total) { sent = sent || (total > 0 && done == total); });
        QTRY_VERIFY_WITH_TIMEOUT(sent, 30000);
        QTest::qWait(100); // the server has the whole body and starts drawing

        // While the server draws, other clients keep getting answers: many
        // of them before the document even starts to come back.
        int answered = 0;
        while (!pdf->isFinished() && answered < 10) {
            QCOMPARE(get(QStringLiteral("/classifications"), QStringLiteral("alice")).status, 200);
            if (!pdf->isFinished() && !pdf->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                ++answered;
        }
        QCOMPARE(answered, 10);
        QTRY_VERIFY_WITH_TIMEOUT(pdf->isFinished(), 120000);
        QCOMPARE(pdf->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(pdf->readAll().startsWith("%PDF-"));
    }

    // The list is written as text from the rows; each knife in it reads
    // byte for byte as the record its write answered.
    void knifeListReadsAsItsRecords()
    {
        const QString uid = QStringLiteral("tereza");
        const QString owner = userId(uid);
        const QJsonObject supplier =
            call("POST", QStringLiteral("/suppliers/") + owner, contactBody(QStringLiteral("Çé \"Zé\"")), uid)
                .json()
                .value(QStringLiteral("supplier"))
                .toObject();
        QJsonObject odd = knifeBody(QString::fromUtf16(u"Aspas \" \\ \t\n\u0001 漢 😀 \u2028"), QStringLiteral("T-1"));
        odd.insert(QStringLiteral("supplier"), oid(supplier));
        odd.insert(QStringLiteral("usdExchangeRate"), 1e21);
        odd.insert(QStringLiteral("purchaseValueUSD"), -3.25e-7);
        odd.insert(QStringLiteral("notes"), QString());
        odd.insert(QStringLiteral("photos"), QJsonArray{jpegBase64(), jpegBase64(32, 32, Qt::darkGreen)});
        QJsonObject bare{{QStringLiteral("model"), QStringLiteral("Sem nada")}};
        QByteArray expected("{\"knifes\":[");
        for (const QJsonObject& body : {odd, bare, knifeBody(QStringLiteral("Comum"), QStringLiteral("T-2"))}) {
            if (expected.endsWith('}'))
                expected += ',';
            expected += jsonBytes(createKnife(uid, body));
        }
        expected += "]}";
        const HttpAnswer list = get(QStringLiteral("/knifes/") + owner, uid);
        QCOMPARE(list.status, 200);
        QCOMPARE(list.body, expected);
    }

    // Signed-in reads carry a tag: asked again with it, an unchanged answer is
    // a bodiless 304; any write of the user's records changes the knife list's tag.
    void readsAreRevalidatedByTag_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("knife list") << QStringLiteral("/knifes/%1");
        QTest::newRow("client list") << QStringLiteral("/clients/%1");
        QTest::newRow("user record") << QStringLiteral("/auth_user/ursula");
        QTest::newRow("classifications") << QStringLiteral("/classifications");
    }
    void readsAreRevalidatedByTag()
    {
        QFETCH(QString, path);
        const QString uid = QStringLiteral("ursula");
        const QString url = m_server.baseUrl() + path.arg(userId(uid));
        createKnife(uid, knifeBody(QStringLiteral("Marcada"), QStringLiteral("U-1")));
        const HttpAnswer first = httpCall("GET", url, {}, token(uid));
        QCOMPARE(first.status, 200);
        const QByteArray tag = first.header("ETag");
        QVERIFY2(tag.startsWith('"') && tag.endsWith('"') && tag.size() > 2, tag.constData());
        QCOMPARE(first.header("Cache-Control"), QByteArray("private, no-cache"));
        QCOMPARE(first.header("Vary"), QByteArray("Accept-Encoding"));

        const HttpAnswer again = httpCall("GET", url, {}, token(uid), true, {{"If-None-Match", tag}});
        QCOMPARE(again.status, 304);
        QVERIFY(again.body.isEmpty());
        QCOMPARE(again.header("ETag"), tag);
        QCOMPARE(httpCall("GET", url, {}, token(uid), true, {{"If-None-Match", "\"other\""}}).body, first.body);
    }

    void anyWriteRetagsTheKnifeList()
    {
        const QString uid = QStringLiteral("vera");
        const QString url = m_server.baseUrl() + QStringLiteral("/knifes/") + userId(uid);
        const QJsonObject knife = createKnife(uid, knifeBody(QStringLiteral("Antes"), QStringLiteral("V-1")));
        QByteArray tag = httpCall("GET", url, {}, token(uid)).header("ETag");
        const QList<std::function<int()>> writes{
            [&] { return call("PUT", QStringLiteral("/knives/%1/publish").arg(oid(knife)), {}, uid).status; },
            [&] {
                return call("POST", QStringLiteral("/suppliers/") + userId(uid), contactBody(QStringLiteral("Nova")),
                            uid)
                    .status;
            },
            [&] {
                return createKnife(uid, knifeBody(QStringLiteral("Outra"), QStringLiteral("V-2"))).isEmpty() ? 0 : 201;
            },
        };
        for (const auto& write : writes) {
            QVERIFY(write() / 100 == 2);
            const HttpAnswer after = httpCall("GET", url, {}, token(uid), true, {{"If-None-Match", tag}});
            QCOMPARE(after.status, 200);
            QVERIFY(after.header("ETag") != tag);
            tag = after.header("ETag");
        }
    }

    // What QNetworkAccessManager sends by default; it inflates such answers itself.
    void answersAreGzippedForClientsThatAcceptIt()
    {
        const QString uid = QStringLiteral("wanda");
        const QString url = m_server.baseUrl() + QStringLiteral("/knifes/") + userId(uid);
        for (int i = 0; i < 5; ++i)
            createKnife(uid, knifeBody(QStringLiteral("Compacta %1").arg(i), QStringLiteral("W-%1").arg(i)));
        const HttpAnswer plain = httpCall("GET", url, {}, token(uid), true, {{"Accept-Encoding", "identity"}});
        QVERIFY(plain.header("Content-Encoding").isEmpty());
        // Asked for by hand, the coding is left to the caller: these are the bytes on the wire.
        const HttpAnswer packed = httpCall("GET", url, {}, token(uid), true, {{"Accept-Encoding", "gzip"}});
        QCOMPARE(packed.status, 200);
        QCOMPARE(packed.header("Content-Encoding"), QByteArray("gzip"));
        QCOMPARE(packed.header("ETag"), plain.header("ETag"));
        QVERIFY(packed.body.size() < plain.body.size() / 3);
        QCOMPARE(gunzip(packed.body), plain.body);
        // Once more from what the server keeps.
        QCOMPARE(httpCall("GET", url, {}, token(uid), true, {{"Accept-Encoding", "gzip"}}).body, packed.body);
        // Tiny answers are not worth it.
        const HttpAnswer small = httpCall("GET", m_server.baseUrl() + QStringLiteral("/auth_user/") + uid, {},
                                          token(uid), true, {{"Accept-Encoding", "gzip"}});
        QVERIFY(small.header("Content-Encoding").isEmpty());
        QVERIFY(small.json().contains(QStringLiteral("auth_user")));
    }

    // Processes on one database share no memory: what one writes, the list
    // another keeps must show at its next request.
    void aSecondProcessNeverServesAStaleList()
    {
        ServerProcess second;
        QVERIFY(second.start(m_data.path(), {}, adminEnvironment()));
        const QString uid = QStringLiteral("xenia");
        const QString path = QStringLiteral("/knifes/") + userId(uid);
        createKnife(uid, knifeBody(QStringLiteral("Primeira"), QStringLiteral("X-1")));
        const auto models = [&](const ServerProcess& server) {
            QStringList names;
            const HttpAnswer list = httpCall("GET", server.baseUrl() + path, {}, token(uid));
            for (const QJsonValue& knife : list.json().value(QStringLiteral("knifes")).toArray())
                names << knife[QStringLiteral("model")].toString();
            return names;
        };
        QCOMPARE(models(second), QStringList{QStringLiteral("Primeira")});
        QCOMPARE(models(second), QStringList{QStringLiteral("Primeira")}); // now kept by the second process

        const QJsonObject knife = createKnife(uid, knifeBody(QStringLiteral("Segunda"), QStringLiteral("X-2")));
        QCOMPARE(models(second), (QStringList{QStringLiteral("Primeira"), QStringLiteral("Segunda")}));
        QCOMPARE(call("DELETE", path, {{QStringLiteral("id"), oid(knife)}}, uid).status, 200);
        QCOMPARE(models(second), QStringList{QStringLiteral("Primeira")});
    }

    // A PostgreSQL server may drop a connection (a restart, a fail-over): the
    // server makes a new one instead of failing every request from then on.
    void aLostDatabaseConnectionIsMadeAgain()
    {
        if (!TestStore::postgres())
            QSKIP("An SQLite file has no connection to lose");
        const QString uid = QStringLiteral("otto");
        const QString path = QStringLiteral("/knifes/") + userId(uid);
        const auto dropServerConnections = [this] {
            int dropped = 0;
            {
                QSqlDatabase db = TestStore::open(m_data.path(), QStringLiteral("dropper"));
                QSqlQuery query(db);
                if (query.exec(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                              "WHERE datname = current_database() AND pid <> pg_backend_pid()")) &&
                    query.next())
                    dropped = query.value(0).toInt();
                query.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("dropper"));
            return dropped;
        };
        QCOMPARE(dropServerConnections(), 1);
        QCOMPARE(get(path, uid).status, 200);
        QCOMPARE(dropServerConnections(), 1);
        const QJsonObject knife = createKnife(uid, knifeBody(QStringLiteral("Reconectada"), QStringLiteral("R-1")));
        QVERIFY(isObjectId(knife.value(QStringLiteral("_id"))));
        QCOMPARE(get(path, uid).json().value(QStringLiteral("knifes")).toArray().size(), 1);
    }

    // Last: restarts the server.
    void dataSurvivesARestart()
    {
        const QString uid = QStringLiteral("nina");
        const QJsonObject knife = createKnife(uid, knifeBody(QStringLiteral("Persistente"), QStringLiteral("P-1")));
        const QString photo = knife.value(QStringLiteral("photos")).toArray().at(0).toString();
        const QString owner = userId(uid);
        m_server.stop();
        QVERIFY(m_server.start(
            m_data.path(), {},
            {{QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QStringLiteral("127.0.0.1:%1").arg(m_admin.port())}}));
        QCOMPARE(userId(uid), owner);
        const QJsonArray knives =
            get(QStringLiteral("/knifes/") + owner, uid).json().value(QStringLiteral("knifes")).toArray();
        QCOMPARE(knives.size(), 1);
        QCOMPARE(knives.at(0).toObject().value(QStringLiteral("model")).toString(), QStringLiteral("Persistente"));
        // The port changed with the restart; the picture's name did not.
        const QString name = photo.section(QLatin1Char('/'), -1);
        QCOMPARE(pictureStatus(m_server.baseUrl() + QStringLiteral("/pictures/") + name), 200);
    }
};

QTEST_GUILESS_MAIN(ServerContractTest)
#include "test_server_contract.moc"
