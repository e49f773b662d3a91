/*
 * Answers every request that needs no sign-in: catalogue pages and their site map, stored
 * pictures, robots rules, a city list, the health probe and root answers. Catalogue and site map
 * replies pass through validated, which adds an ETag taken from the body's hash and turns the
 * answer into an empty 304 when the client's If-None-Match matches. catalogue finds an active
 * store by slug and maps knife rows to page records through the toPublic lambda. It then either
 * lists one page of knives, optionally filtered by a search, or shows one knife and counts the
 * view in the database. health keeps m_databaseFailing across calls, so a lasting outage is logged
 * once when it starts and once when it ends.
 */
#include "api.h"

#include "api_parts.h"
#include "content_coding.h"
#include "catalogue_pages.h"
#include "city_list.h"
#include "picture_store.h"
#include "store.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrl>

using namespace ApiParts;

namespace {

HttpReply citiesOf(const QString& state)
{
    const CityList& cities = CityList::builtIn();
    // An empty answer would read as a state without cities.
    if (cities.size() == 0)
        return HttpReply::message(500, QStringLiteral("The city list is unavailable"));
    return HttpReply::content(200, "application/json", cities.answer(state));
}

// Pages change whenever their owner edits a knife, so browsers and proxies
// keep them briefly and then ask again with the validator.
HttpReply validated(HttpReply reply, const HttpRequest& request, const char* cacheControl)
{
    // The tag is the first 32 hex digits of the body's SHA-256, in quotes, so equal bodies always
    // get equal tags.
    const QByteArray tag =
        '"' + QCryptographicHash::hash(reply.body, QCryptographicHash::Sha256).toHex().left(32) + '"';
    reply.headers.append({"ETag", tag});
    reply.headers.append({"Cache-Control", QByteArray(cacheControl)});
    // On a match the headers stay, but the status becomes 304 and the body is dropped; the tag
    // must therefore be computed from the full body first.
    if (ContentCoding::tagMatches(request.header("If-None-Match"), tag)) {
        reply.status = 304;
        reply.body.clear();
    }
    return reply;
}

// What a store page's search box sent: a browser writes spaces as "+".
QString searchOf(const HttpRequest& request)
{
    // The value is taken still percent-encoded, so a literal "+" can become a space before
    // decoding while an encoded plus survives: "a+b%2Bc" becomes "a%20b%2Bc" and then "a b+c".
    QString value = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyEncoded);
    value.replace(QLatin1Char('+'), QStringLiteral("%20"));
    // Runs of white space collapse to one space, and the search is cut to 100 characters.
    return QUrl::fromPercentEncoding(value.toLatin1()).simplified().left(100);
}

} // namespace

void Api::addPublicRoutes()
{
    m_routes.add("GET", QStringLiteral("public/catalog-config"), Access::Public, Endpoint::answer([this](const Call&) {
                     return HttpReply::json(200, {{QStringLiteral("catalogBaseUrl"), m_config.catalogBaseUrl}});
                 }));
    m_routes.add("GET", QStringLiteral("pictures/<>"), Access::Public,
                 Endpoint::answer([this](const Call& call) { return getPicture(call.args.at(0)); }));
    // The catalogue answers at the root and under the path of its base URL.
    const Endpoint pages = Endpoint::answer([this](const Call& call) { return catalogue(call.args, call.request); });
    const Endpoint map = Endpoint::answer([this](const Call& call) { return siteMap(call.request); });
    // "<...>" passes the rest of the path as call.args, which catalogue reads as slug, "faca" and
    // public code.
    m_routes.add("GET", QStringLiteral("loja/<...>"), Access::Public, pages);
    m_routes.add("GET", QStringLiteral("sitemap.xml"), Access::Public, map);
    // The catalogue paths are added a second time under the base URL's own path only when that
    // path has segments.
    if (!m_cataloguePrefix.isEmpty()) {
        m_routes.add("GET", m_cataloguePrefix + QStringList{QStringLiteral("loja"), QStringLiteral("<...>")},
                     Access::Public, pages);
        m_routes.add("GET", m_cataloguePrefix + QStringList{QStringLiteral("sitemap.xml")}, Access::Public, map);
    }
    m_routes.add("GET", QStringLiteral("robots.txt"), Access::Public, Endpoint::answer([this](const Call&) {
                     return HttpReply::content(
                         200, "text/plain; charset=utf-8",
                         "User-agent: *\nAllow: /\n\nSitemap: " + m_config.catalogBaseUrl.toUtf8() + "/sitemap.xml\n",
                         {{"Cache-Control", "public, max-age=86400"}});
                 }));
    // A state's municipalities in the shape of the IBGE locality service, so
    // that a client pointed here offers city names without reaching it.
    m_routes.add("GET", QStringLiteral("api/v1/localidades/estados/<>/municipios"), Access::Public,
                 Endpoint::answer([](const Call& call) { return citiesOf(call.args.at(0)); }));
    // What a load balancer asks before sending work here.
    m_routes.add("GET", QStringLiteral("health"), Access::Public,
                 Endpoint::answer([this](const Call&) { return health(); }));
    // A liveness probe: the root is no resource, so other methods find nothing.
    m_routes.add("GET", QString(), Access::Public,
                 Endpoint::answer([](const Call&) { return HttpReply::message(200, QStringLiteral("vorak-server")); }));
    // With an empty method and path, this covers the remaining methods on the root and answers
    // them with 404.
    m_routes.add({}, QString(), Access::Public, Endpoint::answer([](const Call&) { return notFound(); }));
}

