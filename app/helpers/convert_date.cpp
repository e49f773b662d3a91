#include "helpers/convert_date.h"

#include <QRegularExpression>

std::optional<QString> ConvertDate::formatDate(const std::optional<QDate>& date)
{
    if (!date || !date->isValid())
        return std::nullopt;
    return date->toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDate> ConvertDate::parseDate(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // Lenient on digit counts ("2024-5-1"), but a day that does not exist is no date.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,4})-(\\d{1,2})-(\\d{1,2})"));
    const QRegularExpressionMatch match = pattern.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return date.isValid() ? std::optional(date) : std::nullopt;
}

QString ConvertDate::formatDateToString(const std::optional<QDate>& date)
{
    if (!date || !date->isValid())
        return {};
    return date->toString(QStringLiteral("dd/MM/yyyy"));
}
