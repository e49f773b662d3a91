#include "services/knife_service.h"

#include "helpers/http_helper.h"
#include "services/auth/sign_in_session.h"
#include "utils/api_vorak_brovantil.h"

namespace {
bool signedIn()
{
    return SignInSession::current().currentUser().has_value();
}

QString ownerId(const std::shared_ptr<Knife>& knife)
{
    return knife && knife->authUser ? knife->authUser->id.value_or(QString()) : QString();
}
} // namespace

QCoro::Task<std::optional<ResponseAPI>> KnifeService::get(std::shared_ptr<AuthUsers> user)
{
    if (!signedIn())
        co_return std::nullopt;
    const QString id = user ? user->id.value_or(QString()) : QString();
    co_return co_await HttpHelper::get(ApiVorakBrovantil::knifes() + id);
}

QCoro::Task<QList<std::shared_ptr<Knife>>> KnifeService::getKnifes(std::shared_ptr<AuthUsers> user)
{
    const auto envelope = co_await get(std::move(user));
    if (!envelope || !envelope->knifes)
        co_return QList<std::shared_ptr<Knife>>();
    co_return *envelope->knifes;
}

QCoro::Task<std::optional<ResponseAPI>> KnifeService::post(std::shared_ptr<Knife> knife)
{
    if (!signedIn() || !knife)
        co_return std::nullopt;
    co_return co_await HttpHelper::post(ApiVorakBrovantil::knifes() + ownerId(knife), knife->postBody(),
                                        HttpHelper::uploadTimeout);
}

QCoro::Task<std::optional<ResponseAPI>> KnifeService::put(std::shared_ptr<Knife> knife)
{
    if (!signedIn() || !knife)
        co_return std::nullopt;
    co_return co_await HttpHelper::put(ApiVorakBrovantil::knifes() + ownerId(knife), knife->putBody(), std::nullopt,
                                       HttpHelper::uploadTimeout);
}

QCoro::Task<std::optional<ResponseAPI>> KnifeService::delete_(std::shared_ptr<Knife> knife)
{
    if (!signedIn() || !knife)
        co_return std::nullopt;
    co_return co_await HttpHelper::delete_(ApiVorakBrovantil::knifes() + ownerId(knife), knife->deleteBody());
}

QCoro::Task<std::optional<ResponseAPI>> KnifeService::publish(std::shared_ptr<Knife> knife)
{
    if (!signedIn() || !knife || !knife->id)
        co_return std::nullopt;
    co_return co_await HttpHelper::put(ApiVorakBrovantil::knives() + *knife->id + QStringLiteral("/publish"),
                                       knife->publicationBody());
}

QCoro::Task<std::optional<ResponseAPI>> KnifeService::unpublish(std::shared_ptr<Knife> knife)
{
    if (!signedIn() || !knife || !knife->id)
        co_return std::nullopt;
    co_return co_await HttpHelper::put(ApiVorakBrovantil::knives() + *knife->id + QStringLiteral("/unpublish"));
}
