#include "helpers/public_links.h"

#include "models/knife.h"
#include "models/store_profile.h"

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

} // namespace PublicLinks

QString normalizeText(const std::optional<QString>& text)
{
    if (!text)
        return QString();
    // Decompose, then drop the combining marks: "á" -> "a", "ç" -> "c".
    const QString decomposed = text->normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    }
    static const QRegularExpression separators(QStringLiteral("[\\s\\-()/\\\\]"));
    static const QRegularExpression nonWord(QStringLiteral("[^A-Za-z0-9_]"));
    folded.remove(separators);
    folded.remove(nonWord);
    return folded.toLower();
}