HttpReply Api::getPicture(const QString& name)
{
    // Empty bytes for a name are answered with 404.
    const QByteArray bytes = m_pictures.read(name);
    if (bytes.isEmpty())
        return notFound();
    // Names are never reused, so a picture never changes.
    return HttpReply::content(200, "image/jpeg", bytes, {{"Cache-Control", "public, max-age=31536000, immutable"}});
}

HttpReply Api::health()
{
    // Probe answers carry no-store, so every probe reaches this code instead of a cache.
    const auto answer = [](int status, const char* state) {
        HttpReply reply = HttpReply::json(status, {{QStringLiteral("status"), QString::fromLatin1(state)}});
        reply.headers.append({QByteArray("Cache-Control"), QByteArray("no-store")});
        return reply;
    };
    // While m_draining is set, the probe fails without touching the database.
    if (m_draining)
        return answer(503, "stopping");
    // A process that cannot reach its database would fail every request sent to it.
    try {
        m_store.select(QStringLiteral("SELECT 1"));
    } catch (const StoreError& e) {
        // Only the change from working to failing is logged; repeated failed probes stay quiet.
        if (!m_databaseFailing)
            qWarning("Health probe: the database does not answer: %s", e.what());
        m_databaseFailing = true;
        return answer(503, "database unavailable");
    }
    // Likewise, only recovery after a failure is logged.
    if (m_databaseFailing)
        qWarning("Health probe: the database answers again");
    m_databaseFailing = false;
    return answer(200, "ok");
}

