#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Day-precision dates between the server ("yyyy-MM-dd") and the screens (dd/MM/yyyy).
class ConvertDate
{
public:
    // "yyyy-MM-dd"; nothing for no (or an invalid) date.
    static std::optional<QString> formatDate(const std::optional<QDate>& date);
    // The date at the start of `text` ("yyyy-MM-dd", anything after the day is
    // ignored, so a date-time text gives its day); nothing when absent, empty or
    // not starting with a valid date.
    static std::optional<QDate> parseDate(const std::optional<QString>& text);
    // The short Brazilian date "dd/MM/yyyy"; empty for no date.
    static QString formatDateToString(const std::optional<QDate>& date);
};
