#pragma once

#include "models/json_support.h"
#include "models/provider_data.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The server's record of a signed-in account; `id` is the key of the user's data.
class AuthUsers
{
public:
    std::optional<QString> id;
    std::optional<QString> uid;
    std::optional<QString> email;
    std::optional<QStringList> providerSignIn;
    std::optional<QList<ProviderData>> providerAll;
    std::optional<bool> admin;
    std::optional<QString> created;
    std::optional<QString> updated;

    // Reads "_id" ({"$oid"}), "uid", "email", "provider_sign_in", "provider_all",
    // "admin", "created"/"updated" ({"$date"}); throws JsonFormatError on a wrong type.
    static AuthUsers fromJson(const Json& object);
    // Map form keyed by field name (embedded in the knife and supplier map forms).
    Json toJson() const;
    // "{id: …, uid: …, email: …, providerSignIn: …, providerAll: …, admin: …, created: …, updated: …}"
    QString toString() const;
};
