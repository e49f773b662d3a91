#include "catalogue_pages.h"

#include "text_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

namespace CataloguePages {

namespace {

using TextRules::htmlEscape;

const char* const style = R"css(
*{box-sizing:border-box}
body{margin:0;font-family:system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;background:#f4f4f5;color:#1f2328}
a{color:inherit}
header{background:#1d1d1f;color:#fff}
.banner{width:100%;max-height:260px;object-fit:cover;display:block}
.head{display:flex;gap:16px;align-items:center;padding:16px;max-width:1100px;margin:0 auto}
.logo{width:72px;height:72px;border-radius:50%;object-fit:cover;background:#fff;flex:none}
h1{font-size:1.5rem;margin:0}
.place{opacity:.75;margin:4px 0 0}
main{max-width:1100px;margin:0 auto;padding:16px}
.about{white-space:pre-line;margin:0 0 16px}
.links{display:flex;flex-wrap:wrap;gap:8px;margin:0 0 20px}
.links a{padding:8px 14px;border-radius:999px;background:#fff;border:1px solid #d0d7de;text-decoration:none;font-size:.9rem}
.links a.whatsapp{background:#1f883d;border-color:#1f883d;color:#fff}
.grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(220px,1fr));gap:16px}
.card{background:#fff;border-radius:12px;overflow:hidden;text-decoration:none;box-shadow:0 1px 3px rgba(0,0,0,.12);display:flex;flex-direction:column}
.card img,.noimg{width:100%;aspect-ratio:4/3;object-fit:cover;background:#e4e4e7;display:block}
.card .body{padding:12px}
.card h2{font-size:1.05rem;margin:0 0 6px}
.badge{display:inline-block;font-size:.75rem;padding:2px 8px;border-radius:999px;background:#bf8700;color:#fff;margin-bottom:6px}
.price{font-weight:700;color:#1a7f37}
.muted{color:#59636e;font-size:.9rem}
.photos{display:grid;grid-template-columns:repeat(auto-fill,minmax(260px,1fr));gap:12px;margin-bottom:16px}
.photos img{width:100%;border-radius:12px;background:#e4e4e7}
dl{display:grid;grid-template-columns:max-content 1fr;gap:6px 16px;background:#fff;padding:16px;border-radius:12px}
dt{color:#59636e}
dd{margin:0}
.empty{padding:40px 0;text-align:center;color:#59636e}
footer{text-align:center;color:#59636e;font-size:.8rem;padding:24px}
.search{display:flex;gap:8px;margin:0 0 16px}
.search input{flex:1;min-width:0;padding:10px 14px;border-radius:999px;border:1px solid #d0d7de;font:inherit;background:#fff}
.search button{padding:10px 18px;border-radius:999px;border:0;background:#1d1d1f;color:#fff;font:inherit}
.found{margin:0 0 12px}
.pager{display:flex;flex-wrap:wrap;justify-content:center;gap:6px;margin:24px 0 0}
.pager a,.pager span{min-width:40px;padding:8px 12px;border-radius:8px;text-align:center;background:#fff;border:1px solid #d0d7de;text-decoration:none}
.pager span[aria-current]{background:#1d1d1f;border-color:#1d1d1f;color:#fff}
.pager span.gap{background:none;border:0;min-width:0;padding:8px 2px}
)css";

QString money(double value)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toCurrencyString(value, QStringLiteral("R$"), 2);
}

QString statusLabel(const QString& status)
{
    if (status == QLatin1String("inStock"))
        return QStringLiteral("Disponível");
    if (status == QLatin1String("sold"))
        return QStringLiteral("Vendida");
    if (status == QLatin1String("reserved"))
        return QStringLiteral("Reservada");
    if (status == QLatin1String("collection"))
        return QStringLiteral("Coleção");
    return {};
}

// A link from a profile value, only when it is a plain web address.
QString webLink(QString value, const QString& host = QString())
{
    value = value.trimmed();
    if (value.isEmpty())
        return {};
    if (!host.isEmpty() && !value.contains(QLatin1Char('/')) && !value.contains(QLatin1Char('.')))
        value = host + QLatin1Char('/') + value.remove(QLatin1Char('@'));
    if (!value.startsWith(QLatin1String("http://")) && !value.startsWith(QLatin1String("https://")))
        value.prepend(QStringLiteral("https://"));
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    return url.toString(QUrl::FullyEncoded);
}

QString whatsappLink(const QString& digits, const QString& message)
{
    if (digits.size() < 8 || digits.size() > 15)
        return {};
    return QStringLiteral("https://wa.me/") + digits + QStringLiteral("?text=") +
           QString::fromLatin1(QUrl::toPercentEncoding(message));
}

// What a page says about itself to link previews and search engines.
struct Head
{
    QString title;
    QString description;
    QString canonical;
    QString type; // Open Graph: "website" or "product"
    Picture image;
    QJsonObject structured;              // schema.org data
    QList<QPair<QString, QString>> more; // further Open Graph properties
    bool indexed = true;
};

// The copy a link preview fetches: big enough for a card, small enough for
// the previewers that skip heavy pictures.
Picture::Copy previewImage(const Picture& picture)
{
    for (const Picture::Copy& copy : picture.smaller) {
        if (copy.size.width() >= 900)
            return copy;
    }
    return {picture.url, picture.size};
}

// JSON inside a <script> element: "<" and ">" escaped so that no text can
// close the element.
QString scriptJson(const QJsonObject& object)
{
    QString json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    json.replace(QLatin1Char('<'), QStringLiteral("\\u003c"))
        .replace(QLatin1Char('>'), QStringLiteral("\\u003e"))
        .replace(QLatin1Char('&'), QStringLiteral("\\u0026"));
    return json;
}

QString headTags(const Head& head)
{
    QString html;
    const auto meta = [&html](const char* key, const char* name, const QString& value) {
        if (!value.isEmpty())
            html += QStringLiteral("<meta %1=\"%2\" content=\"%3\">")
                        .arg(QLatin1String(key), QLatin1String(name), htmlEscape(value));
    };
    const QString description = head.description.simplified().left(200);
    meta("name", "description", description);
    if (!head.indexed)
        meta("name", "robots", QStringLiteral("noindex, follow"));
    if (!head.canonical.isEmpty())
        html += QStringLiteral("<link rel=\"canonical\" href=\"%1\">").arg(htmlEscape(head.canonical));
    meta("property", "og:type", head.type);
    meta("property", "og:title", head.title);
    meta("property", "og:description", description);
    meta("property", "og:url", head.canonical);
    meta("property", "og:locale", QStringLiteral("pt_BR"));
    const Picture::Copy image = previewImage(head.image);
    if (!image.url.isEmpty()) {
        meta("property", "og:image", image.url);
        meta("property", "og:image:type", QStringLiteral("image/jpeg"));
        if (image.size.isValid()) {
            meta("property", "og:image:width", QString::number(image.size.width()));
            meta("property", "og:image:height", QString::number(image.size.height()));
        }
        meta("property", "og:image:alt", head.title);
    }
    for (const auto& [property, value] : head.more)
        html += QStringLiteral("<meta property=\"%1\" content=\"%2\">").arg(htmlEscape(property), htmlEscape(value));
    meta("name", "twitter:card",
         image.url.isEmpty() ? QStringLiteral("summary") : QStringLiteral("summary_large_image"));
    meta("name", "twitter:title", head.title);
    meta("name", "twitter:description", description);
    meta("name", "twitter:image", image.url);
    // Data for search engines; a data block, not a script, so the page's
    // content-security policy stays without any script source.
    if (!head.structured.isEmpty())
        html += QStringLiteral("<script type=\"application/ld+json\">%1</script>").arg(scriptJson(head.structured));
    return html;
}

QString document(const Head& head, const QString& content)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<title>%1</title>%2<style>%3</style></head>"
                          "<body>%4<footer>Catálogo Vorak Brovantil</footer></body></html>\n")
        .arg(htmlEscape(head.title), headTags(head), QString::fromUtf8(style), content);
}

// An <img> offering the picture's smaller copies; `sizes` says how wide it is drawn.
QString imageTag(const Picture& picture, const QString& attributes, const QString& sizes)
{
    QString html = QStringLiteral("<img src=\"%1\"").arg(htmlEscape(picture.url));
    if (!picture.smaller.isEmpty()) {
        QStringList candidates;
        for (const Picture::Copy& copy : picture.smaller)
            candidates << copy.url + QLatin1Char(' ') + QString::number(copy.size.width()) + QLatin1Char('w');
        if (picture.size.isValid())
            candidates << picture.url + QLatin1Char(' ') + QString::number(picture.size.width()) + QLatin1Char('w');
        // Without the picture's own width, the widest copy stands in for it.
        const QString fallback = picture.size.isValid() ? picture.url : picture.smaller.last().url;
        html = QStringLiteral("<img src=\"%1\" srcset=\"%2\" sizes=\"%3\"")
                   .arg(htmlEscape(fallback), htmlEscape(candidates.join(QStringLiteral(", "))), htmlEscape(sizes));
    }
    return html + QLatin1Char(' ') + attributes + QLatin1Char('>');
}

QString header(const Store& store)
{
    QString html = QStringLiteral("<header>");
    if (!store.banner.isEmpty())
        html += imageTag(store.banner, QStringLiteral("class=\"banner\" alt=\"\""), QStringLiteral("100vw"));
    html += QStringLiteral("<div class=\"head\">");
    if (!store.logo.isEmpty())
        html += imageTag(store.logo, QStringLiteral("class=\"logo\" alt=\"Logo\""), QStringLiteral("72px"));
    html += QStringLiteral("<div><h1><a href=\"%1\">%2</a></h1>").arg(htmlEscape(store.link), htmlEscape(store.name));
    QStringList place;
    if (!store.city.isEmpty())
        place << store.city;
    if (!store.state.isEmpty())
        place << store.state;
    if (!place.isEmpty())
        html += QStringLiteral("<p class=\"place\">%1</p>").arg(htmlEscape(place.join(QStringLiteral(" - "))));
    html += QStringLiteral("</div></div></header>");
    return html;
}

QString links(const Store& store, const QString& whatsappMessage)
{
    QString html;
    const auto add = [&html](const QString& url, const QString& label, const char* cls = "") {
        if (!url.isEmpty())
            html += QStringLiteral("<a class=\"%1\" href=\"%2\" rel=\"noopener\">%3</a>")
                        .arg(QLatin1String(cls), htmlEscape(url), htmlEscape(label));
    };
    add(whatsappLink(store.whatsapp, whatsappMessage), QStringLiteral("WhatsApp"), "whatsapp");
    add(webLink(store.instagram, QStringLiteral("instagram.com")), QStringLiteral("Instagram"));
    add(webLink(store.facebook, QStringLiteral("facebook.com")), QStringLiteral("Facebook"));
    add(webLink(store.website), QStringLiteral("Site"));
    return html.isEmpty() ? QString() : QStringLiteral("<nav class=\"links\">") + html + QStringLiteral("</nav>");
}

QString availability(const QString& status)
{
    if (status == QLatin1String("inStock"))
        return QStringLiteral("https://schema.org/InStock");
    if (status == QLatin1String("sold"))
        return QStringLiteral("https://schema.org/SoldOut");
    if (status == QLatin1String("reserved"))
        return QStringLiteral("https://schema.org/LimitedAvailability");
    if (status == QLatin1String("collection"))
        return QStringLiteral("https://schema.org/OutOfStock");
    return {};
}

QString plainPrice(double value)
{
    return QString::number(value, 'f', 2);
}

QJsonObject storeData(const Store& store)
{
    QJsonObject data{{QStringLiteral("@context"), QStringLiteral("https://schema.org")},
                     {QStringLiteral("@type"), QStringLiteral("Store")},
                     {QStringLiteral("name"), store.name},
                     {QStringLiteral("url"), store.link}};
    if (!store.description.isEmpty())
        data.insert(QStringLiteral("description"), store.description);
    if (!store.banner.isEmpty())
        data.insert(QStringLiteral("image"), store.banner.url);
    if (!store.logo.isEmpty())
        data.insert(QStringLiteral("logo"), store.logo.url);
    if (!store.city.isEmpty() || !store.state.isEmpty()) {
        QJsonObject address{{QStringLiteral("@type"), QStringLiteral("PostalAddress")}};
        if (!store.city.isEmpty())
            address.insert(QStringLiteral("addressLocality"), store.city);
        if (!store.state.isEmpty())
            address.insert(QStringLiteral("addressRegion"), store.state);
        data.insert(QStringLiteral("address"), address);
    }
    if (store.whatsapp.size() >= 8 && store.whatsapp.size() <= 15)
        data.insert(QStringLiteral("telephone"), QStringLiteral("+") + store.whatsapp);
    QJsonArray profiles;
    for (const QString& link : {webLink(store.instagram, QStringLiteral("instagram.com")),
                                webLink(store.facebook, QStringLiteral("facebook.com")), webLink(store.website)}) {
        if (!link.isEmpty())
            profiles.append(link);
    }
    if (!profiles.isEmpty())
        data.insert(QStringLiteral("sameAs"), profiles);
    return data;
}

QJsonObject productData(const Store& store, const Knife& knife)
{
    QJsonObject data{{QStringLiteral("@context"), QStringLiteral("https://schema.org")},
                     {QStringLiteral("@type"), QStringLiteral("Product")},
                     {QStringLiteral("name"), knife.title},
                     {QStringLiteral("url"), knife.link},
                     {QStringLiteral("brand"), QJsonObject{{QStringLiteral("@type"), QStringLiteral("Brand")},
                                                           {QStringLiteral("name"), store.name}}}};
    if (!knife.description.isEmpty())
        data.insert(QStringLiteral("description"), knife.description);
    QJsonArray images;
    for (const Picture& photo : knife.photos)
        images.append(photo.url);
    if (!images.isEmpty())
        data.insert(QStringLiteral("image"), images);
    if (!knife.code.trimmed().isEmpty())
        data.insert(QStringLiteral("sku"), knife.code.trimmed());
    if (knife.price) {
        QJsonObject offer{
            {QStringLiteral("@type"), QStringLiteral("Offer")},
            {QStringLiteral("price"), plainPrice(*knife.price)},
            {QStringLiteral("priceCurrency"), QStringLiteral("BRL")},
            {QStringLiteral("url"), knife.link},
            {QStringLiteral("seller"), QJsonObject{{QStringLiteral("@type"), QStringLiteral("Organization")},
                                                   {QStringLiteral("name"), store.name}}}};
        const QString available = availability(knife.status);
        if (!available.isEmpty())
            offer.insert(QStringLiteral("availability"), available);
        data.insert(QStringLiteral("offers"), offer);
    }
    return data;
}

// A store page's address for a page of a search; the first page has no number.
QString listingLink(const Store& store, const QString& search, int page)
{
    QStringList query;
    if (!search.isEmpty())
        query << QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(search));
    if (page > 1)
        query << QStringLiteral("pagina=") + QString::number(page);
    return query.isEmpty() ? store.link : store.link + QLatin1Char('?') + query.join(QLatin1Char('&'));
}

QString searchBox(const Store& store, const QString& search)
{
    return QStringLiteral("<form class=\"search\" method=\"get\" action=\"%1\" role=\"search\">"
                          "<input type=\"search\" name=\"q\" value=\"%2\" placeholder=\"Buscar facas nesta loja\" "
                          "aria-label=\"Buscar facas nesta loja\" maxlength=\"100\">"
                          "<button type=\"submit\">Buscar</button></form>")
        .arg(htmlEscape(store.link), htmlEscape(search));
}

// Page links that work without scripts: the first, the last and a few around the current one.
QString pager(const Store& store, const Listing& listing)
{
    if (listing.pages <= 1)
        return {};
    QString html = QStringLiteral("<nav class=\"pager\" aria-label=\"Páginas\">");
    const auto link = [&](int page, const QString& label, const char* rel = nullptr) {
        html += QStringLiteral("<a href=\"%1\"%2>%3</a>")
                    .arg(htmlEscape(listingLink(store, listing.search, page)),
                         rel ? QStringLiteral(" rel=\"%1\"").arg(QLatin1String(rel)) : QString(), htmlEscape(label));
    };
    if (listing.page > 1)
        link(listing.page - 1, QStringLiteral("‹ Anterior"), "prev");
    bool gap = false;
    for (int page = 1; page <= listing.pages; ++page) {
        const bool shown = page == 1 || page == listing.pages || qAbs(page - listing.page) <= 2;
        if (!shown) {
            if (!gap)
                html += QStringLiteral("<span class=\"gap\">…</span>");
            gap = true;
            continue;
        }
        gap = false;
        if (page == listing.page)
            html += QStringLiteral("<span aria-current=\"page\">%1</span>").arg(page);
        else
            link(page, QString::number(page));
    }
    if (listing.page < listing.pages)
        link(listing.page + 1, QStringLiteral("Próxima ›"), "next");
    return html + QStringLiteral("</nav>");
}

} // namespace

QByteArray storePage(const Store& store, const QList<Knife>& knives, const Listing& listing)
{
    QString content = header(store) + QStringLiteral("<main>");
    if (!store.description.isEmpty())
        content += QStringLiteral("<p class=\"about\">%1</p>").arg(htmlEscape(store.description));
    content += links(store, QStringLiteral("Olá! Vi o catálogo da loja %1.").arg(store.name));
    const bool searching = !listing.search.isEmpty();
    if (listing.total > 0 || searching)
        content += searchBox(store, listing.search);
    if (searching && knives.isEmpty()) {
        content +=
            QStringLiteral("<p class=\"empty\">Nenhuma faca encontrada para “%1”. <a href=\"%2\">Ver todas</a></p>")
                .arg(htmlEscape(listing.search), htmlEscape(store.link));
    } else if (knives.isEmpty()) {
        content += QStringLiteral("<p class=\"empty\">Nenhuma faca publicada ainda.</p>");
    } else {
        if (searching)
            content += QStringLiteral("<p class=\"found muted\">%1 para “%2”. <a href=\"%3\">Ver todas</a></p>")
                           .arg(listing.total == 1 ? QStringLiteral("1 faca encontrada")
                                                   : QStringLiteral("%1 facas encontradas").arg(listing.total),
                                htmlEscape(listing.search), htmlEscape(store.link));
        content += QStringLiteral("<section class=\"grid\">");
        // The cards of a phone's first screen load at once; the rest as they come near.
        int index = 0;
        for (const Knife& knife : knives) {
            content += QStringLiteral("<a class=\"card\" href=\"%1\">").arg(htmlEscape(knife.link));
            if (knife.photos.isEmpty())
                content += QStringLiteral("<div class=\"noimg\"></div>");
            else
                content += imageTag(
                    knife.photos.first(),
                    QStringLiteral("alt=\"%1\" loading=\"%2\"")
                        .arg(htmlEscape(knife.title), index < 2 ? QStringLiteral("eager") : QStringLiteral("lazy")),
                    QStringLiteral("(max-width: 519px) 92vw, (max-width: 1099px) 45vw, 270px"));
            ++index;
            content += QStringLiteral("<div class=\"body\">");
            if (knife.highlighted)
                content += QStringLiteral("<span class=\"badge\">Destaque</span>");
            content += QStringLiteral("<h2>%1</h2>").arg(htmlEscape(knife.title));
            if (knife.price)
                content += QStringLiteral("<div class=\"price\">%1</div>").arg(htmlEscape(money(*knife.price)));
            const QString status = statusLabel(knife.status);
            if (!status.isEmpty())
                content += QStringLiteral("<div class=\"muted\">%1</div>").arg(htmlEscape(status));
            content += QStringLiteral("</div></a>");
        }
        content += QStringLiteral("</section>");
        content += pager(store, listing);
    }
    content += QStringLiteral("</main>");

    Head head;
    head.title = store.name;
    if (searching)
        head.title += QStringLiteral(" - busca: ") + listing.search;
    else if (listing.page > 1)
        head.title += QStringLiteral(" - página %1").arg(listing.page);
    head.description = store.description.isEmpty() ? QStringLiteral("Catálogo de facas da loja %1.").arg(store.name)
                                                   : store.description;
    // A search answers under the store's own address; its pages are not indexed apart.
    head.canonical = searching ? store.link : listingLink(store, QString(), listing.page);
    head.indexed = !searching;
    head.type = QStringLiteral("website");
    head.image = store.banner.isEmpty() ? store.logo : store.banner;
    head.structured = storeData(store);
    head.more = {{QStringLiteral("og:site_name"), store.name}};
    return document(head, content).toUtf8();
}

QByteArray knifePage(const Store& store, const Knife& knife)
{
    QString content = header(store) + QStringLiteral("<main>");
    content += QStringLiteral("<h1 style=\"margin:0 0 12px\">%1</h1>").arg(htmlEscape(knife.title));
    if (knife.price)
        content += QStringLiteral("<p class=\"price\" style=\"font-size:1.3rem;margin:0 0 12px\">%1</p>")
                       .arg(htmlEscape(money(*knife.price)));
    if (!knife.photos.isEmpty()) {
        content += QStringLiteral("<div class=\"photos\">");
        int index = 0;
        for (const Picture& photo : knife.photos)
            content += imageTag(
                photo,
                QStringLiteral("alt=\"%1\" loading=\"%2\"")
                    .arg(htmlEscape(knife.title), index++ == 0 ? QStringLiteral("eager") : QStringLiteral("lazy")),
                QStringLiteral("(max-width: 599px) 92vw, 350px"));
        content += QStringLiteral("</div>");
    }
    if (!knife.description.isEmpty())
        content += QStringLiteral("<p class=\"about\">%1</p>").arg(htmlEscape(knife.description));
    content += links(store, QStringLiteral("Olá! Tenho interesse na faca %1: %2").arg(knife.title, knife.link));
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("Modelo"), knife.model},
        {QStringLiteral("Código"), knife.code},
        {QStringLiteral("Aço"), knife.steel},
        {QStringLiteral("Comprimento total"), knife.totalLength},
        {QStringLiteral("Comprimento da lâmina"), knife.bladeLength},
        {QStringLiteral("Cabo"), knife.handle},
        {QStringLiteral("Bainha"), knife.sheath},
        {QStringLiteral("Cuteleiro"), knife.maker},
        {QStringLiteral("Situação"), statusLabel(knife.status)},
    };
    QString list;
    for (const auto& [label, value] : rows) {
        if (!value.trimmed().isEmpty())
            list += QStringLiteral("<dt>%1</dt><dd>%2</dd>").arg(htmlEscape(label), htmlEscape(value));
    }
    if (!list.isEmpty())
        content += QStringLiteral("<dl>") + list + QStringLiteral("</dl>");
    content += QStringLiteral("<p style=\"margin-top:20px\"><a href=\"%1\">&larr; Voltar para a loja</a></p>")
                   .arg(htmlEscape(store.link));
    content += QStringLiteral("</main>");

    Head head;
    head.title = knife.title + QStringLiteral(" - ") + store.name;
    head.description = knife.description.isEmpty() ? QStringLiteral("%1, da loja %2.").arg(knife.title, store.name)
                                                   : knife.description;
    head.canonical = knife.link;
    head.type = QStringLiteral("product");
    head.image = knife.photos.isEmpty() ? (store.banner.isEmpty() ? store.logo : store.banner) : knife.photos.first();
    head.structured = productData(store, knife);
    head.more = {{QStringLiteral("og:site_name"), store.name}};
    if (knife.price)
        head.more += {{QStringLiteral("product:price:amount"), plainPrice(*knife.price)},
                      {QStringLiteral("product:price:currency"), QStringLiteral("BRL")}};
    return document(head, content).toUtf8();
}

QByteArray notFoundPage()
{
    Head head;
    head.title = QStringLiteral("Página não encontrada");
    head.indexed = false;
    return document(head, QStringLiteral("<main><p class=\"empty\">Página não encontrada.</p></main>")).toUtf8();
}

QString searchFold(const QString& text)
{
    QString folded;
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded += c;
    }
    return folded.toCaseFolded();
}

bool fitsSearch(const Knife& knife, const QString& search)
{
    const QString text =
        searchFold(knife.title + QLatin1Char('\n') + knife.description + QLatin1Char('\n') + knife.code);
    const QStringList words = searchFold(search).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        if (!text.contains(word))
            return false;
    }
    return true;
}

QByteArray siteMap(const QList<SiteMapEntry>& entries)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n");
    for (const SiteMapEntry& entry : entries) {
        xml += QStringLiteral("<url><loc>%1</loc>").arg(htmlEscape(entry.link));
        // The day is enough for a crawler and always a valid W3C date.
        if (entry.modified.size() >= 10)
            xml += QStringLiteral("<lastmod>%1</lastmod>").arg(htmlEscape(entry.modified.left(10)));
        xml += QStringLiteral("</url>\n");
    }
    xml += QStringLiteral("</urlset>\n");
    return xml.toUtf8();
}

} // namespace CataloguePages