HttpReply Api::catalogue(const QStringList& rest, const HttpRequest& request)
{
    const auto page = [&request](int status, const QByteArray& html) {
        HttpReply reply = HttpReply::content(
            status, "text/html; charset=utf-8", html,
            {{"Content-Security-Policy", "default-src 'none'; img-src * data:; style-src 'unsafe-inline'"},
             {"X-Content-Type-Options", "nosniff"}});
        // Only 200 pages get an ETag and a minute of public caching; 404 pages go out without
        // either.
        return status == 200 ? validated(std::move(reply), request, "public, max-age=60") : reply;
    };
    // rest is the path after "loja". ["slug"] or ["slug", ""] (a trailing slash) is a store page,
    // ["slug", "faca", code] is a knife page, and any other shape is 404.
    const bool storePage = rest.size() == 1 || (rest.size() == 2 && rest.at(1).isEmpty());
    const bool knifePage = rest.size() == 3 && rest.at(1) == QLatin1String("faca");
    if (!storePage && !knifePage)
        return page(404, CataloguePages::notFoundPage());
    // An inactive store answers 404, the same as an unknown slug.
    const auto store = m_store.selectOne(
        QStringLiteral("SELECT * FROM store_profiles WHERE slug = ? AND is_active = 1"), {rest.at(0)});
    if (!store)
        return page(404, CataloguePages::notFoundPage());

    // An empty name gives an empty Picture. Otherwise it carries the picture's URL and size plus
    // the URL and size of each smaller copy the store reports.
    const auto picture = [this](const QString& name) {
        CataloguePages::Picture picture;
        if (name.isEmpty())
            return picture;
        picture.url = pictureUrl(name);
        const PictureStore::Info info = m_pictures.info(name);
        picture.size = info.size;
        for (const PictureStore::Variant& copy : info.smaller)
            picture.smaller.append({pictureUrl(copy.name), copy.size});
        return picture;
    };
    const QString slug = store->value(QStringLiteral("slug")).toString();
    CataloguePages::Store shop;
    shop.name = text(store->value(QStringLiteral("store_name")));
    shop.description = text(store->value(QStringLiteral("description")));
    shop.logo = picture(text(store->value(QStringLiteral("logo"))));
    shop.banner = picture(text(store->value(QStringLiteral("banner"))));
    // Every non-digit is removed, so "(11) 98-76" becomes "119876".
    shop.whatsapp = text(store->value(QStringLiteral("whatsapp"))).remove(QRegularExpression(QStringLiteral("\\D")));
    shop.instagram = text(store->value(QStringLiteral("instagram")));
    shop.facebook = text(store->value(QStringLiteral("facebook")));
    shop.website = text(store->value(QStringLiteral("website")));
    shop.city = text(store->value(QStringLiteral("city")));
    shop.state = text(store->value(QStringLiteral("state")));
    shop.link = m_config.catalogBaseUrl + QStringLiteral("/loja/") + slug;

    // Pictures are looked up (size, smaller copies) only for what a page shows:
    // every photo of a knife page, the first of each card.
    const auto toPublic = [&](const QVariantMap& row, qsizetype photos) {
        // photos caps the picture lookups: 0 for the search filter, 1 for a listing card,
        // maxPhotos (4) for a knife page.
        CataloguePages::Knife knife;
        knife.model = text(row.value(QStringLiteral("model")));
        knife.title = text(row.value(QStringLiteral("public_title")));
        // A blank public title falls back to the model.
        if (knife.title.trimmed().isEmpty())
            knife.title = knife.model;
        knife.description = text(row.value(QStringLiteral("public_description")));
        knife.code = text(row.value(QStringLiteral("knife_code")));
        knife.steel = text(row.value(QStringLiteral("steel_type")));
        knife.totalLength = text(row.value(QStringLiteral("total_length")));
        knife.bladeLength = text(row.value(QStringLiteral("blade_length")));
        knife.handle = text(row.value(QStringLiteral("handle_material")));
        knife.sheath = text(row.value(QStringLiteral("sheath")));
        knife.maker = text(row.value(QStringLiteral("knife_maker_name")));
        knife.status = text(row.value(QStringLiteral("status")));
        // A price is set only when show_price is non-zero and a selling price is stored; otherwise
        // knife.price keeps its default.
        if (row.value(QStringLiteral("show_price")).toInt() != 0 &&
            !row.value(QStringLiteral("selling_price")).isNull())
            knife.price = row.value(QStringLiteral("selling_price")).toDouble();
        for (const QString& name : nameList(row.value(QStringLiteral("photos")))) {
            // The loop runs over every name but adds nothing past the cap, so no picture beyond it
            // is looked up.
            if (knife.photos.size() < photos)
                knife.photos << picture(name);
        }
        knife.highlighted = row.value(QStringLiteral("highlighted")).toInt() != 0;
        knife.link = shop.link + QStringLiteral("/faca/") + text(row.value(QStringLiteral("public_code")));
        return knife;
    };

    const QString owner = store->value(QStringLiteral("user_id")).toString();
    if (storePage) {
        CataloguePages::Listing listing;
        listing.search = searchOf(request);
        // Without "pagina", listing.page keeps its default. A non-number, or any value below 1, is
        // answered with 404.
        const QString pageText = request.query.queryItemValue(QStringLiteral("pagina"));
        if (!pageText.isEmpty()) {
            bool number = false;
            listing.page = pageText.toInt(&number);
            if (!number || listing.page < 1)
                return page(404, CataloguePages::notFoundPage());
        }
        QList<QVariantMap> fitting;
        for (const QVariantMap& row : m_store.select(
                 QStringLiteral("SELECT * FROM knives WHERE user_id = ? AND is_public = 1 AND public_code IS NOT NULL "
                                "ORDER BY highlighted DESC, published_at DESC, created DESC"),
                 {owner})) {
            // Every public knife of the owner is loaded and tested here, because fitsSearch
            // matches the mapped record rather than a database column.
            if (listing.search.isEmpty() || CataloguePages::fitsSearch(toPublic(row, 0), listing.search))
                fitting << row;
        }
        constexpr int perPage = CataloguePages::knivesPerPage;
        listing.total = int(fitting.size());
        // This is ceiling division with at least one page. At 12 per page, 25 knives give
        // (25+11)/12 = 3 pages, and none gives 1, so an empty store still shows page 1.
        listing.pages = qMax(1, int((fitting.size() + perPage - 1) / perPage));
        // A page past the end is 404, not an empty list.
        if (listing.page > listing.pages)
            return page(404, CataloguePages::notFoundPage());
        QList<CataloguePages::Knife> knives;
        // At 12 per page, page 3 takes rows 24 to 35 of fitting; mid stops at the end of the list.
        for (const QVariantMap& row : fitting.mid(qsizetype(listing.page - 1) * perPage, perPage))
            knives << toPublic(row, 1);
        return page(200, CataloguePages::storePage(shop, knives, listing));
    }
    // rest.at(2) is the public code; the ORDER BY and LIMIT 1 pick a single row should several of
    // the owner's knives share it.
    const auto row =
        m_store.selectOne(QStringLiteral("SELECT * FROM knives WHERE user_id = ? AND is_public = 1 AND public_code = ? "
                                         "ORDER BY highlighted DESC, published_at DESC LIMIT 1"),
                          {owner, rest.at(2)});
    if (!row)
        return page(404, CataloguePages::notFoundPage());
    // The owner's knife list shows the count.
    m_store.transaction([&] {
        // The count rises on every view, even one later answered with 304, because the write comes
        // before validated compares tags. The data version rises in the same transaction.
        m_store.exec(QStringLiteral("UPDATE knives SET views_count = views_count + 1 WHERE id = ?"),
                     {row->value(QStringLiteral("id"))});
        m_store.raiseDataVersion(owner);
    });
    forgetKnifeList(owner);
    return page(200, CataloguePages::knifePage(shop, toPublic(*row, maxPhotos)));
}

