#include "services/user_process.h"

#include "helpers/http_helper.h"
#include "utils/api_vorak_brovantil.h"

namespace {
Json emailBody(const QString& email)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    return body;
}
} // namespace

QCoro::Task<std::optional<ResponseAPI>> UserProcess::post(QString email)
{
    co_return co_await HttpHelper::post(ApiVorakBrovantil::users(), emailBody(email));
}

QCoro::Task<std::optional<ResponseAPI>> UserProcess::put(QString email)
{
    co_return co_await HttpHelper::put(ApiVorakBrovantil::users(), emailBody(email), HttpHelper::Headers{});
}
