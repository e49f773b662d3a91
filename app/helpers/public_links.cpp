/*
 * Builds a store's and its knives' public catalogue links, and folds free text to lower-case
 * ASCII. slugify lowers the text, turns the listed accented vowels and "ç" into plain letters,
 * joins every other run of characters into one hyphen and trims hyphens at the ends. knifeUrl puts
 * that slug of the knife's code, or else its public slug, under the store's address. normalizeText
 * keeps only a-z, 0-9 and "_" once accents are gone, reading a table built once for code points
 * below U+0250 and decomposing any other text in full.
 */
#include "helpers/public_links.h"

#include "models/knife.h"
#include "models/store_profile.h"

#include <QHash>
#include <QRegularExpression>

#include <array>

namespace PublicLinks {

QString slugify(const QString& text)
{
    // The folds list lower-case letters only and run after toLower; a letter left out becomes a
    // separator, so "Faca Ñandu" gives "faca-andu".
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
    // "  Aço Inox! " is "  aco inox! " after the folds, "-aco-inox-" here and "aco-inox" once the
    // edges go.
    slug.replace(separators, QStringLiteral("-"));
    slug.replace(edges, QString());
    return slug;
}

QString knifePublicCode(const Knife& knife)
{
    // A code that slugifies to nothing, such as "***", falls back to the public slug; when both
    // are empty the result is empty and knifeUrl returns nothing.
    const QString fromCode = slugify(knife.knifeCode.value_or(QString()));
    if (!fromCode.isEmpty())
        return fromCode;
    return slugify(knife.publicSlug.value_or(QString()));
}

std::optional<QString> storeUrl(const QString& catalogBaseUrl, const StoreProfile* store)
{
    if (!store || !store->slug || store->slug->isEmpty())
        return std::nullopt;
    // The store slug is appended as stored, not slugified.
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

namespace {

// Only letters, digits and "_" are kept, lower case; separators and symbols go.
bool keptAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

char16_t lowerAscii(char16_t c)
{
    // Only ASCII capitals are lowered here; other letters are handled by the fold table or by
    // decomposition.
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Decompose, then drop the combining marks: "á" -> "a", "ç" -> "c". Letters
// with no decomposition ("ø", "æ", "ß", "ł", "đ") are spelled out instead.
QString foldSlowly(const QString& text)
{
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
    QString folded;
    folded.reserve(text.size());
    // Form D splits "é" into "e" plus a combining accent, which the Mark_NonSpacing check drops.
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (const auto it = spelled.constFind(c); it != spelled.constEnd()) {
            for (const QChar letter : *it)
                folded.append(QChar(lowerAscii(letter.unicode())));
            continue;
        }
        const char16_t l = lowerAscii(c.unicode());
        if (keptAscii(l))
            folded.append(QChar(l));
    }
    return folded;
}

// The Latin letters below U+0250 decompose into a base letter and marks only,
// so a text made of them folds letter by letter: each one's fold, made once.
constexpr char16_t kLatinEnd = 0x250;

const std::array<QString, kLatinEnd>& latinFolds()
{
    // Filled once, on the first call, by running foldSlowly on each of the 0x250 code points.
    static const std::array<QString, kLatinEnd> folds = [] {
        std::array<QString, kLatinEnd> table;
        for (char16_t c = 0; c < kLatinEnd; ++c)
            table[c] = foldSlowly(QString(QChar(c)));
        return table;
    }();
    return folds;
}

} // namespace

QString normalizeText(const std::optional<QString>& text)
{
    if (!text)
        return QString();
    // A single code point at or above U+0250 sends the whole text to the slow path.
    bool latin = true;
    for (const QChar c : *text)
        latin = latin && c.unicode() < kLatinEnd;
    if (!latin)
        return foldSlowly(*text);
    const auto& folds = latinFolds();
    QString folded;
    folded.reserve(text->size());
    for (const QChar c : *text) {
        // Lowering first lets ASCII capitals take the fast branch; the earlier check keeps l below
        // 0x250, inside the table.
        const char16_t l = lowerAscii(c.unicode());
        if (l < 0x80) {
            if (keptAscii(l))
                folded.append(QChar(l));
        } else {
            // Example "Ærø_1": "Æ" gives "ae", "r" stays, "ø" gives "o", then "_1", so "aero_1".
            // An entry can be empty, so "©" disappears.
            folded.append(folds[l]);
        }
    }
    return folded;
}