HttpReply Api::siteMap(const HttpRequest& request)
{
    // Every active store and its published knives; a crawler takes 50,000 addresses per map.
    QList<CataloguePages::SiteMapEntry> entries;
    QString lastStore;
    // The LEFT JOIN yields one row per published knife, or one row with null knife columns for a
    // store without any. Ordering by slug keeps each store's rows together.
    for (const QVariantMap& row : m_store.select(QStringLiteral(
             "SELECT s.slug AS slug, s.updated AS store_updated, k.public_code AS code, k.updated AS knife_updated "
             "FROM store_profiles s LEFT JOIN knives k ON k.user_id = s.user_id AND k.is_public = 1 "
             "AND k.public_code IS NOT NULL WHERE s.is_active = 1 AND s.slug IS NOT NULL "
             "ORDER BY s.slug, k.highlighted DESC, k.published_at DESC"))) {
        const QString store =
            m_config.catalogBaseUrl + QStringLiteral("/loja/") + text(row.value(QStringLiteral("slug")));
        // A store's own entry is added once, on its first row; a null code adds no knife entry.
        if (store != lastStore)
            entries.append({store, text(row.value(QStringLiteral("store_updated")))});
        lastStore = store;
        const QString code = text(row.value(QStringLiteral("code")));
        if (!code.isEmpty())
            entries.append({store + QStringLiteral("/faca/") + code, text(row.value(QStringLiteral("knife_updated")))});
        // The cap counts store and knife entries together, and anything after the 50,000th is left
        // out.
        if (entries.size() >= 50000)
            break;
    }
    // An hour of public caching, with the ETag letting a crawler revalidate without downloading
    // the map again.
    return validated(HttpReply::content(200, "application/xml; charset=utf-8", CataloguePages::siteMap(entries)),
                     request, "public, max-age=3600");
}
