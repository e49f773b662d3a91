/*
 * Writes JSON values as UTF-8 text straight into a byte buffer, plus a compact dump of a whole
 * object. appendString reserves the worst-case room, then walks the UTF-16 units. It escapes
 * quote, backslash and control characters, turns every other unit or surrogate pair into one to
 * four UTF-8 bytes, and shrinks the buffer to what was written. Numbers that are not finite become
 * null, because JSON has no form for them.
 */
#include "json_text.h"

#include <QJsonDocument>

#include <cmath>

namespace JsonText {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

char* writeEscape(char* out, char16_t unit)
{
    *out++ = '\\';
    *out++ = 'u';
    *out++ = hexDigits[(unit >> 12) & 0xf];
    *out++ = hexDigits[(unit >> 8) & 0xf];
    *out++ = hexDigits[(unit >> 4) & 0xf];
    *out++ = hexDigits[unit & 0xf];
    return out;
}

} // namespace

void appendString(QByteArray& out, QStringView text)
{
    // Written in place: room for the longest form (six bytes per unit), then cut to size.
    const qsizetype start = out.size();
    out.resize(start + text.size() * 6 + 2);
    // The pointer stays valid because nothing resizes the buffer until the final cut.
    char* cursor = out.data() + start;
    *cursor++ = '"';
    const char16_t* unit = text.utf16();
    const char16_t* const end = unit + text.size();
    while (unit < end) {
        const char16_t c = *unit++;
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *cursor++ = char(c);
                continue;
            }
            switch (c) {
            case '"':
            case '\\':
                *cursor++ = '\\';
                *cursor++ = char(c);
                break;
            case '\b':
                *cursor++ = '\\';
                *cursor++ = 'b';
                break;
            case '\f':
                *cursor++ = '\\';
                *cursor++ = 'f';
                break;
            case '\n':
                *cursor++ = '\\';
                *cursor++ = 'n';
                break;
            case '\r':
                *cursor++ = '\\';
                *cursor++ = 'r';
                break;
            case '\t':
                *cursor++ = '\\';
                *cursor++ = 't';
                break;
            default:
                cursor = writeEscape(cursor, c);
            }
        } else if (c < 0x800) {
            *cursor++ = char(0xc0 | (c >> 6));
            *cursor++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && unit < end && QChar::isLowSurrogate(*unit)) {
            // A high half followed by a low half forms one code point, e.g. D83D DE00 gives
            // U+1F600 and the bytes F0 9F 98 80.
            const char32_t point = QChar::surrogateToUcs4(c, *unit++);
            *cursor++ = char(0xf0 | (point >> 18));
            *cursor++ = char(0x80 | ((point >> 12) & 0x3f));
            *cursor++ = char(0x80 | ((point >> 6) & 0x3f));
            *cursor++ = char(0x80 | (point & 0x3f));
        } else if (QChar::isSurrogate(c)) {
            // A lone half of a pair has no UTF-8 form.
            cursor = writeEscape(cursor, c);
        } else {
            *cursor++ = char(0xe0 | (c >> 12));
            *cursor++ = char(0x80 | ((c >> 6) & 0x3f));
            *cursor++ = char(0x80 | (c & 0x3f));
        }
    }
    *cursor++ = '"';
    // Shrinks the buffer from the reserved worst case to the bytes actually written.
    out.resize(cursor - out.constData());
}

void appendNumber(QByteArray& out, double value)
{
    // NaN and the infinities have no JSON form, so they become null.
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    // Shortest form that reads back to the same double.
    out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

void appendInteger(QByteArray& out, qint64 value)
{
    out.append(QByteArray::number(value));
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace JsonText
