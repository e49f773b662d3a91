#include "models/auth_users.h"

#include "models/json_extra.h"

AuthUsers AuthUsers::fromJson(const Json& object)
{
    AuthUsers user;
    user.id = json::optObjectId(object, "_id");
    user.uid = json::optString(object, "uid");
    user.email = json::optString(object, "email");
    user.providerSignIn = json::optStringList(object, "provider_sign_in");
    if (const Json* all = json::member(object, "provider_all")) {
        QList<ProviderData> list;
        for (const Json& element : json::asArray(*all, "provider_all"))
            list.append(ProviderData::fromJson(json::asObject(element, "provider_all")));
        user.providerAll = std::move(list);
    }
    user.admin = json::optBool(object, "admin");
    user.created = json::optDate(object, "created");
    user.updated = json::optDate(object, "updated");
    return user;
}

Json AuthUsers::toJson() const
{
    Json map = Json::object();
    map["id"] = json::fromOpt(id);
    map["uid"] = json::fromOpt(uid);
    map["email"] = json::fromOpt(email);
    map["providerSignIn"] = json::fromOpt(providerSignIn);
    if (providerAll) {
        Json all = Json::array();
        for (const ProviderData& data : *providerAll)
            all.push_back(data.toJson());
        map["providerAll"] = std::move(all);
    } else {
        map["providerAll"] = nullptr;
    }
    map["admin"] = json::fromOpt(admin);
    map["created"] = json::fromOpt(created);
    map["updated"] = json::fromOpt(updated);
    return map;
}

QString AuthUsers::toString() const
{
    return QStringLiteral("{id: ") + json::debugText(id) + QStringLiteral(", uid: ") + json::debugText(uid) +
           QStringLiteral(", email: ") + json::debugText(email) + QStringLiteral(", providerSignIn: ") +
           json::debugText(providerSignIn) + QStringLiteral(", providerAll: ") + json::debugText(providerAll) +
           QStringLiteral(", admin: ") + json::debugText(admin) + QStringLiteral(", created: ") +
           json::debugText(created) + QStringLiteral(", updated: ") + json::debugText(updated) + QLatin1Char('}');
}
