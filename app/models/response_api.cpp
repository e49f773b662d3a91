#include "models/response_api.h"

#include "models/auth_users.h"
#include "models/classification.h"
#include "models/client.h"
#include "models/envelope_reader.h"
#include "models/json_extra.h"
#include "models/knife.h"
#include "models/store_profile.h"
#include "models/supplier.h"

namespace {

template <class Record> std::optional<std::shared_ptr<Record>> record(const Json& object, const char* key)
{
    if (std::shared_ptr<Record> value = json::optRecord<Record>(object, key))
        return value;
    return std::nullopt;
}

} // namespace

ResponseAPI ResponseAPI::fromJson(const Json& object)
{
    if (!object.is_object())
        throw JsonFormatError("body", "a JSON object", json::typeName(object));
    ResponseAPI r;
    r.message = json::optString(object, "message");
    r.authUser = record<AuthUsers>(object, "auth_user");
    r.authUsers = json::optRecordList<AuthUsers>(object, "auth_users");
    r.providerSignIn = json::optStringList(object, "provider_sign_in");
    r.client = record<Client>(object, "client");
    r.clients = json::optRecordList<Client>(object, "clients");
    r.supplier = record<Supplier>(object, "supplier");
    r.suppliers = json::optRecordList<Supplier>(object, "suppliers");
    r.knife = record<Knife>(object, "knife");
    r.knifes = json::optRecordList<Knife>(object, "knifes");
    r.classification = record<Classification>(object, "classification");
    r.classifications = json::optRecordList<Classification>(object, "classifications");
    r.storeProfile = record<StoreProfile>(object, "storeProfile");
    if (!r.storeProfile)
        r.storeProfile = record<StoreProfile>(object, "store_profile");
    r.available = json::optBool(object, "available");
    r.slug = json::optString(object, "slug");
    r.catalogBaseUrl = json::optString(object, "catalogBaseUrl", "catalog_base_url");
    return r;
}

ResponseAPI ResponseAPI::fromBytes(std::string_view text)
{
    return EnvelopeReader::read(text);
}

QString ResponseAPI::toString() const
{
    return QStringLiteral("{message: ") + json::debugText(message) + QStringLiteral(", authUser: ") +
           json::debugText(authUser) + QStringLiteral(", authUsers: ") + json::debugText(authUsers) +
           QStringLiteral(", providerSignIn: ") + json::debugText(providerSignIn) + QStringLiteral(", client: ") +
           json::debugText(client) + QStringLiteral(", clients: ") + json::debugText(clients) +
           QStringLiteral(", supplier: ") + json::debugText(supplier) + QStringLiteral(", suppliers: ") +
           json::debugText(suppliers) + QStringLiteral(", knife: ") + json::debugText(knife) +
           QStringLiteral(", knifes: ") + json::debugText(knifes) + QStringLiteral(", classification: ") +
           json::debugText(classification) + QStringLiteral(", classifications: ") + json::debugText(classifications) +
           QStringLiteral(", storeProfile: ") + json::debugText(storeProfile) + QStringLiteral(", available: ") +
           json::debugText(available) + QStringLiteral(", slug: ") + json::debugText(slug) +
           QStringLiteral(", catalogBaseUrl: ") + json::debugText(catalogBaseUrl) + QLatin1Char('}');
}
