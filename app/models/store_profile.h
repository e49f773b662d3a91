#pragma once

#include "models/json_support.h"

#include <QString>

#include <optional>

// The user's public store in the web catalogue.
class StoreProfile
{
public:
    std::optional<QString> id;
    std::optional<QString> storeName;
    std::optional<QString> slug;
    std::optional<QString> description;
    std::optional<QString> logo;
    std::optional<QString> banner;
    std::optional<QString> whatsapp;
    std::optional<QString> instagram;
    std::optional<QString> facebook;
    std::optional<QString> website;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> country;
    bool isActive = false;

    // Reads "id" (else "_id" {"$oid"}), "storeName"/"store_name", the plain keys
    // and "isActive"/"is_active"; throws JsonFormatError on a wrong type.
    static StoreProfile fromJson(const Json& object);
    // The 13 keys sent to the server; never the identifier.
    Json toJson() const;
    // "{id: …, storeName: …, …, isActive: …}" for the debug log.
    QString toString() const;
};
