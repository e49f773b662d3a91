#pragma once

#include "models/json_support.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string_view>

class AuthUsers;
class Classification;
class Client;
class Knife;
class StoreProfile;
class Supplier;

// The envelope of every successful server answer. Every field is absent
// (nullopt) when its key is missing or null; a present record is never a null
// pointer, and an empty array gives an empty (present) list.
class ResponseAPI
{
public:
    std::optional<QString> message;
    std::optional<std::shared_ptr<AuthUsers>> authUser;
    std::optional<QList<std::shared_ptr<AuthUsers>>> authUsers;
    std::optional<QStringList> providerSignIn;
    std::optional<std::shared_ptr<Client>> client;
    std::optional<QList<std::shared_ptr<Client>>> clients;
    std::optional<std::shared_ptr<Supplier>> supplier;
    std::optional<QList<std::shared_ptr<Supplier>>> suppliers;
    std::optional<std::shared_ptr<Knife>> knife;
    std::optional<QList<std::shared_ptr<Knife>>> knifes;
    std::optional<std::shared_ptr<Classification>> classification;
    std::optional<QList<std::shared_ptr<Classification>>> classifications;
    std::optional<std::shared_ptr<StoreProfile>> storeProfile;
    std::optional<bool> available;
    std::optional<QString> slug;
    std::optional<QString> catalogBaseUrl;

    // Throws JsonFormatError when `object` is not an object or a key holds a
    // value of the wrong JSON type (also inside the records).
    static ResponseAPI fromJson(const Json& object);
    // The same from the JSON text of a response body, read without building a
    // JSON tree (much faster and lighter on memory for long lists). Also throws
    // Json::parse_error on text that is not JSON.
    static ResponseAPI fromBytes(std::string_view text);
    // "{message: …, authUser: …, …, catalogBaseUrl: …}" for the debug log.
    QString toString() const;
};
