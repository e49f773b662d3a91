#pragma once

#include "models/json_support.h"

#include <QString>

#include <optional>

// One sign-in method linked to a server user ("provider_all" entry).
class ProviderData
{
public:
    std::optional<QString> providerId;
    std::optional<QString> email;
    std::optional<QString> photoUrl;

    // Reads "provider_id", "email", "photo_url"; throws JsonFormatError on a non-string.
    static ProviderData fromJson(const Json& object);
    // Map form keyed by field name.
    Json toJson() const;
    // "{providerId: …, email: …, photoUrl: …}"
    QString toString() const;
};
