/*
 * Turns ISO 8601 text into one canonical date-time string, and reads that string from the server's
 * extended JSON date object. canonicalText scans the text from left to right using small cursor
 * helpers that move forward only on success. It then checks the fields and the calendar date,
 * moves zoned times to UTC, and prints fixed-width fields. fromJson passes it the "$date" string
 * and turns a refusal into a JsonFormatError.
 */
#include "models/date_mongo.h"

#include <QDate>

namespace {

// Reads exactly `count` digits at `pos`.
bool readDigits(std::string_view text, size_t& pos, int count, int& value)
{
    // The bounds check comes first, so a short text fails without reading past its end. On any
    // failure pos is left where it was, although value may hold a partial number.
    if (pos + count > text.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

// Consumes c only when it is the next character. Callers chain alternatives such as 'T', 't' and '
// ', and rely on pos staying put after a miss.
bool accept(std::string_view text, size_t& pos, char c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// Writes the last `width` digits of value from right to left, padded with zeros. For example,
// put(out, 7, 2) writes "07" and moves out forward by two.
void put(char*& out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    out += width;
}

} // namespace

std::optional<QString> DateMongo::canonicalText(std::string_view text)
{
    size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micros = 0;
    // The date part is required. A date alone is accepted: the time fields stay zero, so
    // "2024-05-01" becomes "2024-05-01 00:00:00.000" with no "Z".
    if (!readDigits(text, pos, 4, year) || !accept(text, pos, '-') || !readDigits(text, pos, 2, month) ||
        !accept(text, pos, '-') || !readDigits(text, pos, 2, day))
        return std::nullopt;

    bool zoned = false;
    int offsetMinutes = 0;
    // Anything after the date must be a separator followed by at least hours and minutes. Seconds,
    // and the fraction after them, are optional.
    if (pos < text.size()) {
        if (!accept(text, pos, 'T') && !accept(text, pos, 't') && !accept(text, pos, ' '))
            return std::nullopt;
        if (!readDigits(text, pos, 2, hour) || !accept(text, pos, ':') || !readDigits(text, pos, 2, minute))
            return std::nullopt;
        if (accept(text, pos, ':')) {
            if (!readDigits(text, pos, 2, second))
                return std::nullopt;
            if (accept(text, pos, '.') || accept(text, pos, ',')) {
                // Digits past the sixth are below the microsecond and dropped.
                int digits = 0;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    if (digits < 6)
                        micros = micros * 10 + (text[pos] - '0');
                    ++digits;
                    ++pos;
                }
                if (digits == 0)
                    return std::nullopt;
                // Scales the digits read to microseconds. ".5" gives digits 1 and micros 5, which
                // becomes 500000.
                for (int i = digits; i < 6; ++i)
                    micros *= 10;
            }
        }
        if (accept(text, pos, 'Z') || accept(text, pos, 'z')) {
            zoned = true;
        } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            const int sign = text[pos++] == '-' ? -1 : 1;
            int offsetHours = 0, offsetMins = 0;
            if (!readDigits(text, pos, 2, offsetHours))
                return std::nullopt;
            // The offset's minutes are optional only when the text ends after the hours. Otherwise
            // an optional colon and exactly two digits must follow, so "+0530" and "+05:30" both
            // give 330 minutes.
            if (pos < text.size()) {
                accept(text, pos, ':');
                if (!readDigits(text, pos, 2, offsetMins))
                    return std::nullopt;
            }
            if (offsetHours > 23 || offsetMins > 59)
                return std::nullopt;
            zoned = true;
            offsetMinutes = sign * (offsetHours * 60 + offsetMins);
        }
        // Any characters left after the time or zone reject the whole text.
        if (pos != text.size())
            return std::nullopt;
    }
    // Ranges are checked only after parsing. QDate then rejects impossible dates such as month 13
    // or 30 February.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;

    // A zero offset such as "+00:00" skips the shift but still ends in "Z". Example:
    // "2024-05-01T01:30+02:00" gives 90 − 120 = −30 minutes; adding 1440 gives 1410, so the result
    // is 23:30 on 2024-04-30. An offset under a day moves the date by at most one day.
    if (offsetMinutes != 0) {
        // Same instant, told in UTC.
        int minutes = hour * 60 + minute - offsetMinutes;
        int dayShift = 0;
        if (minutes < 0) {
            minutes += 24 * 60;
            dayShift = -1;
        } else if (minutes >= 24 * 60) {
            minutes -= 24 * 60;
            dayShift = 1;
        }
        hour = minutes / 60;
        minute = minutes % 60;
        date = date.addDays(dayShift);
        year = date.year();
        month = date.month();
        day = date.day();
        // The year is printed as exactly four digits, so a shift past either end of that range is
        // refused rather than truncated.
        if (year < 0 || year > 9999)
            return std::nullopt;
    }

    char buffer[32];
    char* out = buffer;
    put(out, year, 4);
    *out++ = '-';
    put(out, month, 2);
    *out++ = '-';
    put(out, day, 2);
    *out++ = ' ';
    put(out, hour, 2);
    *out++ = ':';
    put(out, minute, 2);
    *out++ = ':';
    put(out, second, 2);
    *out++ = '.';
    // Whole milliseconds print as three digits and anything finer as six. For example, 500000
    // gives ".500" and 123456 gives ".123456".
    if (micros % 1000 == 0)
        put(out, micros / 1000, 3);
    else
        put(out, micros, 6);
    if (zoned)
        *out++ = 'Z';
    return QString::fromLatin1(buffer, out - buffer);
}

DateMongo DateMongo::fromJson(const Json& object)
{
    // A missing "$date" gives an empty DateMongo. A non-string value reports its type, and
    // unreadable text is reported inside quotes.
    const Json* value = json::member(object, "$date");
    if (!value)
        return {};
    if (!value->is_string())
        throw JsonFormatError("$date", "an ISO 8601 date string", json::typeName(*value));
    const std::string& text = value->get_ref<const std::string&>();
    std::optional<QString> canonical = canonicalText(text);
    if (!canonical)
        throw JsonFormatError("$date", "an ISO 8601 date string", "\"" + text + "\"");
    return {std::move(canonical)};
}
