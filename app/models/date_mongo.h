#pragma once

#include "models/json_support.h"

#include <QString>

#include <optional>
#include <string_view>

// A server date in extended JSON form: {"$date": "2024-05-01T13:45:00Z"}, kept
// as the canonical date-time text "2024-05-01 13:45:00.000Z".
class DateMongo
{
public:
    // Absent when "$date" is missing or null.
    std::optional<QString> date;

    // Throws JsonFormatError when `object` is not an object or "$date" is not a
    // string holding an ISO 8601 timestamp.
    static DateMongo fromJson(const Json& object);

    // The canonical text of an ISO 8601 date or date-time, or nothing when the
    // text is not one. Accepts "T", "t" or a blank between date and time,
    // "HH:mm", "HH:mm:ss" and any number of fraction digits (after "." or ","),
    // and "Z" or an offset "+HH", "+HHmm", "+HH:mm". A timestamp with a zone
    // is brought to UTC and ends in "Z"; one without a zone is local time and
    // is written without it. Milliseconds take three digits, or six when the
    // timestamp has a non-zero microsecond part.
    static std::optional<QString> canonicalText(std::string_view iso);
};
