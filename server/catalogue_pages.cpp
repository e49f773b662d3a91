#include "catalogue_pages.h"

#include "text_rules.h"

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

QString document(const QString& title, const QString& description, const QString& content)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<title>%1</title><meta name=\"description\" content=\"%2\"><style>%3</style></head>"
                          "<body>%4<footer>Catálogo Vorak Brovantil</footer></body></html>\n")
        .arg(htmlEscape(title), htmlEscape(description.left(160)), QString::fromUtf8(style), content);
}

QString header(const Store& store)
{
    QString html = QStringLiteral("<header>");
    if (!store.bannerUrl.isEmpty())
        html += QStringLiteral("<img class=\"banner\" src=\"%1\" alt=\"\">").arg(htmlEscape(store.bannerUrl));
    html += QStringLiteral("<div class=\"head\">");
    if (!store.logoUrl.isEmpty())
        html += QStringLiteral("<img class=\"logo\" src=\"%1\" alt=\"Logo\">").arg(htmlEscape(store.logoUrl));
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

} // namespace

QByteArray storePage(const Store& store, const QList<Knife>& knives)
{
    QString content = header(store) + QStringLiteral("<main>");
    if (!store.description.isEmpty())
        content += QStringLiteral("<p class=\"about\">%1</p>").arg(htmlEscape(store.description));
    content += links(store, QStringLiteral("Olá! Vi o catálogo da loja %1.").arg(store.name));
    if (knives.isEmpty()) {
        content += QStringLiteral("<p class=\"empty\">Nenhuma faca publicada ainda.</p>");
    } else {
        content += QStringLiteral("<section class=\"grid\">");
        for (const Knife& knife : knives) {
            content += QStringLiteral("<a class=\"card\" href=\"%1\">").arg(htmlEscape(knife.link));
            if (knife.photoUrls.isEmpty())
                content += QStringLiteral("<div class=\"noimg\"></div>");
            else
                content += QStringLiteral("<img src=\"%1\" alt=\"%2\" loading=\"lazy\">")
                               .arg(htmlEscape(knife.photoUrls.first()), htmlEscape(knife.title));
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
    }
    content += QStringLiteral("</main>");
    return document(store.name, store.description, content).toUtf8();
}

QByteArray knifePage(const Store& store, const Knife& knife)
{
    QString content = header(store) + QStringLiteral("<main>");
    content += QStringLiteral("<h1 style=\"margin:0 0 12px\">%1</h1>").arg(htmlEscape(knife.title));
    if (knife.price)
        content += QStringLiteral("<p class=\"price\" style=\"font-size:1.3rem;margin:0 0 12px\">%1</p>")
                       .arg(htmlEscape(money(*knife.price)));
    if (!knife.photoUrls.isEmpty()) {
        content += QStringLiteral("<div class=\"photos\">");
        for (const QString& url : knife.photoUrls)
            content += QStringLiteral("<img src=\"%1\" alt=\"%2\">").arg(htmlEscape(url), htmlEscape(knife.title));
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
    return document(knife.title + QStringLiteral(" - ") + store.name, knife.description, content).toUtf8();
}

QByteArray notFoundPage()
{
    return document(QStringLiteral("Página não encontrada"), QString(),
                    QStringLiteral("<main><p class=\"empty\">Página não encontrada.</p></main>"))
        .toUtf8();
}

} // namespace CataloguePages
