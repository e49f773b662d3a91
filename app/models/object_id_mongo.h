#pragma once

#include "models/json_support.h"

#include <QString>

#include <optional>

// A server identifier in extended JSON form: {"$oid": "66a1..."}.
class ObjectIdMongo
{
public:
    // Absent when "$oid" is missing or null.
    std::optional<QString> oid;

    // Throws JsonFormatError when `object` is not an object or "$oid" is not a string.
    static ObjectIdMongo fromJson(const Json& object);
};
