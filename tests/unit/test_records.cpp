// Server records and the response envelope: reading, map forms, request bodies
// (compared as exact text, so key order counts) and debugging texts.

#include "json_error_key.h"
#include "models/auth_users.h"
#include "models/classification.h"
#include "models/client.h"
#include "models/knife.h"
#include "models/response_api.h"
#include "models/store_profile.h"
#include "models/supplier.h"

#include <QTest>

#include <limits>

namespace {
// Parses with the Json library's own parser, so bad text throws here before any record code runs.
// Every fixture below is well-formed.
Json parse(const QByteArray& text)
{
    return Json::parse(text.toStdString());
}

// The data rows use a null QString for "no value". This turns it into nullopt so that an expected
// absence compares equal to an unset optional field, while an empty but non-null string stays a
// value.
std::optional<QString> opt(const QString& value)
{
    return value.isNull() ? std::nullopt : std::optional(value);
}

// The compact dump has no spaces, so body and map checks compare exact text, key order and number
// form included. The knife body test shows that the integer 1500, once read into a double, dumps
// as 1500.0.
QString text(const Json& json)
{
    return QString::fromStdString(json.dump());
}

// Both ways of decoding an envelope: from a parsed tree and straight from the text.
QList<ResponseAPI> decodeBoth(const QByteArray& text)
{
    return {ResponseAPI::fromJson(parse(text)), ResponseAPI::fromBytes(text.toStdString())};
}

// Collects top-level keys in iteration order. The expected lists in the map tests depend on
// objects keeping the order in which their keys were inserted.
QStringList keys(const Json& object)
{
    QStringList list;
    for (const auto& [key, value] : object.items())
        list << QString::fromStdString(key);
    return list;
}

// Owner record in which _id and created use the {"$oid"} and {"$date"} wrappers, and photo_url and
// updated are explicit nulls.
const QByteArray user = R"({"_id":{"$oid":"u1"},"uid":"fb1","email":"a@b.com",)"
                        R"("provider_sign_in":["password","google.com"],)"
                        R"("provider_all":[{"provider_id":"password","email":"a@b.com","photo_url":null}],)"
                        R"("admin":false,"created":{"$date":"2024-01-02T03:04:05Z"},"updated":null})";

// Supplier fixture, which is also read as a Client. Its auth_user carries only an _id, so every
// other owner field reads as null.
const QByteArray supplier =
    R"({"_id":{"$oid":"s1"},"auth_user":{"_id":{"$oid":"u1"}},)"
    R"("firstName":"Ana","lastName":"Lima","documentType":"CPF","documentNumber":"123.456.789-01",)"
    R"("stateRegistration":null,"email":"ana@x.com","website":null,"facebook":null,"instagram":"@ana",)"
    R"("phone":null,"mobile":"(11) 98765-4321","street":"Rua A","number":"10","complement":null,)"
    R"("neighborhood":"Centro","city":"Franca","state":"SP","postalCode":"14400-000","country":"Brasil",)"
    R"("photo":"img.host/s1.jpg","notes":null,"created":{"$date":"2024-05-01T13:45:00Z"}})";

// Full knife fixture. Its nested records are partial objects, and updated has six fractional
// digits while created has none, which shows how $date values are rewritten. The notes value holds
// an escaped newline.
const QByteArray knife =
    R"({"_id":{"$oid":"k1"},)"
    R"("auth_user":{"_id":{"$oid":"u1"},"uid":"fb1"},)"
    R"("supplier":{"_id":{"$oid":"s1"},"firstName":"Ana"},)"
    R"("classification":{"_id":{"$oid":"c1"},"name":"Bowie","acronym":"BW"},)"
    R"("model":"Bowie 8","knifeCode":"BW-01","steelType":"1095","constructionType":"full tang",)"
    R"("totalLength":"33 cm","bladeLength":"20 cm","bladeWidth":"4 cm","spineThickness":"6 mm",)"
    R"("handleMaterial":"ipê","sheath":"couro","knifeMakerName":"Zé","purchaseDate":"2024-03-05",)"
    R"("notes":"linha 1\nlinha 2","purchaseValueBRL":1500,"usdExchangeRate":5.25,"purchaseValueUSD":285.71,)"
    R"("status":"inStock","sellingPrice":2100.5,"photos":["img.host/1.jpg","img.host/2.jpg"],)"
    R"("isPublic":true,"publicTitle":"Bowie","publicDescription":"Forjada","publicSlug":"bw-01",)"
    R"("showPrice":true,"highlighted":false,"viewsCount":7,"publishedAt":"2024-05-02T10:00:00Z",)"
    R"("created":{"$date":"2024-05-01T13:45:00Z"},"updated":{"$date":"2024-05-01T13:45:00.123456Z"}})";
} // namespace

