// Every REST service against a recording loopback server: method, URL, identity, body bytes, results.

#include "coro_test.h"
#include "fake_facilities.h"
#include "fake_session.h"
#include "recording_server.h"

#include "models/auth_users.h"
#include "models/classification.h"
#include "models/client.h"
#include "models/knife.h"
#include "models/supplier.h"
#include "platform/paths.h"
#include "services/auth_user_service.h"
#include "services/catalog_config_service.h"
#include "services/classification_service.h"
#include "services/client_service.h"
#include "services/knife_service.h"
#include "services/pdf/pdf_service.h"
#include "services/store_profile_service.h"
#include "services/supplier_service.h"
#include "services/user_process.h"
#include "utils/deployment_settings.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds an AuthUsers that holds only the given id. The services read the owner id from it to form
// owner paths such as /knifes/u1 and /clients/u1, as the request rows expect.
std::shared_ptr<AuthUsers> owner(const QString& id)
{
    auto user = std::make_shared<AuthUsers>();
    user->id = id;
    return user;
}

// Knife k1, owned by u1, with supplier s1 and classification c1, a BRL value of 1500, one photo
// and isPublic set, and every other field left at its default. publish uses the id to form
// /knives/k1/publish, and knifeBodiesCarryIdentifiersNotRecords checks how the linked records are
// written.
std::shared_ptr<Knife> sampleKnife()
{
    auto knife = std::make_shared<Knife>();
    knife->id = QStringLiteral("k1");
    knife->authUser = owner(QStringLiteral("u1"));
    knife->supplier = std::make_shared<Supplier>();
    knife->supplier->id = QStringLiteral("s1");
    knife->supplier->firstName = QStringLiteral("Rui");
    knife->classification = std::make_shared<Classification>();
    knife->classification->id = QStringLiteral("c1");
    knife->model = QStringLiteral("Bowie");
    knife->knifeCode = QStringLiteral("BW-01");
    knife->purchaseValueBRL = 1500;
    knife->photos = QStringList{QStringLiteral("http://x/1.jpg")};
    knife->isPublic = true;
    return knife;
}

// Collects the top-level keys of a JSON object body in the parser's iteration order. QCOMPARE on
// two QStringLists is order-sensitive, so every expected list below fixes the key order as well as
// the key set. An example is the rows where id must come first.
QStringList keysOf(const QByteArray& body)
{
    QStringList keys;
    const Json parsed = Json::parse(body.toStdString());
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// Lists the 27 keys a knife body carries besides id, in the order expected. knifePut prepends id
// to reach 28, and authUser is never among them.
const QStringList kKnifeDataKeys = {
    "supplier",       "classification", "model",      "knifeCode",        "steelType",       "constructionType",
    "totalLength",    "bladeLength",    "bladeWidth", "spineThickness",   "handleMaterial",  "sheath",
    "knifeMakerName", "purchaseDate",   "notes",      "purchaseValueBRL", "usdExchangeRate", "purchaseValueUSD",
    "status",         "sellingPrice",   "photos",     "isPublic",         "publicTitle",     "publicDescription",
    "publicSlug",     "showPrice",      "highlighted"};

// Lists the 21 contact keys shared by client and supplier bodies. The PUT rows prepend id to them,
// and the POST rows send them alone.
const QStringList kContactDataKeys = {"firstName", "lastName", "documentType", "documentNumber", "stateRegistration",
                                      "email",     "website",  "facebook",     "instagram",      "phone",
                                      "mobile",    "street",   "number",       "complement",     "neighborhood",
                                      "city",      "state",    "postalCode",   "country",        "photo",
                                      "notes"};

} // namespace

