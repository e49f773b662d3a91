#include "models/store_profile.h"

#include "models/json_extra.h"

#include <array>
#include <utility>

namespace {

using TextField = std::optional<QString> StoreProfile::*;

// Keys read and written under one spelling only, in wire order after "storeName".
constexpr std::array<std::pair<const char*, TextField>, 11> plainKeys{{
    {"slug", &StoreProfile::slug},
    {"description", &StoreProfile::description},
    {"logo", &StoreProfile::logo},
    {"banner", &StoreProfile::banner},
    {"whatsapp", &StoreProfile::whatsapp},
    {"instagram", &StoreProfile::instagram},
    {"facebook", &StoreProfile::facebook},
    {"website", &StoreProfile::website},
    {"city", &StoreProfile::city},
    {"state", &StoreProfile::state},
    {"country", &StoreProfile::country},
}};

} // namespace

StoreProfile StoreProfile::fromJson(const Json& object)
{
    StoreProfile profile;
    profile.id = json::optString(object, "id");
    if (!profile.id)
        profile.id = json::optObjectId(object, "_id");
    profile.storeName = json::optString(object, "storeName", "store_name");
    for (const auto& [key, field] : plainKeys)
        profile.*field = json::optString(object, key);
    profile.isActive = json::optBool(object, "isActive", "is_active").value_or(false);
    return profile;
}

Json StoreProfile::toJson() const
{
    Json body = Json::object();
    body["storeName"] = json::fromOpt(storeName);
    for (const auto& [key, field] : plainKeys)
        body[key] = json::fromOpt(this->*field);
    body["isActive"] = isActive;
    return body;
}

QString StoreProfile::toString() const
{
    QString text =
        QStringLiteral("{id: ") + json::debugText(id) + QStringLiteral(", storeName: ") + json::debugText(storeName);
    for (const auto& [key, field] : plainKeys)
        text += QStringLiteral(", ") + QLatin1String(key) + QStringLiteral(": ") + json::debugText(this->*field);
    text += QStringLiteral(", isActive: ") + (isActive ? QStringLiteral("true") : QStringLiteral("false")) +
            QLatin1Char('}');
    return text;
}
