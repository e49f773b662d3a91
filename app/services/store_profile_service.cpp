#include "services/store_profile_service.h"

#include "helpers/http_helper.h"
#include "services/auth/sign_in_session.h"
#include "utils/api_vorak_brovantil.h"

namespace {
bool signedIn()
{
    return SignInSession::current().currentUser().has_value();
}

Json single(const char* key, const QString& value)
{
    Json body = Json::object();
    body[key] = value.toStdString();
    return body;
}
} // namespace

QCoro::Task<std::optional<ResponseAPI>> StoreProfileService::getMe()
{
    if (!signedIn())
        co_return std::nullopt;
    co_return co_await HttpHelper::get(ApiVorakBrovantil::storeProfileMe());
}

QCoro::Task<std::shared_ptr<StoreProfile>> StoreProfileService::getStoreProfile()
{
    const auto envelope = co_await getMe();
    if (!envelope || !envelope->storeProfile)
        co_return std::shared_ptr<StoreProfile>();
    co_return *envelope->storeProfile;
}

QCoro::Task<std::optional<ResponseAPI>> StoreProfileService::create(StoreProfile profile)
{
    if (!signedIn())
        co_return std::nullopt;
    co_return co_await HttpHelper::post(ApiVorakBrovantil::storeProfile(), profile.toJson());
}

QCoro::Task<std::optional<ResponseAPI>> StoreProfileService::update(StoreProfile profile)
{
    if (!signedIn())
        co_return std::nullopt;
    co_return co_await HttpHelper::put(ApiVorakBrovantil::storeProfileMe(), profile.toJson());
}

QCoro::Task<std::optional<ResponseAPI>> StoreProfileService::updateLogo(QString picture)
{
    if (!signedIn())
        co_return std::nullopt;
    co_return co_await HttpHelper::put(ApiVorakBrovantil::storeProfile() + QStringLiteral("/image/logo"),
                                       single("logo", picture), std::nullopt, HttpHelper::uploadTimeout);
}

QCoro::Task<std::optional<ResponseAPI>> StoreProfileService::updateBanner(QString picture)
{
    if (!signedIn())
        co_return std::nullopt;
    co_return co_await HttpHelper::put(ApiVorakBrovantil::storeProfile() + QStringLiteral("/image/banner"),
                                       single("banner", picture), std::nullopt, HttpHelper::uploadTimeout);
}

QCoro::Task<std::optional<ResponseAPI>> StoreProfileService::checkSlug(QString slug)
{
    if (!signedIn())
        co_return std::nullopt;
    co_return co_await HttpHelper::get(ApiVorakBrovantil::storeProfile() + QStringLiteral("/slug/") + slug +
                                       QStringLiteral("/available"));
}
