#include "api.h"

#include "api_parts.h"
#include "catalogue_pages.h"
#include "city_list.h"
#include "picture_store.h"
#include "store.h"

#include <QRegularExpression>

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

} // namespace

void Api::addPublicRoutes()
{
    m_routes.add("GET", QStringLiteral("public/catalog-config"), Access::Public, Endpoint::answer([this](const Call&) {
                     return HttpReply::json(200, {{QStringLiteral("catalogBaseUrl"), m_config.catalogBaseUrl}});
                 }));
    m_routes.add("GET", QStringLiteral("pictures/<>"), Access::Public,
                 Endpoint::answer([this](const Call& call) { return getPicture(call.args.at(0)); }));
    // The catalogue answers at the root and under the path of its base URL.
    const Endpoint pages = Endpoint::answer([this](const Call& call) { return catalogue(call.args); });
    m_routes.add("GET", QStringLiteral("loja/<...>"), Access::Public, pages);
    if (!m_cataloguePrefix.isEmpty())
        m_routes.add("GET", m_cataloguePrefix + QStringList{QStringLiteral("loja"), QStringLiteral("<...>")},
                     Access::Public, pages);
    // A state's municipalities in the shape of the IBGE locality service, so
    // that a client pointed here offers city names without reaching it.
    m_routes.add("GET", QStringLiteral("api/v1/localidades/estados/<>/municipios"), Access::Public,
                 Endpoint::answer([](const Call& call) { return citiesOf(call.args.at(0)); }));
    // A liveness probe: the root is no resource, so other methods find nothing.
    m_routes.add("GET", QString(), Access::Public,
                 Endpoint::answer([](const Call&) { return HttpReply::message(200, QStringLiteral("vorak-server")); }));
    m_routes.add({}, QString(), Access::Public, Endpoint::answer([](const Call&) { return notFound(); }));
}

HttpReply Api::getPicture(const QString& name)
{
    const QByteArray bytes = m_pictures.read(name);
    if (bytes.isEmpty())
        return notFound();
    // Names are never reused, so a picture never changes.
    return HttpReply::content(200, "image/jpeg", bytes, {{"Cache-Control", "public, max-age=31536000, immutable"}});
}

HttpReply Api::catalogue(const QStringList& rest)
{
    const auto page = [](int status, const QByteArray& html) {
        return HttpReply::content(
            status, "text/html; charset=utf-8", html,
            {{"Content-Security-Policy", "default-src 'none'; img-src * data:; style-src 'unsafe-inline'"},
             {"X-Content-Type-Options", "nosniff"}});
    };
    const bool storePage = rest.size() == 1 || (rest.size() == 2 && rest.at(1).isEmpty());
    const bool knifePage = rest.size() == 3 && rest.at(1) == QLatin1String("faca");
    if (!storePage && !knifePage)
        return page(404, CataloguePages::notFoundPage());
    const auto store = m_store.selectOne(
        QStringLiteral("SELECT * FROM store_profiles WHERE slug = ? AND is_active = 1"), {rest.at(0)});
    if (!store)
        return page(404, CataloguePages::notFoundPage());

    const QString slug = store->value(QStringLiteral("slug")).toString();
    CataloguePages::Store shop;
    shop.name = text(store->value(QStringLiteral("store_name")));
    shop.description = text(store->value(QStringLiteral("description")));
    shop.logoUrl = pictureValue(store->value(QStringLiteral("logo"))).toString();
    shop.bannerUrl = pictureValue(store->value(QStringLiteral("banner"))).toString();
    shop.whatsapp = text(store->value(QStringLiteral("whatsapp"))).remove(QRegularExpression(QStringLiteral("\\D")));
    shop.instagram = text(store->value(QStringLiteral("instagram")));
    shop.facebook = text(store->value(QStringLiteral("facebook")));
    shop.website = text(store->value(QStringLiteral("website")));
    shop.city = text(store->value(QStringLiteral("city")));
    shop.state = text(store->value(QStringLiteral("state")));
    shop.link = m_config.catalogBaseUrl + QStringLiteral("/loja/") + slug;

    const auto toPublic = [&](const QVariantMap& row) {
        CataloguePages::Knife knife;
        knife.model = text(row.value(QStringLiteral("model")));
        knife.title = text(row.value(QStringLiteral("public_title")));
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
        if (row.value(QStringLiteral("show_price")).toInt() != 0 &&
            !row.value(QStringLiteral("selling_price")).isNull())
            knife.price = row.value(QStringLiteral("selling_price")).toDouble();
        for (const QString& name : nameList(row.value(QStringLiteral("photos"))))
            knife.photoUrls << pictureUrl(name);
        knife.highlighted = row.value(QStringLiteral("highlighted")).toInt() != 0;
        knife.link = shop.link + QStringLiteral("/faca/") + text(row.value(QStringLiteral("public_code")));
        return knife;
    };

    const QString owner = store->value(QStringLiteral("user_id")).toString();
    if (storePage) {
        QList<CataloguePages::Knife> knives;
        for (const QVariantMap& row : m_store.select(
                 QStringLiteral("SELECT * FROM knives WHERE user_id = ? AND is_public = 1 AND public_code IS NOT NULL "
                                "ORDER BY highlighted DESC, published_at DESC, created DESC"),
                 {owner}))
            knives << toPublic(row);
        return page(200, CataloguePages::storePage(shop, knives));
    }
    const auto row =
        m_store.selectOne(QStringLiteral("SELECT * FROM knives WHERE user_id = ? AND is_public = 1 AND public_code = ? "
                                         "ORDER BY highlighted DESC, published_at DESC LIMIT 1"),
                          {owner, rest.at(2)});
    if (!row)
        return page(404, CataloguePages::notFoundPage());
    m_store.exec(QStringLiteral("UPDATE knives SET views_count = views_count + 1 WHERE id = ?"),
                 {row->value(QStringLiteral("id"))});
    forgetKnifeList(owner);
    return page(200, CataloguePages::knifePage(shop, toPublic(*row)));
}
