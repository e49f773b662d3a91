#include "models/provider_data.h"

ProviderData ProviderData::fromJson(const Json& object)
{
    ProviderData data;
    data.providerId = json::optString(object, "provider_id");
    data.email = json::optString(object, "email");
    data.photoUrl = json::optString(object, "photo_url");
    return data;
}

Json ProviderData::toJson() const
{
    Json map = Json::object();
    map["providerId"] = json::fromOpt(providerId);
    map["email"] = json::fromOpt(email);
    map["photoUrl"] = json::fromOpt(photoUrl);
    return map;
}

QString ProviderData::toString() const
{
    return QStringLiteral("{providerId: ") + json::debugText(providerId) + QStringLiteral(", email: ") +
           json::debugText(email) + QStringLiteral(", photoUrl: ") + json::debugText(photoUrl) + QLatin1Char('}');
}
