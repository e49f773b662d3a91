// The public catalogue as a link previewer, a search engine and a customer on
// a phone meet it, against a real vorak-server process: preview tags, the
// schema.org data, the site map, paging, the search box, the smaller picture
// copies and the validators of the HTML answers.

#include "server_process.h"

#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// Cards on one store page; the searches that find more knives than this are checked only by card
// count, and the count of 52 published knives splits 48 + 4 across two pages.
constexpr int knivesPerPage = 48;
// Compared byte for byte with the Content-Security-Policy header of every page read through
// structuredDataDescribesStoreAndKnives; default-src 'none' with no script-src lets no script run,
// so the one script element a page may hold is the JSON-LD data block.
const QByteArray strictPolicy = "default-src 'none'; img-src * data:; style-src 'unsafe-inline'";

// Undoes the five entities in reverse of escaping order: "&amp;" goes last, so "&amp;lt;" becomes
// "&lt;" and not "<", which a text really holding "&lt;" needs.
QString unescaped(QString text)
{
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The <meta> tags of a page by name or property, and its canonical link.
QHash<QString, QString> metaTags(const QString& html)
{
    // A name found twice keeps its last content, since insert replaces; a tag with other attribute
    // order, extra attributes or a "/>" ending is not matched.
    QHash<QString, QString> tags;
    static const QRegularExpression meta(QStringLiteral("<meta (?:name|property)=\"([^\"]+)\" content=\"([^\"]*)\">"));
    for (auto it = meta.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        tags.insert(match.captured(1), unescaped(match.captured(2)));
    }
    static const QRegularExpression canonical(QStringLiteral("<link rel=\"canonical\" href=\"([^\"]+)\">"));
    // A page without a canonical link still gets the key, with an empty value, because a failed
    // match captures an empty string.
    tags.insert(QStringLiteral("canonical"), unescaped(canonical.match(html).captured(1)));
    return tags;
}

// The page's schema.org blocks, each read by a JSON parser (null when one does not parse).
QList<QJsonObject> structuredData(const QString& html)
{
    // The lazy match ends each block at the first "</script>", so a data text holding that
    // sequence unescaped would split its block; an unparsable block adds an empty object, so the
    // list's size still counts every block.
    QList<QJsonObject> blocks;
    static const QRegularExpression block(QStringLiteral("<script type=\"application/ld\\+json\">(.*?)</script>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto it = block.globalMatch(html); it.hasNext();) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(it.next().captured(1).toUtf8(), &error);
        blocks << (error.error == QJsonParseError::NoError ? document.object() : QJsonObject());
    }
    return blocks;
}

// The titles of a store page's cards, in order.
QStringList cardTitles(const QString& html)
{
    QStringList titles;
    // Without DotMatchesEverythingOption "." stops at line breaks, so a card counts only when its
    // anchor and its h2 share a line; the lazy ".*?" keeps each title to its own card.
    static const QRegularExpression card(QStringLiteral("<a class=\"card\" href=\"[^\"]+\">.*?<h2>(.*?)</h2>"));
    for (auto it = card.globalMatch(html); it.hasNext();)
        titles << unescaped(it.next().captured(1));
    return titles;
}

// The attributes of the <img> tags whose alt is `alt`.
QStringList imageTags(const QString& html, const QString& alt)
{
    // The alt is looked for as raw text in the tag, so callers pass it as it appears in the HTML,
    // escaped: "Adaga &lt;b&gt;", not "Adaga <b>".
    QStringList tags;
    static const QRegularExpression image(QStringLiteral("<img [^>]*>"));
    for (auto it = image.globalMatch(html); it.hasNext();) {
        const QString tag = it.next().captured(0);
        if (tag.contains(QStringLiteral("alt=\"%1\"").arg(alt)))
            tags << tag;
    }
    return tags;
}

QSize imageSize(const QByteArray& bytes)
{
    // Bytes that do not decode as JPEG give a null image, whose size matches none of the sizes the
    // tests expect.
    return QImage::fromData(bytes, "JPEG").size();
}

} // namespace

class CatalogueTest : public QObject
{
    Q_OBJECT

private:
    // The server's data directory: initTestCase starts the server on it, and the last test reads
    // and edits its pictures folder between a stop and a restart.
    QTemporaryDir m_data;
    ServerProcess m_server;
    // Read from the server's /public/catalog-config; the pages, canonical links and site map
    // locations are all checked against it.
    QString m_catalogue; // the catalogue's base URL
    // Id of the first classification the server lists, given to every knife createKnife makes.
    QString m_classification;
    // The ana store's page under the catalogue base URL; knife links, pagination links and the
    // search form's action are built on it.
    QString m_storeLink;

    // Each call gets a fresh unsigned token for the given uid, which the server takes only because
    // it starts in emulator mode.
    QByteArray token(const QString& uid) { return unsignedToken(tokenClaims(uid)); }
    HttpAnswer call(const QByteArray& method, const QString& path, const QJsonObject& body, const QString& uid)
    {
        // Every API call goes to the server's own base URL, not the catalogue's, with the body as
        // JSON and the uid's token.
        return httpCall(method, m_server.baseUrl() + path, jsonBytes(body), token(uid));
    }
    QString userId(const QString& uid)
    {
        // Follows auth_user._id.$oid; a missing key at any step yields an empty object and finally
        // an empty string, not an exception.
        return httpCall("GET", m_server.baseUrl() + QStringLiteral("/auth_user/") + uid, {}, token(uid))
            .json()
            .value(QStringLiteral("auth_user"))
            .toObject()
            .value(QStringLiteral("_id"))
            .toObject()
            .value(QStringLiteral("$oid"))
            .toString();
    }
    // Fills in what every knife here shares: the fixture classification, a null supplier, and
    // public in stock unless the caller set isPublic or status itself.
    QJsonObject createKnife(const QString& uid, QJsonObject body)
    {
        body.insert(QStringLiteral("classification"), m_classification);
        body.insert(QStringLiteral("supplier"), QJsonValue());
        if (!body.contains(QStringLiteral("isPublic")))
            body.insert(QStringLiteral("isPublic"), true);
        if (!body.contains(QStringLiteral("status")))
            body.insert(QStringLiteral("status"), QStringLiteral("inStock"));
        const HttpAnswer answer = call("POST", QStringLiteral("/knifes/") + userId(uid), body, uid);
        // A refused knife only warns, so the test that needed it fails later on its own checks,
        // and the empty object returned carries no _id or photos.
        if (answer.status != 201)
            qWarning("knife not created: %d %s", answer.status, answer.body.constData());
        return answer.json().value(QStringLiteral("knife")).toObject();
    }
    HttpAnswer page(const QString& pathAndQuery, const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        // Pages are fetched anonymously, with no body and no token, as a visitor's browser would;
        // extra headers carry conditional requests.
        return httpCall("GET", m_catalogue + pathAndQuery, {}, {}, true, headers);
    }

private slots:
    void initTestCase()
    {
        VORAK_REQUIRE_TEST_STORE();
        QVERIFY(m_data.isValid());
        // Emulator mode only for its unsigned tokens; nothing here reaches an emulator.
        QVERIFY(m_server.start(m_data.path(), {},
                               {{QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QStringLiteral("127.0.0.1:9")}}));
        // The catalogue base URL can only be read once the server is up, and the pages, links and
        // site map below all depend on it.
        m_catalogue = httpCall("GET", m_server.baseUrl() + QStringLiteral("/public/catalog-config"))
                          .json()
                          .value(QStringLiteral("catalogBaseUrl"))
                          .toString();
        QVERIFY(m_catalogue.startsWith(QLatin1String("http://127.0.0.1:")));
        m_storeLink = m_catalogue + QStringLiteral("/loja/cutelaria-tao");
        // Read with ana's token before any store exists; .at(0) of an empty list gives an
        // undefined value, so an empty classification list ends the suite at the next check.
        m_classification =
            httpCall("GET", m_server.baseUrl() + QStringLiteral("/classifications"), {}, token(QStringLiteral("ana")))
                .json()
                .value(QStringLiteral("classifications"))
                .toArray()
                .at(0)[QStringLiteral("_id")][QStringLiteral("$oid")]
                .toString();
        QVERIFY(!m_classification.isEmpty());

        const QString ana = QStringLiteral("ana");
        QCOMPARE(call("POST", QStringLiteral("/store-profile"),
                      {{QStringLiteral("storeName"), QStringLiteral("Cutelaria Tão & Cia")},
                       {QStringLiteral("slug"), QStringLiteral("cutelaria-tao")},
                       {QStringLiteral("description"), QStringLiteral("Facas forjadas à mão em Itu.")},
                       {QStringLiteral("whatsapp"), QStringLiteral("5511987654321")},
                       {QStringLiteral("instagram"), QStringLiteral("@cutelariatao")},
                       {QStringLiteral("city"), QStringLiteral("Itu")},
                       {QStringLiteral("state"), QStringLiteral("SP")},
                       {QStringLiteral("isActive"), true}},
                      ana)
                     .status,
                 201);
        // A 1500x500 banner is 3:1, the shape linkPreviews expects whenever the preview image
        // falls back to the banner.
        QCOMPARE(call("PUT", QStringLiteral("/store-profile/image/banner"),
                      {{QStringLiteral("banner"), jpegBase64(1500, 500, Qt::darkBlue)}}, ana)
                     .status,
                 200);

        // Highlighted, priced and shown with price, with two 4:3 photos (1200x900 and 1000x750);
        // it must come first on the store page and carry an offer in its data.
        createKnife(ana, {{QStringLiteral("model"), QStringLiteral("Facão Sertanejo")},
                          {QStringLiteral("knifeCode"), QStringLiteral("FS-01")},
                          {QStringLiteral("publicDescription"), QStringLiteral("Lâmina de aço carbono 1095.")},
                          {QStringLiteral("highlighted"), true},
                          {QStringLiteral("showPrice"), true},
                          {QStringLiteral("sellingPrice"), 1234.5},
                          {QStringLiteral("photos"), QJsonArray{jpegBase64(1200, 900), jpegBase64(1000, 750)}}});
        // A description that tries to leave the data block, and a small photo.
        createKnife(ana, {{QStringLiteral("model"), QStringLiteral("Adaga <b>")},
                          {QStringLiteral("knifeCode"), QStringLiteral("AD-7")},
                          {QStringLiteral("status"), QStringLiteral("sold")},
                          {QStringLiteral("sellingPrice"), 900},
                          {QStringLiteral("publicDescription"),
                           QStringLiteral("Bainha </script><script>alert(1)</script> & couro")},
                          {QStringLiteral("photos"), QJsonArray{jpegBase64(64, 48)}}});
        // Fifty knives without photos, "Faca 01" to "Faca 50" with codes "P-01" to "P-50": with
        // FS-01 and AD-7 they make 52 published knives, more than one page of 48.
        for (int i = 1; i <= 50; ++i)
            createKnife(ana, {{QStringLiteral("model"), QStringLiteral("Faca %1").arg(i, 2, 10, QLatin1Char('0'))},
                              {QStringLiteral("knifeCode"), QStringLiteral("P-%1").arg(i, 2, 10, QLatin1Char('0'))},
                              {QStringLiteral("photos"), QJsonArray()}});
        // Not public, so it must appear in no page, search or site map.
        createKnife(ana, {{QStringLiteral("model"), QStringLiteral("Rascunho")},
                          {QStringLiteral("knifeCode"), QStringLiteral("R-1")},
                          {QStringLiteral("isPublic"), false}});

        // A store switched off, with a published knife.
        const QString bia = QStringLiteral("bia");
        // Bia's store is inactive, so neither it nor its public knife may reach the site map.
        QCOMPARE(call("POST", QStringLiteral("/store-profile"),
                      {{QStringLiteral("storeName"), QStringLiteral("Fechada")},
                       {QStringLiteral("slug"), QStringLiteral("fechada")},
                       {QStringLiteral("isActive"), false}},
                      bia)
                     .status,
                 201);
        createKnife(bia, {{QStringLiteral("model"), QStringLiteral("Oculta")},
                          {QStringLiteral("knifeCode"), QStringLiteral("O-1")}});
    }

    void linkPreviews_data()
    {
        // One row per kind of page; each row gives the expected preview tags and the shape of the
        // preview image.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("canonical"); // after the catalogue's base URL
        QTest::addColumn<QSize>("shape");       // of the preview image: a photo's 4:3, the banner's 3:1
        QTest::newRow("store page") << QStringLiteral("/loja/cutelaria-tao") << QStringLiteral("website")
                                    << QStringLiteral("Cutelaria Tão & Cia")
                                    << QStringLiteral("Facas forjadas à mão em Itu.")
                                    << QStringLiteral("/loja/cutelaria-tao") << QSize(3, 1);
        QTest::newRow("second page of a store")
            << QStringLiteral("/loja/cutelaria-tao?pagina=2") << QStringLiteral("website")
            << QStringLiteral("Cutelaria Tão & Cia - página 2") << QStringLiteral("Facas forjadas à mão em Itu.")
            << QStringLiteral("/loja/cutelaria-tao?pagina=2") << QSize(3, 1);
        QTest::newRow("knife with photos")
            << QStringLiteral("/loja/cutelaria-tao/faca/fs-01") << QStringLiteral("product")
            << QStringLiteral("Facão Sertanejo - Cutelaria Tão & Cia") << QStringLiteral("Lâmina de aço carbono 1095.")
            << QStringLiteral("/loja/cutelaria-tao/faca/fs-01") << QSize(4, 3);
        // P-01 has no public description, so the expected text is the one built from model and
        // store name, and with no photos the preview image is the store banner.
        QTest::newRow("knife without photos: the store banner")
            << QStringLiteral("/loja/cutelaria-tao/faca/p-01") << QStringLiteral("product")
            << QStringLiteral("Faca 01 - Cutelaria Tão & Cia")
            << QStringLiteral("Faca 01, da loja Cutelaria Tão & Cia.")
            << QStringLiteral("/loja/cutelaria-tao/faca/p-01") << QSize(3, 1);
    }

    void linkPreviews()
    {
        QFETCH(QString, path);
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, canonical);
        QFETCH(QSize, shape);
        // Every row is served at status 200 with the same site name, locale and card type; only
        // the columns vary.
        const HttpAnswer answer = page(path);
        QCOMPARE(answer.status, 200);
        const QHash<QString, QString> tags = metaTags(QString::fromUtf8(answer.body));
        QCOMPARE(tags.value(QStringLiteral("og:type")), type);
        QCOMPARE(tags.value(QStringLiteral("og:title")), title);
        QCOMPARE(tags.value(QStringLiteral("twitter:title")), title);
        QCOMPARE(tags.value(QStringLiteral("og:description")), description);
        QCOMPARE(tags.value(QStringLiteral("description")), description);
        QCOMPARE(tags.value(QStringLiteral("og:url")), m_catalogue + canonical);
        QCOMPARE(tags.value(QStringLiteral("canonical")), m_catalogue + canonical);
        QCOMPARE(tags.value(QStringLiteral("og:locale")), QStringLiteral("pt_BR"));
        QCOMPARE(tags.value(QStringLiteral("og:site_name")), QStringLiteral("Cutelaria Tão & Cia"));
        QCOMPARE(tags.value(QStringLiteral("twitter:card")), QStringLiteral("summary_large_image"));

        // The image is absolute, fetched without any cookie or token, and as large as announced.
        const QString image = tags.value(QStringLiteral("og:image"));
        // The image URL must be absolute and on the server's own host, since a link previewer
        // fetches it from outside the page.
        QVERIFY2(image.startsWith(m_server.baseUrl() + QStringLiteral("/pictures/")), qPrintable(image));
        QCOMPARE(tags.value(QStringLiteral("twitter:image")), image);
        // Fetched with no token, so a picture that needs authentication fails here.
        const HttpAnswer picture = httpCall("GET", image);
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.contentType, QByteArray("image/jpeg"));
        const QSize size = imageSize(picture.body);
        // The declared og:image:width and height must match the decoded JPEG exactly.
        QCOMPARE(size, QSize(tags.value(QStringLiteral("og:image:width")).toInt(),
                             tags.value(QStringLiteral("og:image:height")).toInt()));
        // Compares aspect ratios by cross-multiplication, avoiding division: the banner at
        // 1500x500 against 3:1 gives 1500*1 == 500*3, and a 1200x900 photo against 4:3 gives
        // 1200*3 == 900*4.
        QCOMPARE(size.width() * shape.height(), size.height() * shape.width());
    }

    void structuredDataDescribesStoreAndKnives()
    {
        const QString store = QStringLiteral("Cutelaria Tão & Cia");
        // Returns an empty object when the policy differs or the raw HTML holds any other script
        // tag, so every comparison that follows fails instead of reading a stray block.
        const auto only = [](const HttpAnswer& answer) {
            const QString html = QString::fromUtf8(answer.body);
            // The only script element is the data block: the policy allows no script at all.
            if (answer.header("Content-Security-Policy") != strictPolicy ||
                html.count(QStringLiteral("<script")) != 1 || html.count(QStringLiteral("</script>")) != 1)
                return QJsonObject();
            const QList<QJsonObject> blocks = structuredData(html);
            return blocks.size() == 1 ? blocks.first() : QJsonObject();
        };

        const QJsonObject shop = only(page(QStringLiteral("/loja/cutelaria-tao")));
        QCOMPARE(shop.value(QStringLiteral("@context")).toString(), QStringLiteral("https://schema.org"));
        QCOMPARE(shop.value(QStringLiteral("@type")).toString(), QStringLiteral("Store"));
        QCOMPARE(shop.value(QStringLiteral("name")).toString(), store);
        QCOMPARE(shop.value(QStringLiteral("url")).toString(), m_storeLink);
        QVERIFY(shop.value(QStringLiteral("image")).toString().startsWith(m_server.baseUrl()));
        QCOMPARE(shop.value(QStringLiteral("address"))[QStringLiteral("addressLocality")].toString(),
                 QStringLiteral("Itu"));
        // The stored "5511987654321" must come back with a leading "+".
        QCOMPARE(shop.value(QStringLiteral("telephone")).toString(), QStringLiteral("+5511987654321"));
        // The instagram handle "@cutelariatao" becomes a profile URL without the "@".
        QCOMPARE(shop.value(QStringLiteral("sameAs")).toArray(),
                 QJsonArray{QStringLiteral("https://instagram.com/cutelariatao")});

        const QJsonObject priced = only(page(QStringLiteral("/loja/cutelaria-tao/faca/fs-01")));
        QCOMPARE(priced.value(QStringLiteral("@type")).toString(), QStringLiteral("Product"));
        QCOMPARE(priced.value(QStringLiteral("name")).toString(), QStringLiteral("Facão Sertanejo"));
        QCOMPARE(priced.value(QStringLiteral("description")).toString(), QStringLiteral("Lâmina de aço carbono 1095."));
        QCOMPARE(priced.value(QStringLiteral("sku")).toString(), QStringLiteral("FS-01"));
        QCOMPARE(priced.value(QStringLiteral("brand"))[QStringLiteral("name")].toString(), store);
        const QJsonArray images = priced.value(QStringLiteral("image")).toArray();
        QCOMPARE(images.size(), 2);
        for (const QJsonValue& image : images)
            QCOMPARE(httpCall("GET", image.toString()).status, 200);
        const QJsonObject offer = priced.value(QStringLiteral("offers")).toObject();
        QCOMPARE(offer.value(QStringLiteral("@type")).toString(), QStringLiteral("Offer"));
        // sellingPrice 1234.5 must come out as the string "1234.50", always with two decimals.
        QCOMPARE(offer.value(QStringLiteral("price")).toString(), QStringLiteral("1234.50"));
        QCOMPARE(offer.value(QStringLiteral("priceCurrency")).toString(), QStringLiteral("BRL"));
        QCOMPARE(offer.value(QStringLiteral("availability")).toString(), QStringLiteral("https://schema.org/InStock"));

        // Without the price shown there is no offer; a text holding "</script>" stays inside the block.
        const QJsonObject hidden = only(page(QStringLiteral("/loja/cutelaria-tao/faca/ad-7")));
        QCOMPARE(hidden.value(QStringLiteral("@type")).toString(), QStringLiteral("Product"));
        // The name comes back as raw text; the data block holds the "<b>" with no HTML escaping
        // once parsed.
        QCOMPARE(hidden.value(QStringLiteral("name")).toString(), QStringLiteral("Adaga <b>"));
        QCOMPARE(hidden.value(QStringLiteral("description")).toString(),
                 QStringLiteral("Bainha </script><script>alert(1)</script> & couro"));
        QVERIFY(!hidden.contains(QStringLiteral("offers")));
    }

    void siteMapListsActiveStoresAndPublishedKnives()
    {
        // Expected are 53 locations: the active store plus its 52 public knives; the private
        // draft, the inactive store and its knife are absent.
        QStringList expected{m_storeLink};
        expected << m_storeLink + QStringLiteral("/faca/fs-01") << m_storeLink + QStringLiteral("/faca/ad-7");
        for (int i = 1; i <= 50; ++i)
            expected << m_storeLink + QStringLiteral("/faca/p-%1").arg(i, 2, 10, QLatin1Char('0'));
        expected.sort();
        // The same site map must be served on both hosts, and on both it lists catalogue URLs.
        for (const QString& url :
             {m_catalogue + QStringLiteral("/sitemap.xml"), m_server.baseUrl() + QStringLiteral("/sitemap.xml")}) {
            const HttpAnswer answer = httpCall("GET", url);
            QCOMPARE(answer.status, 200);
            QVERIFY(answer.contentType.startsWith("application/xml"));
            QXmlStreamReader xml(answer.body);
            QStringList locations;
            // Counts lastmod elements that parse as ISO dates; it must equal the number of
            // locations, so every entry is dated.
            int dated = 0;
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() == QLatin1String("loc"))
                    locations << xml.readElementText();
                else if (xml.name() == QLatin1String("lastmod"))
                    dated += QDate::fromString(xml.readElementText(), Qt::ISODate).isValid() ? 1 : 0;
            }
            QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
            // Both lists are sorted, so the order the site map uses does not matter.
            locations.sort();
            QCOMPARE(locations, expected);
            QCOMPARE(dated, expected.size());
        }

        const HttpAnswer robots = httpCall("GET", m_server.baseUrl() + QStringLiteral("/robots.txt"));
        QCOMPARE(robots.status, 200);
        QVERIFY(robots.contentType.startsWith("text/plain"));
        QVERIFY(robots.body.contains("User-agent: *"));
        // The newlines on both sides require the Sitemap line to be a whole line and to point at
        // the catalogue, not the API host.
        QVERIFY(robots.body.contains("\nSitemap: " + m_catalogue.toUtf8() + "/sitemap.xml\n"));
    }

    void storePagesAreNumbered()
    {
        const QString first = QString::fromUtf8(page(QStringLiteral("/loja/cutelaria-tao")).body);
        const QStringList firstTitles = cardTitles(first);
        // 52 published knives at 48 per page leave 4 for the second page.
        QCOMPARE(firstTitles.size(), 48);
        QCOMPARE(firstTitles.first(), QStringLiteral("Facão Sertanejo")); // highlighted first
        // Pagination links use the store link itself; the first page has a next link and no prev.
        QVERIFY(first.contains(QStringLiteral("href=\"%1?pagina=2\" rel=\"next\"").arg(m_storeLink)));
        QVERIFY(!first.contains(QStringLiteral("rel=\"prev\"")));

        const QString second = QString::fromUtf8(page(QStringLiteral("/loja/cutelaria-tao?pagina=2")).body);
        const QStringList secondTitles = cardTitles(second);
        QCOMPARE(secondTitles.size(), 52 - 48);
        for (const QString& title : secondTitles)
            QVERIFY2(!firstTitles.contains(title), qPrintable(title));
        // The second page's prev link points at the bare store link, not at "?pagina=1".
        QVERIFY(second.contains(QStringLiteral("href=\"%1\" rel=\"prev\"").arg(m_storeLink)));
        QVERIFY(!second.contains(QStringLiteral("rel=\"next\"")));

        // A page past the last, page zero and a non-number each answer 404 rather than an empty or
        // default page.
        for (const char* bad : {"?pagina=3", "?pagina=0", "?pagina=dois"})
            QCOMPARE(page(QStringLiteral("/loja/cutelaria-tao") + QLatin1String(bad)).status, 404);
    }

    void searchInsideAStore_data()
    {
        QTest::addColumn<QString>("query"); // as a browser sends the form
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("total");
        const QStringList facao{QStringLiteral("Facão Sertanejo")};
        // "facao" without accent must find "Facão", so matching ignores accents on the stored
        // text.
        QTest::newRow("title without its accent") << QStringLiteral("q=facao") << facao << 1;
        // The title has no accent on the E; typing one must still match, so accents are ignored on
        // the typed side too, sent percent-encoded as UTF-8 like a browser would.
        QTest::newRow("title in capitals, accent typed")
            << QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("SERTANÊJO"))) << facao
            << 1;
        QTest::newRow("words of the description, spaces as +") << QStringLiteral("q=lamina+carbono") << facao << 1;
        // "ad-7" in lower case must match the code "AD-7".
        QTest::newRow("code in another case")
            << QStringLiteral("q=ad-7") << QStringList{QStringLiteral("Adaga <b>")} << 1;
        // "Faca 07" is the only knife holding both words: "Facão Sertanejo" matches "faca" but
        // lacks "07".
        QTest::newRow("every word must fit")
            << QStringLiteral("q=faca+07") << QStringList{QStringLiteral("Faca 07")} << 1;
        QTest::newRow("nothing fits") << QStringLiteral("q=canivete") << QStringList() << 0;
        // The 51 are the fifty "Faca NN" knives plus "Facão Sertanejo", whose unaccented title
        // contains "faca"; the titles list stays empty since only the card count of a full page is
        // checked.
        QTest::newRow("many fit: the first page of them") << QStringLiteral("q=FACA") << QStringList() << 51;
    }

    void searchInsideAStore()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        QFETCH(int, total);
        const HttpAnswer answer = page(QStringLiteral("/loja/cutelaria-tao?") + query);
        QCOMPARE(answer.status, 200);
        const QString html = QString::fromUtf8(answer.body);
        const QStringList found = cardTitles(html);
        // Up to one page the found titles must equal the list exactly, in order; above it only the
        // first page's count of 48 is checked.
        if (total <= knivesPerPage)
            QCOMPARE(found, titles);
        else
            QCOMPARE(found.size(), knivesPerPage);
        // The total shown is the whole count, not the page's: 51 for "FACA" though 48 cards are
        // drawn, and 1 takes the singular form.
        if (total == 0)
            QVERIFY(html.contains(QStringLiteral("Nenhuma faca encontrada")));
        else
            QVERIFY(html.contains(total == 1 ? QStringLiteral("1 faca encontrada")
                                             : QStringLiteral("%1 facas encontradas").arg(total)));
        // The box keeps what was typed; the pages of a search keep it too and are not indexed apart.
        QVERIFY(html.contains(QStringLiteral("<form class=\"search\" method=\"get\" action=\"%1\"").arg(m_storeLink)));
        QVERIFY(html.contains(QStringLiteral("name=\"q\" value=\"")));
        const QHash<QString, QString> tags = metaTags(html);
        // Search results are kept out of indexes and point to the store page as canonical whatever
        // the query.
        QCOMPARE(tags.value(QStringLiteral("robots")), QStringLiteral("noindex, follow"));
        QCOMPARE(tags.value(QStringLiteral("canonical")), m_storeLink);
        // The next link keeps the query, with its "&" written as "&amp;" inside the href.
        if (total > knivesPerPage)
            QVERIFY(html.contains(QStringLiteral("href=\"%1?q=FACA&amp;pagina=2\" rel=\"next\"").arg(m_storeLink)));
    }

    void typedTextIsEscapedInTheSearchBox()
    {
        // The typed text would close the value attribute and open a script tag if it were written
        // back unescaped.
        const QString typed = QStringLiteral("\"><script>x</script>");
        const QString html = QString::fromUtf8(
            page(QStringLiteral("/loja/cutelaria-tao?q=") + QString::fromLatin1(QUrl::toPercentEncoding(typed))).body);
        // Quotes and angle brackets come back as entities inside the value.
        QVERIFY(html.contains(QStringLiteral("value=\"&quot;&gt;&lt;script&gt;x&lt;/script&gt;\"")));
        // The JSON-LD block is the page's only script element.
        QCOMPARE(html.count(QStringLiteral("<script")), 1); // the data block only
    }

    void picturesComeInSmallerCopies()
    {
        // The copies are made on the server's workers just after the upload.
        const auto photosOfKnife = [this] {
            return imageTags(QString::fromUtf8(page(QStringLiteral("/loja/cutelaria-tao/faca/fs-01")).body),
                             QStringLiteral("Facão Sertanejo"));
        };
        // Polls for up to 20 seconds until both photo tags offer a 900-pixel copy, because the
        // copies are made after the upload and may not exist yet.
        QTRY_COMPARE_WITH_TIMEOUT(photosOfKnife().join(QString()).count(QStringLiteral("-900.jpg 900w")), 2, 20000);
        const QStringList photos = photosOfKnife();
        QCOMPARE(photos.size(), 2);
        static const QRegularExpression srcset(QStringLiteral("srcset=\"([^\"]+)\""));
        // Candidates are separated by ", " and, for the 1200x900 photo, run in ascending width:
        // 400, 900, then the original at 1200.
        const QStringList candidates = srcset.match(photos.first()).captured(1).split(QStringLiteral(", "));
        QCOMPARE(candidates.size(), 3);
        // Each copy keeps the photo's 4:3 shape: at width 900 the height is 900*3/4 = 675, and at
        // 400 it is 300.
        const QList<QPair<QString, QSize>> widths{{QStringLiteral(" 400w"), {400, 300}},
                                                  {QStringLiteral(" 900w"), {900, 675}},
                                                  {QStringLiteral(" 1200w"), {1200, 900}}};
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            QVERIFY2(candidates.at(i).endsWith(widths.at(i).first), qPrintable(candidates.at(i)));
            // The URL is the candidate's text before its first space, without the width
            // descriptor.
            const HttpAnswer copy = httpCall("GET", candidates.at(i).section(QLatin1Char(' '), 0, 0));
            QCOMPARE(copy.status, 200);
            QCOMPARE(imageSize(copy.body), widths.at(i).second);
        }
        QVERIFY(photos.first().contains(QStringLiteral("sizes=\"")));
        // The second photo is marked for lazy loading.
        QVERIFY(photos.at(1).contains(QStringLiteral("loading=\"lazy\"")));

        // Store cards offer the copies too; a photo narrower than every copy is offered as it is.
        const QString store = QString::fromUtf8(page(QStringLiteral("/loja/cutelaria-tao")).body);
        QVERIFY(imageTags(store, QStringLiteral("Facão Sertanejo")).first().contains(QStringLiteral("-400.jpg 400w")));
        // AD-7 is searched for because the store's first page holds only 48 of its 52 cards; its
        // 64x48 photo is narrower than every copy, so its tag has no srcset.
        const QStringList small = imageTags(QString::fromUtf8(page(QStringLiteral("/loja/cutelaria-tao?q=ad-7")).body),
                                            QStringLiteral("Adaga &lt;b&gt;"));
        QCOMPARE(small.size(), 1);
        QVERIFY(!small.first().contains(QStringLiteral("srcset")));

        // Replacing a photo removes its copies with it.
        const QString cara = QStringLiteral("cara");
        // A knife of its own, so replacing its photos leaves the photos other tests check
        // untouched.
        const QJsonObject created = createKnife(cara, {{QStringLiteral("model"), QStringLiteral("Troca")},
                                                       {QStringLiteral("photos"), QJsonArray{jpegBase64(800, 600)}}});
        const QString original = created.value(QStringLiteral("photos")).toArray().at(0).toString();
        // Cuts the last four characters, the ".jpg", of the original's URL and adds the 400 width
        // to get its copy's URL.
        const QString copy = original.chopped(4) + QStringLiteral("-400.jpg");
        // Waits until the copy exists, so the 404 below comes from removal and not from a copy
        // never made.
        QTRY_COMPARE_WITH_TIMEOUT(httpCall("GET", copy).status, 200, 20000);
        const QJsonObject change{
            {QStringLiteral("id"), created.value(QStringLiteral("_id"))[QStringLiteral("$oid")].toString()},
            {QStringLiteral("photos"), QJsonArray{jpegBase64(500, 400)}}};
        // The new photo list replaces the old one, so the old picture and its copies must go.
        const HttpAnswer updated = call("PUT", QStringLiteral("/knifes/") + userId(cara), change, cara);
        QCOMPARE(updated.status, 200);
        QCOMPARE(httpCall("GET", original).status, 404);
        QCOMPARE(httpCall("GET", copy).status, 404);
    }

    void htmlAnswersCarryValidators_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("store page") << QStringLiteral("/loja/cutelaria-tao");
        QTest::newRow("knife page") << QStringLiteral("/loja/cutelaria-tao/faca/p-02");
        QTest::newRow("site map") << QStringLiteral("/sitemap.xml");
    }

    void htmlAnswersCarryValidators()
    {
        QFETCH(QString, url);
        const HttpAnswer first = page(url);
        QCOMPARE(first.status, 200);
        const QByteArray tag = first.header("ETag");
        // The ETag must be a quoted value longer than 8 bytes.
        QVERIFY2(tag.startsWith('"') && tag.endsWith('"') && tag.size() > 8, tag.constData());
        QVERIFY(first.header("Cache-Control").startsWith("public, max-age="));
        // Sending the same ETag back must give 304 with an empty body and the same ETag.
        const HttpAnswer again = page(url, {{"If-None-Match", tag}});
        QCOMPARE(again.status, 304);
        QVERIFY(again.body.isEmpty());
        QCOMPARE(again.header("ETag"), tag);
        // A different ETag gets the full answer again.
        QCOMPARE(page(url, {{"If-None-Match", "\"something-else\""}}).status, 200);
    }

    // Last: restarts the server.
    void copiesMissingAtStartAreMadeAgain()
    {
        // The server is stopped before its files are touched, so it cannot rewrite them while the
        // test deletes them.
        m_server.stop();
        QDir pictures(m_data.path() + QStringLiteral("/pictures"));
        const QStringList copies = pictures.entryList({QStringLiteral("*-400.jpg")});
        // At least the 400 copies of FS-01's two photos exist by now, made during
        // picturesComeInSmallerCopies.
        QVERIFY(copies.size() >= 2);
        for (const QString& copy : copies)
            QVERIFY(pictures.remove(copy));
        // A copy whose picture is gone, left by an interrupted removal.
        QFile orphan(pictures.filePath(QString(32, QLatin1Char('a')) + QStringLiteral("-400.jpg")));
        // A copy of a picture that does not exist; the final comparison expects exactly the
        // deleted copies back, so this file must be removed on restart, not kept.
        QVERIFY(orphan.open(QIODevice::WriteOnly) && orphan.write("x") == 1);
        orphan.close();

        // Restarts on the same data directory with the same emulator setting, so the tokens stay
        // valid for later calls.
        QVERIFY(m_server.start(m_data.path(), {},
                               {{QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST"), QStringLiteral("127.0.0.1:9")}}));
        // Polls for up to 20 seconds until the 400 copies are rebuilt, with exactly the names they
        // had before and without the orphan.
        QTRY_COMPARE_WITH_TIMEOUT(pictures.entryList({QStringLiteral("*-400.jpg")}), copies, 20000);
    }
};

// Runs the slots in declaration order, so copiesMissingAtStartAreMadeAgain, declared last,
// restarts the server after every other test.
QTEST_GUILESS_MAIN(CatalogueTest)
#include "test_server_catalogue.moc"