// Each group decodes a fixture or a small object, then checks fields, request bodies, map forms
// and toString text. The malformed cases check which key a failed decode names.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    // ---- AuthUsers and ProviderData

    void authUser()
    {
        // A $date of "2024-01-02T03:04:05Z" comes back as "2024-01-02 03:04:05.000Z": the T
        // becomes a space and the milliseconds are padded to three digits.
        const AuthUsers u = AuthUsers::fromJson(parse(user));
        QCOMPARE(u.id, u"u1"_qs);
        QCOMPARE(u.providerSignIn, QStringList({"password", "google.com"}));
        QCOMPARE(u.providerAll->size(), 1);
        QCOMPARE(u.providerAll->at(0).providerId, u"password"_qs);
        QCOMPARE(u.providerAll->at(0).photoUrl, std::nullopt);
        QCOMPARE(u.admin, false);
        QCOMPARE(u.created, u"2024-01-02 03:04:05.000Z"_qs);
        QCOMPARE(u.updated, std::nullopt);
        // toString prints "key: value" pairs inside braces, with null for absent values, lists in
        // square brackets and nested records inline.
        QCOMPARE(u.toString(),
                 u"{id: u1, uid: fb1, email: a@b.com, providerSignIn: [password, google.com], providerAll: "
                 "[{providerId: password, email: a@b.com, photoUrl: null}], admin: false, "
                 "created: 2024-01-02 03:04:05.000Z, updated: null}"_qs);
    }

    void authUserWithoutIdOrDates()
    {
        // A missing key and an explicit null both leave the optional field unset.
        const AuthUsers u = AuthUsers::fromJson(parse(R"({"email":"a@b.com","created":null})"));
        QCOMPARE(u.id, std::nullopt);
        QCOMPARE(u.created, std::nullopt);
        QCOMPARE(u.providerSignIn, std::nullopt);
        QCOMPARE(u.providerAll, std::nullopt);
    }

    // ---- Knife

    void knifeReads()
    {
        // Nested objects become records even when they hold only some of their fields.
        const Knife k = Knife::fromJson(parse(knife));
        QCOMPARE(k.id, u"k1"_qs);
        QCOMPARE(k.authUser->id, u"u1"_qs);
        QCOMPARE(k.supplier->firstName, u"Ana"_qs);
        QCOMPARE(k.classification->acronym, u"BW"_qs);
        QCOMPARE(k.handleMaterial, u"ipê"_qs);
        QCOMPARE(k.notes, u"linha 1\nlinha 2"_qs);
        // The integer 1500 in the source is read into a double.
        QCOMPARE(k.purchaseValueBRL, 1500.0);
        QCOMPARE(k.usdExchangeRate, 5.25);
        QCOMPARE(k.photos, QStringList({"img.host/1.jpg", "img.host/2.jpg"}));
        QCOMPARE(k.viewsCount, 7);
        // publishedAt is a plain string and is kept verbatim, T and all, unlike created and
        // updated.
        QCOMPARE(k.publishedAt, u"2024-05-02T10:00:00Z"_qs);
        QCOMPARE(k.created, u"2024-05-01 13:45:00.000Z"_qs);
        // Fractional digits beyond three are kept: .123456 is not cut to milliseconds, while a
        // $date with no fraction gains .000.
        QCOMPARE(k.updated, u"2024-05-01 13:45:00.123456Z"_qs);
    }

    // Each row checks one spelling rule. The camelCase key wins whenever it is present and not
    // null, and a null falls back to the snake_case key. Flags default to false and viewsCount to
    // 0, and highlighted has no snake_case alias.
    void knifeDefaultsAndSpellings_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<bool>("showPrice");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<int>("viewsCount");
        QTest::addColumn<QString>("publishedAt");
        QTest::addColumn<QString>("publicTitle");
        // clang-format off
        QTest::newRow("empty object") << QByteArray("{}") << false << false << false << 0 << QString() << QString();
        QTest::newRow("is_public alone") << QByteArray(R"({"is_public":true})") << true << false << false << 0 << QString() << QString();
        QTest::newRow("isPublic false wins") << QByteArray(R"({"isPublic":false,"is_public":true})") << false << false << false << 0 << QString() << QString();
        QTest::newRow("isPublic null falls back") << QByteArray(R"({"isPublic":null,"is_public":true})") << true << false << false << 0 << QString() << QString();
        QTest::newRow("show_price") << QByteArray(R"({"show_price":true})") << false << true << false << 0 << QString() << QString();
        QTest::newRow("highlighted") << QByteArray(R"({"highlighted":true})") << false << false << true << 0 << QString() << QString();
        QTest::newRow("no snake-case highlighted") << QByteArray(R"({"is_highlighted":true})") << false << false << false << 0 << QString() << QString();
        // viewsCount is truncated toward zero, so 12.9 gives 12 and -2.7 gives -2. 1e12 is beyond
        // int and saturates at INT_MAX.
        QTest::newRow("views truncated") << QByteArray(R"({"viewsCount":12.9})") << false << false << false << 12 << QString() << QString();
        QTest::newRow("negative views toward zero") << QByteArray(R"({"viewsCount":-2.7})") << false << false << false << -2 << QString() << QString();
        QTest::newRow("views_count") << QByteArray(R"({"views_count":3})") << false << false << false << 3 << QString() << QString();
        QTest::newRow("huge views saturate") << QByteArray(R"({"viewsCount":1e12})") << false << false << false << std::numeric_limits<int>::max() << QString() << QString();
        // published_at accepts any JSON value and stores its compact text, so 5 becomes "5" and an
        // object becomes its JSON source. publishedAt itself must be a string, as the malformed
        // rows show.
        QTest::newRow("published_at number") << QByteArray(R"({"published_at":5})") << false << false << false << 0 << "5" << QString();
        QTest::newRow("published_at object as text") << QByteArray(R"({"publishedAt":null,"published_at":{"$date":"x"}})") << false << false << false << 0 << R"({"$date":"x"})" << QString();
        QTest::newRow("publishedAt wins") << QByteArray(R"({"publishedAt":"a","published_at":"b"})") << false << false << false << 0 << "a" << QString();
        QTest::newRow("public_title") << QByteArray(R"({"public_title":"T"})") << false << false << false << 0 << QString() << "T";
        QTest::newRow("publicTitle wins") << QByteArray(R"({"publicTitle":"A","public_title":"B"})") << false << false << false << 0 << QString() << "A";
        // clang-format on
    }

    void knifeDefaultsAndSpellings()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, isPublic);
        QFETCH(bool, showPrice);
        QFETCH(bool, highlighted);
        QFETCH(int, viewsCount);
        QFETCH(QString, publishedAt);
        QFETCH(QString, publicTitle);
        const Knife k = Knife::fromJson(parse(input));
        QCOMPARE(k.isPublic, isPublic);
        QCOMPARE(k.showPrice, showPrice);
        QCOMPARE(k.highlighted, highlighted);
        QCOMPARE(k.viewsCount, viewsCount);
        QCOMPARE(k.publishedAt, opt(publishedAt));
        QCOMPARE(k.publicTitle, opt(publicTitle));
    }

    // An empty array is a present, empty list. Absence and null both leave photos unset. A
    // non-string element is stored as its text, so 2 becomes "2".
    void knifePhotos_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QStringList>("photos");
        QTest::newRow("empty array") << QByteArray(R"({"photos":[]})") << true << QStringList();
        QTest::newRow("absent") << QByteArray("{}") << false << QStringList();
        QTest::newRow("null") << QByteArray(R"({"photos":null})") << false << QStringList();
        QTest::newRow("elements in text form")
            << QByteArray(R"({"photos":["a.jpg",2]})") << true << QStringList({"a.jpg", "2"});
    }

    void knifePhotos()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, present);
        QFETCH(QStringList, photos);
        const Knife k = Knife::fromJson(parse(input));
        QCOMPARE(k.photos.has_value(), present);
        QCOMPARE(k.photos.value_or(QStringList()), photos);
    }

    // Each row expects decoding to fail and to name the innermost key whose value has the wrong
    // type. A numeric $oid names "$oid", not "_id", and errors inside the supplier, owner or
    // classification name the inner key. A top-level array names "_id".
    void knifeMalformed_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("key");
        QTest::newRow("value as text") << QByteArray(R"({"purchaseValueBRL":"1500"})") << "purchaseValueBRL";
        QTest::newRow("text as number") << QByteArray(R"({"model":5})") << "model";
        // An id must be an {"$oid": text} object, and a nested record must be an object, not a
        // bare id string.
        QTest::newRow("bare identifier") << QByteArray(R"({"_id":"k1"})") << "_id";
        QTest::newRow("numeric $oid") << QByteArray(R"({"_id":{"$oid":5}})") << "$oid";
        QTest::newRow("supplier as identifier") << QByteArray(R"({"supplier":"s1"})") << "supplier";
        QTest::newRow("photos as text") << QByteArray(R"({"photos":"a.jpg"})") << "photos";
        QTest::newRow("flag as text") << QByteArray(R"({"isPublic":"yes"})") << "isPublic";
        // Neither a number nor text is accepted as a flag, under either spelling.
        QTest::newRow("snake-case flag as text") << QByteArray(R"({"is_public":1})") << "is_public";
        QTest::newRow("views as text") << QByteArray(R"({"viewsCount":"12"})") << "viewsCount";
        QTest::newRow("publishedAt as number") << QByteArray(R"({"publishedAt":5})") << "publishedAt";
        // A $date whose text is not a date, such as "soon", names "$date". A bare date string
        // under updated names "updated", so dates must come wrapped.
        QTest::newRow("date not a date") << QByteArray(R"({"created":{"$date":"soon"}})") << "$date";
        QTest::newRow("date as text") << QByteArray(R"({"updated":"2024-05-01"})") << "updated";
        QTest::newRow("inside the supplier") << QByteArray(R"({"supplier":{"firstName":1}})") << "firstName";
        QTest::newRow("inside the owner")
            << QByteArray(R"({"auth_user":{"provider_sign_in":"password"}})") << "provider_sign_in";
        QTest::newRow("inside the classification") << QByteArray(R"({"classification":{"name":[]}})") << "name";
        QTest::newRow("not an object") << QByteArray("[]") << "_id";
    }

    void knifeMalformed()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, key);
        // The text is parsed outside the lambda, so only Knife::fromJson can raise the error being
        // checked.
        const Json json = parse(input);
        QCOMPARE(errorKey([&] { Knife::fromJson(json); }), key);
    }

    // postBody sends supplier and classification as their id strings. It leaves out id, authUser,
    // viewsCount, publishedAt, created and updated, and it places notes right after purchaseDate.
    // The \n in the raw literal is the two characters the dump uses to escape the newline in
    // notes.
    void knifeBodies()
    {
        const Knife k = Knife::fromJson(parse(knife));
        const QString data =
            QString::fromUtf8(R"("supplier":"s1","classification":"c1","model":"Bowie 8","knifeCode":"BW-01",)"
                              R"("steelType":"1095","constructionType":"full tang","totalLength":"33 cm",)"
                              R"("bladeLength":"20 cm","bladeWidth":"4 cm","spineThickness":"6 mm",)"
                              R"("handleMaterial":"ipê","sheath":"couro","knifeMakerName":"Zé",)"
                              R"("purchaseDate":"2024-03-05","notes":"linha 1\nlinha 2","purchaseValueBRL":1500.0,)"
                              R"("usdExchangeRate":5.25,"purchaseValueUSD":285.71,"status":"inStock",)"
                              R"("sellingPrice":2100.5,"photos":["img.host/1.jpg","img.host/2.jpg"],)"
                              R"("isPublic":true,"publicTitle":"Bowie","publicDescription":"Forjada",)"
                              R"("publicSlug":"bw-01","showPrice":true,"highlighted":false)");
        QCOMPARE(text(k.postBody()), QLatin1Char('{') + data + QLatin1Char('}'));
        // putBody is the post body with "id" put first. deleteBody carries only the id, and
        // publicationBody carries only the six publication fields.
        QCOMPARE(text(k.putBody()), QString::fromUtf8(R"({"id":"k1",)") + data + QLatin1Char('}'));
        QCOMPARE(text(k.deleteBody()), QString::fromUtf8(R"({"id":"k1"})"));
        QCOMPARE(text(k.publicationBody()),
                 QString::fromUtf8(
                     R"({"isPublic":true,"publicTitle":"Bowie","publicDescription":"Forjada","publicSlug":"bw-01",)"
                     R"("showPrice":true,"highlighted":false})"));
    }

    void emptyKnifeBodies()
    {
        // A default Knife still sends every key, with the optional fields as null and the three
        // flags as false.
        const QString data =
            QString::fromUtf8(R"("supplier":null,"classification":null,"model":null,"knifeCode":null,)"
                              R"("steelType":null,"constructionType":null,"totalLength":null,"bladeLength":null,)"
                              R"("bladeWidth":null,"spineThickness":null,"handleMaterial":null,"sheath":null,)"
                              R"("knifeMakerName":null,"purchaseDate":null,"notes":null,"purchaseValueBRL":null,)"
                              R"("usdExchangeRate":null,"purchaseValueUSD":null,"status":null,"sellingPrice":null,)"
                              R"("photos":null,"isPublic":false,"publicTitle":null,"publicDescription":null,)"
                              R"("publicSlug":null,"showPrice":false,"highlighted":false)");
        const Knife k;
        QCOMPARE(text(k.postBody()), QLatin1Char('{') + data + QLatin1Char('}'));
        // The put body carries "id":null when the knife has no id.
        QCOMPARE(text(k.putBody()), QString::fromUtf8(R"({"id":null,)") + data + QLatin1Char('}'));
    }

    void knifeMapForm()
    {
        const Knife k = Knife::fromJson(parse(knife));
        // Unlike the bodies, toJson keeps id, authUser, viewsCount, publishedAt, created and
        // updated, and it moves notes after sellingPrice.
        const Json map = k.toJson();
        QCOMPARE(keys(map), QStringList({"id",
                                         "authUser",
                                         "supplier",
                                         "classification",
                                         "model",
                                         "knifeCode",
                                         "steelType",
                                         "constructionType",
                                         "totalLength",
                                         "bladeLength",
                                         "bladeWidth",
                                         "spineThickness",
                                         "handleMaterial",
                                         "sheath",
                                         "knifeMakerName",
                                         "purchaseDate",
                                         "purchaseValueBRL",
                                         "usdExchangeRate",
                                         "purchaseValueUSD",
                                         "status",
                                         "sellingPrice",
                                         "notes",
                                         "photos",
                                         "isPublic",
                                         "publicTitle",
                                         "publicDescription",
                                         "publicSlug",
                                         "showPrice",
                                         "highlighted",
                                         "viewsCount",
                                         "publishedAt",
                                         "created",
                                         "updated"}));
        // Nested records are embedded in their own map forms: AuthUsers::toJson for the owner, and
        // toMap for the supplier and the classification.
        QCOMPARE(text(map["authUser"]), text(k.authUser->toJson()));
        QCOMPARE(text(map["supplier"]), text(k.supplier->toMap()));
        // The classification's map form names its id "_id", while the knife map uses "id". Its
        // created and updated are already text.
        QCOMPARE(text(map["classification"]),
                 QString::fromUtf8(
                     R"({"_id":"c1","name":"Bowie","acronym":"BW","description":null,"created":null,"updated":null})"));
        // viewsCount stays a number, and created is the rewritten text, not a $date wrapper.
        QCOMPARE(text(map["viewsCount"]), u"7"_qs);
        QCOMPARE(text(map["created"]), QString::fromUtf8(R"("2024-05-01 13:45:00.000Z")"));

        // A default knife maps all three of its nested records to null.
        const Json bare = Knife().toJson();
        QVERIFY(bare["authUser"].is_null() && bare["supplier"].is_null() && bare["classification"].is_null());
    }

    void knifeText()
    {
        // toString leaves out publicDescription (set to "hidden" here to show it is skipped),
        // viewsCount and publishedAt, yet it prints isPublic, showPrice and highlighted. It places
        // notes after purchaseDate, as the bodies do.
        Knife k;
        k.id = u"k1"_qs;
        k.classification = std::make_shared<Classification>(
            Classification::fromJson(parse(R"({"_id":{"$oid":"c1"},"name":"Bowie"})")));
        k.model = u"M"_qs;
        k.purchaseValueBRL = 1500.5;
        k.photos = QStringList({"a", "b"});
        k.isPublic = true;
        k.publicDescription = u"hidden"_qs;
        k.viewsCount = 9;
        QCOMPARE(k.toString(),
                 u"{id: k1, authUser: null, supplier: null, classification: {id: c1, name: Bowie, acronym: null, "
                 "description: null, created: null, updated: null}, model: M, knifeCode: null, steelType: null, "
                 "constructionType: null, totalLength: null, bladeLength: null, bladeWidth: null, "
                 "spineThickness: null, handleMaterial: null, sheath: null, knifeMakerName: null, "
                 "purchaseDate: null, notes: null, purchaseValueBRL: 1500.5, usdExchangeRate: null, "
                 "purchaseValueUSD: null, status: null, sellingPrice: null, photos: [a, b], isPublic: true, "
                 "publicTitle: null, publicSlug: null, showPrice: false, highlighted: false, created: null, "
                 "updated: null}"_qs);
    }

    // ---- Classification

    void classification()
    {
        const Classification c = Classification::fromJson(
            parse(R"({"_id":{"$oid":"c1"},"name":"Bowie","acronym":"BW","description":"bowie",)"
                  R"("created":{"$date":"2024-05-01T13:45:00Z"},"updated":null})"));
        // toMap keeps "_id" and the rewritten created, while toString prints the same id as "id".
        QCOMPARE(text(c.toMap()),
                 QString::fromUtf8(R"({"_id":"c1","name":"Bowie","acronym":"BW","description":"bowie",)"
                                   R"("created":"2024-05-01 13:45:00.000Z","updated":null})"));
        QCOMPARE(c.toString(), u"{id: c1, name: Bowie, acronym: BW, description: bowie, "
                               "created: 2024-05-01 13:45:00.000Z, updated: null}"_qs);
        // A numeric acronym names "acronym".
        QCOMPARE(errorKey([] { Classification::fromJson(parse(R"({"acronym":1})")); }), u"acronym"_qs);
    }

    // ---- Client and Supplier

    void contactReads()
    {
        const Supplier s = Supplier::fromJson(parse(supplier));
        QCOMPARE(s.id, u"s1"_qs);
        QCOMPARE(s.authUser->id, u"u1"_qs);
        QCOMPARE(s.documentNumber, u"123.456.789-01"_qs);
        QCOMPARE(s.stateRegistration, std::nullopt);
        QCOMPARE(s.photo, u"img.host/s1.jpg"_qs);
        QCOMPARE(s.created, u"2024-05-01 13:45:00.000Z"_qs);
        QCOMPARE(s.updated, std::nullopt);
        // Twins: a client reads the same object into the same fields.
        QCOMPARE(text(Client::fromJson(parse(supplier)).putBody()), text(s.putBody()));
    }

    void contactOwnerAndIdentifier()
    {
        // Contacts read their owner only from "auth_user". The camelCase "authUser" key is ignored
        // here, so authUser stays empty.
        const Client c = Client::fromJson(parse(R"({"authUser":{"_id":{"$oid":"u9"}},"firstName":"Bia"})"));
        QVERIFY(!c.authUser);
        QCOMPARE(c.id, std::nullopt);
        QCOMPARE(c.created, std::nullopt);
    }

    void contactBodies()
    {
        const Client c = Client::fromJson(parse(supplier));
        const QString data = QString::fromUtf8(
            R"("firstName":"Ana","lastName":"Lima","documentType":"CPF","documentNumber":"123.456.789-01",)"
            R"("stateRegistration":null,"email":"ana@x.com","website":null,"facebook":null,"instagram":"@ana",)"
            R"("phone":null,"mobile":"(11) 98765-4321","street":"Rua A","number":"10","complement":null,)"
            R"("neighborhood":"Centro","city":"Franca","state":"SP","postalCode":"14400-000","country":"Brasil",)"
            R"("photo":"img.host/s1.jpg","notes":null)");
        // Contact bodies carry every field from firstName to notes, but not id, authUser, created
        // or updated. The put body adds "id" first, and the delete body holds only the id.
        QCOMPARE(text(c.postBody()), QLatin1Char('{') + data + QLatin1Char('}'));
        QCOMPARE(text(c.putBody()), QString::fromUtf8(R"({"id":"s1",)") + data + QLatin1Char('}'));
        QCOMPARE(text(c.deleteBody()), QString::fromUtf8(R"({"id":"s1"})"));

        // Clearing photo keeps the key in the body with a null value, so the post body still lists
        // every field.
        Client noPicture = c;
        noPicture.photo.reset();
        QVERIFY(noPicture.postBody().contains("photo"));
        QVERIFY(noPicture.postBody()["photo"].is_null());
    }

    void supplierMapAndText()
    {
        const Supplier s = Supplier::fromJson(parse(supplier));
        const Json map = s.toMap();
        // toMap lists id and authUser first and created and updated last, with the body fields in
        // between in the same order.
        QCOMPARE(keys(map), QStringList({"id",
                                         "authUser",
                                         "firstName",
                                         "lastName",
                                         "documentType",
                                         "documentNumber",
                                         "stateRegistration",
                                         "email",
                                         "website",
                                         "facebook",
                                         "instagram",
                                         "phone",
                                         "mobile",
                                         "street",
                                         "number",
                                         "complement",
                                         "neighborhood",
                                         "city",
                                         "state",
                                         "postalCode",
                                         "country",
                                         "photo",
                                         "notes",
                                         "created",
                                         "updated"}));
        QCOMPARE(text(map["authUser"]), text(s.authUser->toJson()));
        // The owner prints with only its id set, since the fixture's auth_user holds nothing else,
        // and admin prints as null rather than false.
        QCOMPARE(s.toString(),
                 u"{id: s1, authUser: {id: u1, uid: null, email: null, providerSignIn: null, providerAll: null, "
                 "admin: null, created: null, updated: null}, firstName: Ana, lastName: Lima, documentType: CPF, "
                 "documentNumber: 123.456.789-01, stateRegistration: null, email: ana@x.com, website: null, "
                 "facebook: null, instagram: @ana, phone: null, mobile: (11) 98765-4321, street: Rua A, "
                 "number: 10, complement: null, neighborhood: Centro, city: Franca, state: SP, "
                 "postalCode: 14400-000, country: Brasil, photo: img.host/s1.jpg, notes: null, "
                 "created: 2024-05-01 13:45:00.000Z, updated: null}"_qs);
    }

    void contactMalformed_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("key");
        // Contact fields must be text, so a numeric number is rejected. The owner must be an
        // object, the id an {"$oid"} object, and the $date value a string.
        QTest::newRow("number as text") << QByteArray(R"({"number":10})") << "number";
        QTest::newRow("owner as identifier") << QByteArray(R"({"auth_user":"u1"})") << "auth_user";
        QTest::newRow("bare identifier") << QByteArray(R"({"_id":"s1"})") << "_id";
        QTest::newRow("date as number") << QByteArray(R"({"created":{"$date":1}})") << "$date";
    }

    void contactMalformed()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, key);
        const Json json = parse(input);
        // Client and Supplier must report the same key for each row.
        QCOMPARE(errorKey([&] { Client::fromJson(json); }), key);
        QCOMPARE(errorKey([&] { Supplier::fromJson(json); }), key);
    }

    // ---- StoreProfile

    void storeProfileReads_data()
    {
        // A non-null "id" string wins, and otherwise "_id" is read as {"$oid"}. storeName and
        // isActive follow the same camel-over-snake rule, and isActive defaults to false.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("storeName");
        QTest::addColumn<bool>("isActive");
        // clang-format off
        QTest::newRow("id wins over _id") << QByteArray(R"({"id":"a","_id":{"$oid":"b"}})") << "a" << QString() << false;
        QTest::newRow("_id alone") << QByteArray(R"({"_id":{"$oid":"b"}})") << "b" << QString() << false;
        QTest::newRow("null id falls back") << QByteArray(R"({"id":null,"_id":{"$oid":"b"}})") << "b" << QString() << false;
        QTest::newRow("store_name") << QByteArray(R"({"store_name":"Loja"})") << QString() << "Loja" << false;
        QTest::newRow("storeName wins") << QByteArray(R"({"storeName":"A","store_name":"B"})") << QString() << "A" << false;
        QTest::newRow("is_active") << QByteArray(R"({"is_active":true})") << QString() << QString() << true;
        QTest::newRow("isActive wins") << QByteArray(R"({"isActive":false,"is_active":true})") << QString() << QString() << false;
        QTest::newRow("empty object") << QByteArray("{}") << QString() << QString() << false;
        // clang-format on
    }

    void storeProfileReads()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, id);
        QFETCH(QString, storeName);
        QFETCH(bool, isActive);
        const StoreProfile p = StoreProfile::fromJson(parse(input));
        QCOMPARE(p.id, opt(id));
        QCOMPARE(p.storeName, opt(storeName));
        QCOMPARE(p.isActive, isActive);
    }

    void storeProfileWrites()
    {
        const StoreProfile p = StoreProfile::fromJson(parse(
            R"({"id":"p1","storeName":"Forja","slug":"forja","description":null,"logo":"img.host/l",)"
            R"("banner":null,"whatsapp":"5516999990000","instagram":"instagram.com/forja",)"
            R"("facebook":null,"website":null,"city":"Franca","state":"SP","country":"Brasil","isActive":true})"));
        // toJson leaves out id and keeps null fields as explicit nulls, in the order shown.
        QCOMPARE(text(p.toJson()),
                 QString::fromUtf8(
                     R"({"storeName":"Forja","slug":"forja","description":null,"logo":"img.host/l","banner":null,)"
                     R"("whatsapp":"5516999990000","instagram":"instagram.com/forja","facebook":null,"website":null,)"
                     R"("city":"Franca","state":"SP","country":"Brasil","isActive":true})"));
    }

    void storeProfileMalformed_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("key");
        // "id" must be text and "_id" must be an {"$oid"} object, and a flag must be a real
        // boolean.
        QTest::newRow("numeric id") << QByteArray(R"({"id":5})") << "id";
        QTest::newRow("bare _id") << QByteArray(R"({"_id":"p1"})") << "_id";
        QTest::newRow("slug as number") << QByteArray(R"({"slug":1})") << "slug";
        QTest::newRow("flag as text") << QByteArray(R"({"isActive":"true"})") << "isActive";
    }

    void storeProfileMalformed()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, key);
        const Json json = parse(input);
        QCOMPARE(errorKey([&] { StoreProfile::fromJson(json); }), key);
    }

    // ---- ResponseAPI, decoded from a parsed tree and straight from the text

    void envelopeEmpty()
    {
        // Each envelope test loops over both decodings, so the tree-based and text-based decoders
        // must give identical results. An empty object leaves every member null.
        for (const ResponseAPI& r : decodeBoth("{}")) {
            QCOMPARE(r.toString(),
                     u"{message: null, authUser: null, authUsers: null, providerSignIn: null, client: null, "
                     "clients: null, supplier: null, suppliers: null, knife: null, knifes: null, "
                     "classification: null, classifications: null, storeProfile: null, available: null, "
                     "slug: null, catalogBaseUrl: null}"_qs);
        }
    }

    void envelopeLists()
    {
        for (const ResponseAPI& r : decodeBoth(R"({"knifes":[],"clients":null})")) {
            // An empty list is present but empty. Null and absence both leave a list unset.
            QVERIFY(r.knifes.has_value());
            QVERIFY(r.knifes->isEmpty());
            QVERIFY(!r.clients);
            QVERIFY(!r.suppliers);
        }
        // The first element holds only an _id, so its other fields are null. The second is the
        // full fixture and must print exactly as a directly decoded knife does.
        const QByteArray two = R"({"message":"ok","knifes":[{"_id":{"$oid":"a"}},)" + knife + "]}";
        for (const ResponseAPI& r : decodeBoth(two)) {
            QCOMPARE(r.knifes->size(), 2);
            QCOMPARE(r.knifes->at(0)->id, u"a"_qs);
            QCOMPARE(r.knifes->at(1)->toString(), Knife::fromJson(parse(knife)).toString());
            QCOMPARE(r.message, u"ok"_qs);
        }
        // Mixes every list kind with a single knife. The two decoders' texts must match, and the
        // empty {} in suppliers still counts as an element.
        const QByteArray all = R"({"auth_users":[)" + user + R"(],"clients":[)" + supplier + R"(],"suppliers":[)" +
                               supplier + R"(,{}],"classifications":[{"name":"A"}],"knife":)" + knife + "}";
        const QList<ResponseAPI> both = decodeBoth(all);
        QCOMPARE(both[1].toString(), both[0].toString());
        QCOMPARE(both[1].suppliers->size(), 2);
    }

    void envelopeRepeatedKey()
    {
        // The later member wins, also over a list decoded on the way.
        for (const ResponseAPI& r : decodeBoth(R"({"knifes":[{}],"knifes":null,"clients":null,"clients":[{}]})")) {
            QVERIFY(!r.knifes);
            // clients shows the reverse order: a null first, then a one-element list, and the list
            // is kept.
            QCOMPARE(r.clients->size(), 1);
        }
    }

    void envelopeStoreProfile_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("storeName");
        // storeProfile wins over store_profile unless it is null.
        QTest::newRow("camel case") << QByteArray(R"({"storeProfile":{"storeName":"A"}})") << "A";
        QTest::newRow("snake case alone") << QByteArray(R"({"store_profile":{"storeName":"B"}})") << "B";
        QTest::newRow("camel case wins")
            << QByteArray(R"({"storeProfile":{"storeName":"A"},"store_profile":{"storeName":"B"}})") << "A";
        QTest::newRow("null falls back") << QByteArray(R"({"storeProfile":null,"store_profile":{"storeName":"B"}})")
                                         << "B";
    }

    void envelopeStoreProfile()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, storeName);
        for (const ResponseAPI& r : decodeBoth(input)) {
            // storeProfile is an optional that holds a pointer, and both the optional and the
            // pointer must be set.
            QVERIFY(r.storeProfile && *r.storeProfile);
            QCOMPARE((*r.storeProfile)->storeName, storeName);
        }
    }

    void envelopeCatalogBaseUrl_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("url");
        // catalogBaseUrl follows the same rule: the camelCase key wins and the snake_case key is
        // used when it is alone.
        QTest::newRow("camel case") << QByteArray(R"({"catalogBaseUrl":"cat.example/a"})") << "cat.example/a";
        QTest::newRow("snake case alone") << QByteArray(R"({"catalog_base_url":"cat.example/b"})") << "cat.example/b";
        QTest::newRow("camel case wins") << QByteArray(R"({"catalogBaseUrl":"cat.example/a","catalog_base_url":"x"})")
                                         << "cat.example/a";
    }

    void envelopeCatalogBaseUrl()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, url);
        for (const ResponseAPI& r : decodeBoth(input))
            QCOMPARE(r.catalogBaseUrl, url);
    }

    void envelopeText()
    {
        // provider_sign_in at the top level becomes providerSignIn. The single client prints with
        // all of its fields, and the classifications print as a list in source order.
        const QByteArray input = R"({"message":"ok","provider_sign_in":["password","google.com"],"available":true,)"
                                 R"("slug":"s","classifications":[{"name":"A"},{"name":"B"}],)"
                                 R"("client":{"firstName":"Bia"}})";
        for (const ResponseAPI& r : decodeBoth(input)) {
            QCOMPARE(r.toString(),
                     u"{message: ok, authUser: null, authUsers: null, providerSignIn: [password, google.com], "
                     "client: {id: null, authUser: null, firstName: Bia, lastName: null, documentType: null, "
                     "documentNumber: null, stateRegistration: null, email: null, website: null, facebook: null, "
                     "instagram: null, phone: null, mobile: null, street: null, number: null, complement: null, "
                     "neighborhood: null, city: null, state: null, postalCode: null, country: null, photo: null, "
                     "notes: null, created: null, updated: null}, clients: null, supplier: null, suppliers: null, "
                     "knife: null, knifes: null, classification: null, classifications: [{id: null, name: A, "
                     "acronym: null, description: null, created: null, updated: null}, {id: null, name: B, "
                     "acronym: null, description: null, created: null, updated: null}], storeProfile: null, "
                     "available: true, slug: s, catalogBaseUrl: null}"_qs);
        }
    }

    void envelopeMalformed_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("key");
        // Each row expects the same failure key from both decoders. A list must be an array of
        // objects, so an object, text elements, nested arrays or a null element all name the list
        // key.
        QTest::newRow("list as object") << QByteArray(R"({"knifes":{}})") << "knifes";
        QTest::newRow("list of texts") << QByteArray(R"({"knifes":["k1"]})") << "knifes";
        QTest::newRow("list of lists") << QByteArray(R"({"clients":[[]]})") << "clients";
        QTest::newRow("null element") << QByteArray(R"({"classifications":[null]})") << "classifications";
        QTest::newRow("record as identifier") << QByteArray(R"({"knife":"k1"})") << "knife";
        // Each element of provider_sign_in must be text.
        QTest::newRow("method ids as numbers") << QByteArray(R"({"provider_sign_in":[1]})") << "provider_sign_in";
        QTest::newRow("answer as text") << QByteArray(R"({"available":"yes"})") << "available";
        QTest::newRow("message as number") << QByteArray(R"({"message":5})") << "message";
        QTest::newRow("profile as text") << QByteArray(R"({"store_profile":"p1"})") << "store_profile";
        // An error inside a listed record names the inner key, even when an earlier element
        // decoded without error.
        QTest::newRow("bad value in a listed knife")
            << QByteArray(R"({"knifes":[{"photos":["a"]},{"sellingPrice":"10"}]})") << "sellingPrice";
        // Month 13 makes the $date invalid, and the error is reported from a supplier inside a
        // list.
        QTest::newRow("bad date deep inside")
            << QByteArray(R"({"suppliers":[{"updated":{"$date":"2024-13-01T00:00:00Z"}}]})") << "$date";
        // A body that is not an object, whether array, text or null, names "body".
        QTest::newRow("array body") << QByteArray("[{}]") << "body";
        QTest::newRow("text body") << QByteArray(R"("ok")") << "body";
        QTest::newRow("null body") << QByteArray("null") << "body";
    }

    void envelopeMalformed()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, key);
        const Json json = parse(input);
        QCOMPARE(errorKey([&] { ResponseAPI::fromJson(json); }), key);
        QCOMPARE(errorKey([&] { ResponseAPI::fromBytes(input.toStdString()); }), key);
    }

    void envelopeNotJson_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("plain text") << QByteArray("Internal error");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("cut short") << QByteArray(R"({"knifes":[{"model":"a"})");
        // fromBytes throws the parser's parse_error for text that is not exactly one complete JSON
        // value, and extra text after the value counts too.
        QTest::newRow("trailing text") << QByteArray("{} x");
        // The record error at "model":5 comes before the text ends, yet the syntax error is the
        // one thrown.
        QTest::newRow("bad record, then cut short") << QByteArray(R"({"knifes":[{"model":5},)");
    }

    void envelopeNotJson()
    {
        QFETCH(QByteArray, input);
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, ResponseAPI::fromBytes(input.toStdString()));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
