/*
 * Reads the classification list from the server only when someone is signed in. getClassification
 * reduces the answer to its list, which is empty when there is no answer or no list.
 */
#include "services/classification_service.h"

#include "helpers/http_helper.h"
#include "services/auth/sign_in_session.h"
#include "utils/api_vorak_brovantil.h"

QCoro::Task<std::optional<ResponseAPI>> ClassificationService::get()
{
    if (!SignInSession::current().currentUser())
        co_return std::nullopt;
    co_return co_await HttpHelper::get(ApiVorakBrovantil::classifications());
}

QCoro::Task<QList<std::shared_ptr<Classification>>> ClassificationService::getClassification()
{
    const auto envelope = co_await get();
    if (!envelope || !envelope->classifications)
        co_return QList<std::shared_ptr<Classification>>();
    co_return *envelope->classifications;
}
