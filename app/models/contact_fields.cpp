#include "models/contact_fields.h"

#include "models/auth_users.h"
#include "models/json_extra.h"

#include <array>
#include <utility>

namespace {

using TextField = std::optional<QString> ContactFields::*;

// The data keys in wire order, each with the field of the same name.
constexpr std::array<std::pair<const char*, TextField>, 21> dataKeys{{
    {"firstName", &ContactFields::firstName},
    {"lastName", &ContactFields::lastName},
    {"documentType", &ContactFields::documentType},
    {"documentNumber", &ContactFields::documentNumber},
    {"stateRegistration", &ContactFields::stateRegistration},
    {"email", &ContactFields::email},
    {"website", &ContactFields::website},
    {"facebook", &ContactFields::facebook},
    {"instagram", &ContactFields::instagram},
    {"phone", &ContactFields::phone},
    {"mobile", &ContactFields::mobile},
    {"street", &ContactFields::street},
    {"number", &ContactFields::number},
    {"complement", &ContactFields::complement},
    {"neighborhood", &ContactFields::neighborhood},
    {"city", &ContactFields::city},
    {"state", &ContactFields::state},
    {"postalCode", &ContactFields::postalCode},
    {"country", &ContactFields::country},
    {"photo", &ContactFields::photo},
    {"notes", &ContactFields::notes},
}};

} // namespace

void ContactFields::readJson(const Json& object)
{
    id = json::optObjectId(object, "_id");
    authUser = json::optRecord<AuthUsers>(object, "auth_user");
    for (const auto& [key, field] : dataKeys)
        this->*field = json::optString(object, key);
    created = json::optDate(object, "created");
    updated = json::optDate(object, "updated");
}

Json ContactFields::postBody() const
{
    Json body = Json::object();
    for (const auto& [key, field] : dataKeys)
        body[key] = json::fromOpt(this->*field);
    return body;
}

Json ContactFields::putBody() const
{
    Json body = Json::object();
    body["id"] = json::fromOpt(id);
    body.update(postBody());
    return body;
}

Json ContactFields::deleteBody() const
{
    Json body = Json::object();
    body["id"] = json::fromOpt(id);
    return body;
}

Json ContactFields::toMap() const
{
    Json map = Json::object();
    map["id"] = json::fromOpt(id);
    map["authUser"] = authUser ? authUser->toJson() : Json(nullptr);
    map.update(postBody());
    map["created"] = json::fromOpt(created);
    map["updated"] = json::fromOpt(updated);
    return map;
}

QString ContactFields::toString() const
{
    QString text =
        QStringLiteral("{id: ") + json::debugText(id) + QStringLiteral(", authUser: ") + json::debugText(authUser);
    for (const auto& [key, field] : dataKeys)
        text += QStringLiteral(", ") + QLatin1String(key) + QStringLiteral(": ") + json::debugText(this->*field);
    text += QStringLiteral(", created: ") + json::debugText(created) + QStringLiteral(", updated: ") +
            json::debugText(updated) + QLatin1Char('}');
    return text;
}
