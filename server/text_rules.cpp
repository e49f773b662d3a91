#include "text_rules.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace TextRules {

QString slugify(const QString& text)
{
    static const struct
    {
        QString letters;
        QChar plain;
    } folds[] = {
        {QStringLiteral("áàãâä"), QLatin1Char('a')}, {QStringLiteral("éèêë"), QLatin1Char('e')},
        {QStringLiteral("íìîï"), QLatin1Char('i')},  {QStringLiteral("óòõôö"), QLatin1Char('o')},
        {QStringLiteral("úùûü"), QLatin1Char('u')},  {QStringLiteral("ç"), QLatin1Char('c')},
    };
    QString slug;
    slug.reserve(text.size());
    bool pendingDash = false;
    for (QChar c : text.toLower()) {
        for (const auto& fold : folds) {
            if (fold.letters.contains(c)) {
                c = fold.plain;
                break;
            }
        }
        const bool keep =
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!keep) {
            pendingDash = true;
            continue;
        }
        if (pendingDash && !slug.isEmpty())
            slug += QLatin1Char('-');
        pendingDash = false;
        slug += c;
    }
    return slug;
}

bool isSlug(const QString& text, int maxLength)
{
    return !text.isEmpty() && text.size() <= maxLength && slugify(text) == text;
}

QString newObjectId()
{
    const quint32 seconds = quint32(QDateTime::currentSecsSinceEpoch());
    quint64 random = QRandomGenerator::system()->generate64();
    return QStringLiteral("%1%2").arg(seconds, 8, 16, QLatin1Char('0')).arg(random, 16, 16, QLatin1Char('0'));
}

bool isObjectId(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{24}$"));
    return pattern.match(text).hasMatch();
}

QString nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QString htmlEscape(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

} // namespace TextRules