// Drives every REST service against one RecordingServer and one FakeSession. Each check looks at
// what reached the wire: the method, the path, the presence of Authorization, and the key order of
// the body.
class TestServices : public QObject
{
    Q_OBJECT
private slots:
    // Points the backend at the loopback server before any service runs. The QCOMPARE proves
    // DeploymentSettings::current() saw the variable, so every later request lands on m_server.
    void initTestCase()
    {
        qputenv("VORAK_BACKEND_URL", m_server.baseUrl().toUtf8());
        QCOMPARE(DeploymentSettings::current().backendBaseUrl, m_server.baseUrl());
    }
    // Runs before each test function and each data row. It empties the recorded requests so that
    // counts start at zero, restores the default answer of 200 with "{}", and signs in uid-123,
    // which the authUser row expects in /auth_user/uid-123.
    void init()
    {
        m_server.requests.clear();
        m_server.answer(200, "{}");
        m_session.user = SignedInUser{QStringLiteral("uid-123"), QStringLiteral("ana@example.com")};
    }

    // With no signed-in user, each call returns its empty result: nullopt for single values and an
    // empty list for lists. The final count proves that none of them reached the server.
    void nobodySignedInSendsNothing()
    {
        m_session.user.reset();
        auto knife = sampleKnife();
        QVERIFY(!runTask(AuthUserService::get())->value->has_value());
        QVERIFY(runTask(KnifeService::getKnifes(owner("u1")))->value->isEmpty());
        QVERIFY(!runTask(KnifeService::post(knife))->value->has_value());
        QVERIFY(!runTask(KnifeService::publish(knife))->value->has_value());
        QVERIFY(runTask(ClassificationService::getClassification())->value->isEmpty());
        QVERIFY(runTask(ClientService::getClients(owner("u1")))->value->isEmpty());
        QVERIFY(!runTask(SupplierService::delete_(std::make_shared<Supplier>()))->value->has_value());
        QVERIFY(!runTask(StoreProfileService::getMe())->value->has_value());
        QVERIFY(!runTask(PdfService::generatePdf({knife}, "pt", false))->value->has_value());
        QCOMPARE(m_server.requests.size(), 0);
    }

