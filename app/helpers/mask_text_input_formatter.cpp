#include "helpers/mask_text_input_formatter.h"

#include <algorithm>

namespace {
constexpr QChar kSlot = u'#';

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int digitCount(QStringView text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), isAsciiDigit));
}

// The position just after the n-th digit of a formatted text; with n = 0, the
// position of its first digit, so leading punctuation stays before the cursor.
int positionAfterDigits(const QString& text, int n)
{
    int seen = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (!isAsciiDigit(text.at(i)))
            continue;
        if (seen == n)
            return i;
        if (++seen == n)
            return i + 1;
    }
    return static_cast<int>(text.size());
}
} // namespace

MaskTextInputFormatter::MaskTextInputFormatter(QString mask) : m_mask(std::move(mask))
{
    for (const QChar c : std::as_const(m_mask)) {
        if (c == kSlot)
            ++m_capacity;
        else if (!m_punctuation.contains(c))
            m_punctuation.append(c);
    }
}

QString MaskTextInputFormatter::digitsOf(const QString& text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            digits.append(c);
    }
    return digits;
}

QString MaskTextInputFormatter::applyMask(const QString& mask, const QString& text)
{
    const QString digits = digitsOf(text);
    QString result;
    int next = 0;
    for (const QChar c : mask) {
        if (next >= digits.size())
            break; // punctuation appears only once a digit follows it
        if (c == kSlot)
            result.append(digits.at(next++));
        else
            result.append(c);
    }
    return result;
}

QString MaskTextInputFormatter::applyMask(const QString& text) const
{
    return applyMask(m_mask, text);
}

TextEditingValue MaskTextInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                          const TextEditingValue& newValue) const
{
    QString text = newValue.text;
    int cursor = std::clamp(newValue.cursor, 0, static_cast<int>(text.size()));

    const Change change = changeBetween(oldValue.text, text);
    for (const QChar c : QStringView(text).mid(change.start, change.inserted)) {
        if (!isAsciiDigit(c) && !m_punctuation.contains(c))
            return oldValue;
    }

    // Deleting only punctuation would change nothing once the mask is laid again,
    // so the deletion takes the neighbouring digit with it.
    const bool onlyPunctuationRemoved = change.inserted == 0 && change.removed > 0 &&
                                        digitCount(QStringView(oldValue.text).mid(change.start, change.removed)) == 0;
    if (onlyPunctuationRemoved) {
        if (oldValue.cursor > change.start) { // backspace: the digit before
            int i = change.start - 1;
            while (i >= 0 && !isAsciiDigit(text.at(i)))
                --i;
            if (i >= 0) {
                text.remove(i, 1);
                cursor = i;
            }
        } else { // delete key: the digit after
            int i = change.start;
            while (i < text.size() && !isAsciiDigit(text.at(i)))
                ++i;
            if (i < text.size())
                text.remove(i, 1);
            cursor = change.start;
        }
    }

    const QString digits = digitsOf(text);
    if (digits.size() > m_capacity)
        return oldValue;

    const int digitsBeforeCursor = digitCount(QStringView(text).left(cursor));
    const QString formatted = applyMask(digits);
    return {formatted, positionAfterDigits(formatted, digitsBeforeCursor)};
}
