#include "helpers/public_links.h"

#include "models/knife.h"
#include "models/store_profile.h"

#include <QHash>
#include <QRegularExpression>

namespace PublicLinks {

QString slugify(const QString& text)
{
    static const struct
    {
        QRegularExpression pattern;
        QString replacement;
    } folds[] = {
        {QRegularExpression(QStringLiteral("[áàãâä]")), QStringLiteral("a")},
        {QRegularExpression(QStringLiteral("[éèêë]")), QStringLiteral("e")},
        {QRegularExpression(QStringLiteral("[íìîï]")), QStringLiteral("i")},
        {QRegularExpression(QStringLiteral("[óòõôö]")), QStringLiteral("o")},
        {QRegularExpression(QStringLiteral("[úùûü]")), QStringLiteral("u")},
        {QRegularExpression(QStringLiteral("ç")), QStringLiteral("c")},
    };
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression edges(QStringLiteral("^-+|-+$"));
    QString slug = text.toLower();
    for (const auto& fold : folds)
        slug.replace(fold.pattern, fold.replacement);
    slug.replace(separators, QStringLiteral("-"));
    slug.replace(edges, QString());
    return slug;
}

QString knifePublicCode(const Knife& knife)
{
    const QString fromCode = slugify(knife.knifeCode.value_or(QString()));
    if (!fromCode.isEmpty())
        return fromCode;
    return slugify(knife.publicSlug.value_or(QString()));
}

std::optional<QString> storeUrl(const QString& catalogBaseUrl, const StoreProfile* store)
{
    if (!store || !store->slug || store->slug->isEmpty())
        return std::nullopt;
    return catalogBaseUrl + QStringLiteral("/loja/") + *store->slug;
}

std::optional<QString> knifeUrl(const QString& catalogBaseUrl, const StoreProfile* store, const Knife& knife)
{
    const auto store_ = storeUrl(catalogBaseUrl, store);
    const QString code = knifePublicCode(knife);
    if (!store_ || code.isEmpty())
        return std::nullopt;
    return *store_ + QStringLiteral("/faca/") + code;
}

QString shortLink(const QString& url)
{
    for (const QLatin1String scheme : {QLatin1String("https://"), QLatin1String("http://")}) {
        if (url.startsWith(scheme, Qt::CaseInsensitive))
            return url.mid(scheme.size());
    }
    return url;
}

} // namespace PublicLinks

QString normalizeText(const std::optional<QString>& text)
{
    if (!text)
        return QString();
    // Decompose, then drop the combining marks: "á" -> "a", "ç" -> "c". Letters
    // with no decomposition ("ø", "æ", "ß", "ł", "đ") are spelled out instead.
    static const QHash<QChar, QLatin1String> spelled{
        {QChar(0x00D8), QLatin1String("O")},  {QChar(0x00F8), QLatin1String("o")},
        {QChar(0x00C6), QLatin1String("AE")}, {QChar(0x00E6), QLatin1String("ae")},
        {QChar(0x0152), QLatin1String("OE")}, {QChar(0x0153), QLatin1String("oe")},
        {QChar(0x00DF), QLatin1String("ss")}, {QChar(0x1E9E), QLatin1String("SS")},
        {QChar(0x0141), QLatin1String("L")},  {QChar(0x0142), QLatin1String("l")},
        {QChar(0x0110), QLatin1String("D")},  {QChar(0x0111), QLatin1String("d")},
        {QChar(0x00D0), QLatin1String("D")},  {QChar(0x00F0), QLatin1String("d")},
        {QChar(0x00DE), QLatin1String("TH")}, {QChar(0x00FE), QLatin1String("th")},
        {QChar(0x0126), QLatin1String("H")},  {QChar(0x0127), QLatin1String("h")},
        {QChar(0x0166), QLatin1String("T")},  {QChar(0x0167), QLatin1String("t")},
        {QChar(0x0131), QLatin1String("i")},
    };
    const QString decomposed = text->normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (const auto it = spelled.constFind(c); it != spelled.constEnd())
            folded.append(*it);
        else
            folded.append(c);
    }
    static const QRegularExpression separators(QStringLiteral("[\\s\\-()/\\\\]"));
    static const QRegularExpression nonWord(QStringLiteral("[^A-Za-z0-9_]"));
    folded.remove(separators);
    folded.remove(nonWord);
    return folded.toLower();
}