    // Each row names an operation dispatched in requests(), the expected method and path, the body
    // keys in order, and whether an Authorization header must be present. Exactly two rows are
    // anonymous: userPut and the catalogue configuration.
    void requests_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("bodyKeys"); // empty: no body
        QTest::addColumn<bool>("identity");
        const QStringList none;
        // clang-format off
        QTest::newRow("user record") << "authUser" << QByteArray("GET") << "/auth_user/uid-123" << none << true;
        QTest::newRow("create an account") << "userPost" << QByteArray("POST") << "/users" << QStringList{"email"}
                                           << true;
        // Even though init() signed in uid-123, this PUT must go out without an Authorization
        // header.
        QTest::newRow("sign-in methods of an address, anonymous")
            << "userPut" << QByteArray("PUT") << "/users" << QStringList{"email"} << false;
        QTest::newRow("knives") << "knifeGet" << QByteArray("GET") << "/knifes/u1" << none << true;
        // POST sends the 27 data keys and no id.
        QTest::newRow("new knife: 27 keys, no id")
            << "knifePost" << QByteArray("POST") << "/knifes/u1" << kKnifeDataKeys << true;
        // PUT sends the same 27 keys with id in front, 28 in all.
        QTest::newRow("changed knife: id first")
            << "knifePut" << QByteArray("PUT") << "/knifes/u1" << (QStringList{"id"} + kKnifeDataKeys) << true;
        // DELETE puts only the knife id in the body. The path still names the owner u1, not the
        // knife k1.
        QTest::newRow("knife deletion: id in the body, owner in the URL")
            << "knifeDelete" << QByteArray("DELETE") << "/knifes/u1" << QStringList{"id"} << true;
        // The publish path takes the knife id k1 and sends only the six public-facing fields, in
        // this order.
        QTest::newRow("publish") << "publish" << QByteArray("PUT") << "/knives/k1/publish"
                                 << QStringList{"isPublic", "publicTitle", "publicDescription", "publicSlug",
                                                // clang-format on
                                                "showPrice", "highlighted"}
                                 << true;
        // clang-format off
        QTest::newRow("unpublish, no body") << "unpublish" << QByteArray("PUT") << "/knives/k1/unpublish" << none
                                            << true;
        // The classification list is global, so no owner appears in the path.
        QTest::newRow("classifications") << "classifications" << QByteArray("GET") << "/classifications" << none
                                         << true;
        QTest::newRow("clients") << "clientGet" << QByteArray("GET") << "/clients/u1" << none << true;
        QTest::newRow("new client: 21 keys") << "clientPost" << QByteArray("POST") << "/clients/u1"
                                             << kContactDataKeys << true;
        QTest::newRow("changed supplier: id first") << "supplierPut" << QByteArray("PUT") << "/suppliers/u1"
                                                    << (QStringList{"id"} + kContactDataKeys) << true;
        QTest::newRow("supplier deletion") << "supplierDelete" << QByteArray("DELETE") << "/suppliers/u1"
                                           << QStringList{"id"} << true;
        // The store is addressed as /me, so the caller's identity selects the profile rather than
        // an id.
        QTest::newRow("own store") << "storeMe" << QByteArray("GET") << "/store-profile/me" << none << true;
        // requests() sets store.id to st1, yet the create body must not contain id. Update uses
        // the same 13 keys.
        QTest::newRow("new store: 13 keys, never id")
            << "storeCreate" << QByteArray("POST") << "/store-profile"
            << QStringList{"storeName", "slug", "description", "logo", "banner", "whatsapp", "instagram",
                           // clang-format on
                           "facebook", "website", "city", "state", "country", "isActive"}
            << true;
        // clang-format off
        QTest::newRow("store update") << "storeUpdate" << QByteArray("PUT") << "/store-profile/me"
                                      << QStringList{"storeName", "slug", "description", "logo", "banner",
                                                     // clang-format on
                                                     "whatsapp", "instagram", "facebook", "website", "city", "state",
                                                     "country", "isActive"}
                                      << true;
        // clang-format off
        QTest::newRow("logo") << "logo" << QByteArray("PUT") << "/store-profile/image/logo" << QStringList{"logo"}
                              << true;
        // Logo and banner each send one key named after the image, holding the string passed in
        // ("AAAA" or "BBBB").
        QTest::newRow("banner") << "banner" << QByteArray("PUT") << "/store-profile/image/banner"
                                << QStringList{"banner"} << true;
        // The slug passed to checkSlug, loja-a, is embedded in the path, and the GET has no body.
        QTest::newRow("slug check") << "slug" << QByteArray("GET") << "/store-profile/slug/loja-a/available" << none
                                    << true;
        // The public catalogue configuration must be fetched without an Authorization header.
        QTest::newRow("catalogue configuration, anonymous")
            << "catalog" << QByteArray("GET") << "/public/catalog-config" << none << false;
        // clang-format on
    }
    // For one row, builds fixtures whose ids (k1, c9, s9, st1) and owner u1 feed the expected
    // paths. It runs the named operation once and inspects the single request it produced.
    void requests()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QStringList, bodyKeys);
        QFETCH(bool, identity);
        auto knife = sampleKnife();
        auto client = std::make_shared<Client>();
        client->id = QStringLiteral("c9");
        client->authUser = owner("u1");
        auto supplier = std::make_shared<Supplier>();
        supplier->id = QStringLiteral("s9");
        supplier->authUser = owner("u1");
        StoreProfile store;
        store.id = QStringLiteral("st1");
        store.slug = QStringLiteral("loja-a");

        // run wraps each service task in a coroutine that awaits it and drops the result. This
        // lets tasks of different value types share one Outcome<void>, so only completion and the
        // absence of an error are checked here.
        std::shared_ptr<Outcome<void>> outcome;
        auto run = [&](auto task) {
            outcome = runTask([](auto t) -> QCoro::Task<> { co_await std::move(t); }(std::move(task)));
        };
        // An operation name matching no branch leaves outcome null, and the QVERIFY2 below then
        // fails with "not run".
        if (operation == "authUser")
            run(AuthUserService::get());
        else if (operation == "userPost")
            run(UserProcess::post("ana@example.com"));
        else if (operation == "userPut")
            run(UserProcess::put("ana@example.com"));
        else if (operation == "knifeGet")
            run(KnifeService::get(owner("u1")));
        else if (operation == "knifePost")
            run(KnifeService::post(knife));
        else if (operation == "knifePut")
            run(KnifeService::put(knife));
        else if (operation == "knifeDelete")
            run(KnifeService::delete_(knife));
        else if (operation == "publish")
            run(KnifeService::publish(knife));
        else if (operation == "unpublish")
            run(KnifeService::unpublish(knife));
        else if (operation == "classifications")
            run(ClassificationService::get());
        else if (operation == "clientGet")
            run(ClientService::get(owner("u1")));
        else if (operation == "clientPost")
            run(ClientService::post(client));
        else if (operation == "supplierPut")
            run(SupplierService::put(supplier));
        else if (operation == "supplierDelete")
            run(SupplierService::delete_(supplier));
        else if (operation == "storeMe")
            run(StoreProfileService::getMe());
        else if (operation == "storeCreate")
            run(StoreProfileService::create(store));
        else if (operation == "storeUpdate")
            run(StoreProfileService::update(store));
        else if (operation == "logo")
            run(StoreProfileService::updateLogo("AAAA"));
        else if (operation == "banner")
            run(StoreProfileService::updateBanner("BBBB"));
        else if (operation == "slug")
            run(StoreProfileService::checkSlug("loja-a"));
        else if (operation == "catalog")
            run(CatalogConfigService::getPublicConfig());
        // A thrown error is passed as the failure message, so a failing row shows why it failed.
        QVERIFY2(outcome && outcome->done && outcome->error.empty(), outcome ? outcome->error.c_str() : "not run");

        // Every operation must produce exactly one request, with no retries and no preliminary
        // calls.
        QCOMPARE(m_server.requests.size(), 1);
        const RecordedRequest& sent = m_server.requests.first();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.path, path);
        // The header's presence must match the row. When present, its value must be token-abc, the
        // token the session hands out for the signed-in user.
        QCOMPARE(sent.hasHeader("Authorization"), identity);
        if (identity)
            QCOMPARE(sent.header("Authorization"), QByteArray("token-abc"));
        // An empty key list means the body must be zero bytes, not an empty JSON object.
        if (bodyKeys.isEmpty())
            QVERIFY(sent.body.isEmpty());
        else
            QCOMPARE(keysOf(sent.body), bodyKeys);
    }

    // Checks that linked records travel as bare id strings (s1, c1) rather than nested objects.
    // purchaseValueBRL must stay numeric, and the owner must not appear anywhere in the body.
    void knifeBodiesCarryIdentifiersNotRecords()
    {
        auto knife = sampleKnife();
        runTask(KnifeService::post(knife));
        const Json body = Json::parse(m_server.requests.first().body.toStdString());
        QVERIFY(body["supplier"] == Json("s1"));
        QVERIFY(body["classification"] == Json("c1"));
        QVERIFY(body["purchaseValueBRL"].is_number());
        // Counting the quoted key in the raw bytes catches authUser at any nesting depth, not only
        // at the top level.
        QCOMPARE(m_server.requests.first().body.count("\"authUser\""), 0);
        // Re-serialising the parsed photos shows they are sent as a one-element string array.
        QCOMPARE(QByteArray::fromStdString(Json::parse(m_server.requests.first().body.toStdString())["photos"].dump()),
                 QByteArray("[\"http:\x2f/x/1.jpg\"]"));
    }

    // Without an id there is no /knives/<id>/... path to call. Both calls must therefore return
    // nullopt and send nothing.
    void publishingAKnifeWithoutIdSendsNothing()
    {
        auto knife = sampleKnife();
        knife->id.reset();
        QVERIFY(!runTask(KnifeService::publish(knife))->value->has_value());
        QVERIFY(!runTask(KnifeService::unpublish(knife))->value->has_value());
        QCOMPARE(m_server.requests.size(), 0);
    }

    // One answer body holds the knifes, clients and classifications keys, so each row serves all
    // three list endpoints at once.
    void listsAreNeverNull_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        // clang-format off
        QTest::newRow("no list key") << 200 << QByteArray("{}") << 0;
        QTest::newRow("empty list") << 200 << QByteArray("{\"knifes\":[],\"clients\":[],\"classifications\":[]}") << 0;
        // A 500 response must still yield an empty list rather than an error or a missing value.
        QTest::newRow("server error") << 500 << QByteArray("{}") << 0;
        QTest::newRow("one of each") << 200
                                     << QByteArray("{\"knifes\":[{\"model\":\"A\"}],\"clients\":[{\"firstName\":\"B\"}],"
                                            // clang-format on
                                            "\"classifications\":[{\"name\":\"C\"}]}")
                                     << 1;
    }
    // value is dereferenced directly for size(), so a row passes only if each list endpoint
    // returns a list object in every case.
    void listsAreNeverNull()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        m_server.answer(status, body);
        QCOMPARE(runTask(KnifeService::getKnifes(owner("u1")))->value->size(), count);
        QCOMPARE(runTask(ClientService::getClients(owner("u1")))->value->size(), count);
        QCOMPARE(runTask(ClassificationService::getClassification())->value->size(), count);
    }

    // Columns are the second answer's body and status, and the URL expected to be in force
    // afterwards. The legacy rows read DeploymentSettings::current(), so their expectations follow
    // the deployment's own legacy and current URLs.
    void catalogBaseUrl_data()
    {
        const auto& settings = DeploymentSettings::current();
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("inForce");
        // clang-format off
        QTest::newRow("blanks and trailing slashes") << QByteArray("{\"catalogBaseUrl\":\"  https://cat.example\x2f/  \"}")
                                                     << 200 << "https://cat.example";
        // The snake_case key is accepted as well as catalogBaseUrl.
        QTest::newRow("snake case key") << QByteArray("{\"catalog_base_url\":\"https:\x2f/b.example\"}") << 200
                                        << "https://b.example";
        // clang-format on
        const QString legacy = settings.catalogBaseUrlsLegacy.first();
        // clang-format off
        QTest::newRow("legacy with a slash means the current site")
            << QByteArray("{\"catalogBaseUrl\":\"") + legacy.toUtf8() + QByteArray("/\"}") << 200
            << settings.catalogBaseUrlCurrent;
        // Legacy matching is case-sensitive, so the upper-cased value is kept exactly as sent.
        QTest::newRow("legacy in capitals is not recognised")
            << QByteArray("{\"catalogBaseUrl\":\"") + legacy.toUpper().toUtf8() + QByteArray("\"}") << 200 << legacy.toUpper();
        // A value that is blank after trimming does not replace the URL already in force.
        QTest::newRow("empty keeps the one in force") << QByteArray("{\"catalogBaseUrl\":\"  \"}") << 200
                                                      << "https://kept.example";
        // A 503 answer also leaves the earlier URL in place.
        QTest::newRow("unreachable keeps the one in force") << QByteArray("{}") << 503 << "https://kept.example";
        // clang-format on
    }
    // The first load establishes kept.example as the URL in force, giving the "keeps" rows
    // something to keep. After the second load, both the returned value and the stored
    // catalogBaseUrl() must equal the expected URL.
    void catalogBaseUrl()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, inForce);
        m_server.answer(200, "{\"catalogBaseUrl\":\"https:\x2f/kept.example\"}");
        QCOMPARE(*runTask(CatalogConfigService::loadCatalogBaseUrl())->value, QStringLiteral("https://kept.example"));
        m_server.answer(status, answer);
        QCOMPARE(*runTask(CatalogConfigService::loadCatalogBaseUrl())->value, inForce);
        QCOMPARE(CatalogConfigService::catalogBaseUrl(), inForce);
    }

    // Checks the PDF request body, that the answer bytes are written to a file, that a refused
    // request leaves that file untouched, and that openPdf hands the path to the platform.
    void knifeListDocument()
    {
        FakePlatform platform;
        QTemporaryDir documents;
        // Sends both the documents and app-data paths to a temporary directory, so the written PDF
        // lands there and is removed with it.
        struct TempPaths : Paths
        {
            QString dir;
            QString documentsPath() const override { return dir; }
            QString appDataPath() const override { return dir; }
        };
        auto paths = std::make_shared<TempPaths>();
        paths->dir = documents.path();
        platform.registry.provide<Paths>(paths);

        // A knife carrying only an id shows how empty fields are serialised in the PDF list.
        auto bare = std::make_shared<Knife>();
        bare->id = QStringLiteral("k2");
        // The raw answer bytes become the file's contents, as the readAll comparison below checks.
        m_server.answer(200, "%PDF-1.4 first");
        auto written = runTask(PdfService::generatePdf({sampleKnife(), bare}, "en", true));
        QVERIFY(written->value && written->value->has_value());
        const RecordedRequest sent = m_server.requests.first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QStringLiteral("/generate-pdf"));
        QCOMPARE(sent.header("Authorization"), QByteArray("token-abc"));
        const Json body = Json::parse(sent.body.toStdString());
        // The top-level keys and their order are fixed: knife_list, without_price_purchase,
        // locale.
        QCOMPARE(keysOf(sent.body), QStringList({"knife_list", "without_price_purchase", "locale"}));
        QVERIFY(body["locale"] == Json("en"));
        QVERIFY(body["without_price_purchase"] == Json(true));
        const Json& second = body["knife_list"][1];
        // PDF entries have 22 keys, fewer than the 27 REST keys. The supplier shrinks to
        // firstName, lastName and photo, null when unset, and missing photos become an empty
        // array.
        QCOMPARE(second.size(), size_t(22));
        QCOMPARE(QString::fromStdString(second["supplier"].dump()),
                 QStringLiteral("{\"firstName\":null,\"lastName\":null,\"photo\":null}"));
        QCOMPARE(QString::fromStdString(second["photos"].dump()), QStringLiteral("[]"));
        // The integer 1500 must arrive as a JSON number equal to 1500.0.
        QVERIFY(body["knife_list"][0]["purchaseValueBRL"] == Json(1500.0));

        QFile file(**written->value);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 first"));
        file.close();

        // A refused request leaves the earlier document as it was; an empty list is still sent.
        m_server.answer(500, "boom");
        // The generator is still called with an empty list, and the 500 answer yields nullopt.
        QVERIFY(!runTask(PdfService::generatePdf({}, "pt", false))->value->has_value());
        QCOMPARE(QString::fromStdString(Json::parse(m_server.requests.last().body.toStdString())["knife_list"].dump()),
                 QStringLiteral("[]"));
        // Reopening the file shows it still holds the bytes from the first answer.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 first"));

        runTask(PdfService::openPdf(**written->value));
        // FakePlatform records each path it is asked to open, so this proves the path was passed
        // through unchanged.
        QCOMPARE(platform.files->opened, QStringList{**written->value});
    }

private:
    // Shared by all test functions. init() clears its requests and resets its answer.
    RecordingServer m_server;
    // Supplies the signed-in user the services read. init() sets it and nobodySignedInSendsNothing
    // clears it.
    FakeSession m_session;
};

QTEST_GUILESS_MAIN(TestServices)
#include "test_services.moc"
