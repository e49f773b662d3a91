#include "helpers/format_read.h"

#include <QLocale>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

std::optional<double> readNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString FormatRead::formatRead(const QString& text, const QString& locale)
{
    const std::optional<double> value = readNumber(text);
    if (!value)
        throw std::invalid_argument("FormatException: invalid number \"" + text.toStdString() + '"');
    const QLocale loc(locale);
    // Round first so that -0.001 does not come out as a negative zero amount.
    const double rounded = std::round(*value * 100.0) / 100.0;
    const QString digits = loc.toString(std::fabs(rounded), 'f', 2);
    const QString sign = rounded < 0 ? QStringLiteral("-") : QString();
    // QLocale writes pt_BR with a no-break space and en_US negatives in
    // parentheses; the documents want the plain CLDR forms.
    if (loc.language() == QLocale::Portuguese && loc.territory() == QLocale::Brazil)
        return sign + QStringLiteral("R$ ") + digits;
    if (loc.language() == QLocale::English && loc.territory() == QLocale::UnitedStates)
        return sign + QStringLiteral("$") + digits;
    return loc.toCurrencyString(rounded, loc.currencySymbol(), 2);
}

double FormatRead::formatReadDouble(const QString& text)
{
    return readNumber(text).value_or(0.0) / 100.0;
}
