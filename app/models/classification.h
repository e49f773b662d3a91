#pragma once

#include "models/json_support.h"

#include <QString>

#include <optional>

// A knife classification of the server's shared list.
class Classification
{
public:
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> acronym;
    std::optional<QString> description;
    std::optional<QString> created;
    std::optional<QString> updated;

    // Reads "_id" ({"$oid"}), "name", "acronym", "description", "created"/"updated"
    // ({"$date"}); throws JsonFormatError on a wrong type.
    static Classification fromJson(const Json& object);
    // Map form: "_id" (the plain id text), "name", "acronym", "description", "created", "updated".
    Json toMap() const;
    // "{id: …, name: …, acronym: …, description: …, created: …, updated: …}"
    QString toString() const;
};
