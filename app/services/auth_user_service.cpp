/*
 * Fetches the server's record of the signed-in user by appending their uid to the auth-user
 * endpoint. When nobody is signed in, no request is made.
 */
#include "services/auth_user_service.h"

#include "helpers/http_helper.h"
#include "services/auth/sign_in_session.h"
#include "utils/api_vorak_brovantil.h"

QCoro::Task<std::optional<ResponseAPI>> AuthUserService::get()
{
    const auto user = SignInSession::current().currentUser();
    if (!user)
        co_return std::nullopt;
    co_return co_await HttpHelper::get(ApiVorakBrovantil::authUser() + user->uid);
}
