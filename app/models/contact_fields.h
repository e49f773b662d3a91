#pragma once

#include "models/json_support.h"

#include <QString>

#include <memory>
#include <optional>

class AuthUsers;

// The fields, reading and request bodies that Client and Supplier share: the
// two records are twins on the wire and differ only by endpoint.
class ContactFields
{
public:
    std::optional<QString> id;
    std::shared_ptr<AuthUsers> authUser;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> documentType;
    std::optional<QString> documentNumber;
    std::optional<QString> stateRegistration;
    std::optional<QString> email;
    std::optional<QString> website;
    std::optional<QString> facebook;
    std::optional<QString> instagram;
    std::optional<QString> phone;
    std::optional<QString> mobile;
    std::optional<QString> street;
    std::optional<QString> number;
    std::optional<QString> complement;
    std::optional<QString> neighborhood;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> postalCode;
    std::optional<QString> country;
    std::optional<QString> photo;
    std::optional<QString> notes;
    std::optional<QString> created;
    std::optional<QString> updated;

    // The 21 data keys in order; never "id", "authUser", "created" or "updated".
    Json postBody() const;
    // "id" first, then the 21 data keys.
    Json putBody() const;
    // {"id": id}
    Json deleteBody() const;
    // "{id: …, authUser: …, firstName: …, …, updated: …}", every field in record order.
    QString toString() const;

protected:
    ContactFields() = default;
    ~ContactFields() = default;

    // Reads "_id", "auth_user", the 21 camel-case keys and "created"/"updated";
    // throws JsonFormatError on a wrong type.
    void readJson(const Json& object);
    // Map form: "id", "authUser" (the user's map form), the 21 keys, "created", "updated".
    Json toMap() const;
};
