/*
 * Formats money in the Brazilian style by holding the amount as whole cents: each edit is reduced
 * to its digits, read as hundredths and laid out again by formatCents, with the cursor kept the
 * same number of digits from the right. format and parse convert between doubles and that text.
 */
#include "helpers/money_input_formatter.h"

#include <algorithm>
#include <cmath>

namespace {
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString digitsOf(QStringView text)
{
    QString digits;
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            digits.append(c);
    }
    return digits;
}
} // namespace

MoneyInputFormatter::MoneyInputFormatter(QString prefix) : m_prefix(std::move(prefix)) {}

QString MoneyInputFormatter::formatCents(qint64 cents, const QString& prefix)
{
    const bool negative = cents < 0;
    // Worked: -123456 cents gives whole "1234" and hundredths 56, shown as prefix + "-1.234,56".
    const qint64 magnitude = negative ? -cents : cents;
    const QString whole = QString::number(magnitude / 100);
    QString grouped;
    for (int i = 0; i < whole.size(); ++i) {
        // A dot goes before each digit that starts a group of three counted from the right:
        // "1234567" becomes "1.234.567".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped.append(u'.');
        grouped.append(whole.at(i));
    }
    return prefix + (negative ? QStringLiteral("-") : QString()) + grouped + u',' +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

TextEditingValue MoneyInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                       const TextEditingValue& newValue) const
{
    QString text = newValue.text;
    int cursor = std::clamp(newValue.cursor, 0, static_cast<int>(text.size()));

    // Backspace over "," or "." would otherwise change nothing: take the digit before it.
    const Change change = changeBetween(oldValue.text, text);
    if (change.inserted == 0 && change.removed > 0 &&
        digitsOf(QStringView(oldValue.text).mid(change.start, change.removed)).isEmpty()) {
        int i = change.start - 1;
        while (i >= 0 && !isAsciiDigit(text.at(i)))
            --i;
        if (i >= 0) {
            text.remove(i, 1);
            cursor = i;
        }
    }

    QString digits = digitsOf(text);
    // Counted before leading zeros go, since the cursor's place is measured from the right end.
    const int digitsAfterCursor = static_cast<int>(digitsOf(QStringView(text).mid(cursor)).size());
    // Worked: typing "2" after "R$ 0,01" gives digits "0012", kept as "12", shown as "R$ 0,12".
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    // At most 14 digits, 12 whole and 2 hundredths, which also keeps toLongLong within range.
    if (digits.size() > maxWholeDigits + 2)
        return oldValue;

    const QString formatted = formatCents(digits.isEmpty() ? 0 : digits.toLongLong(), m_prefix);

    // Keep as many digits after the cursor as before; digits enter from the right.
    int position = static_cast<int>(formatted.size());
    for (int seen = 0; seen < digitsAfterCursor && position > m_prefix.size();) {
        --position;
        if (isAsciiDigit(formatted.at(position)))
            ++seen;
    }
    return {formatted, std::max(position, static_cast<int>(m_prefix.size()))};
}

QString MoneyInputFormatter::format(double value, const QString& prefix)
{
    if (!std::isfinite(value))
        value = 0;
    // The product in long double is exact, so the rounding sees the real binary value.
    return formatCents(std::llround(static_cast<long double>(value) * 100.0L), prefix);
}

double MoneyInputFormatter::parse(const QString& text)
{
    const QString digits = digitsOf(text);
    if (digits.isEmpty())
        return 0;
    const double amount = digits.toDouble() / 100.0;
    // A minus sign anywhere in the text makes the amount negative.
    return text.contains(u'-') ? -amount : amount;
}
