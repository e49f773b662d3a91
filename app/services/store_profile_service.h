#pragma once

#include "models/response_api.h"
#include "models/store_profile.h"

#include <QCoroTask>

#include <memory>
#include <optional>

// The signed-in user's public store. Nothing, without a request, when nobody is signed in.
class StoreProfileService
{
public:
    static QCoro::Task<std::optional<ResponseAPI>> getMe();
    static QCoro::Task<std::shared_ptr<StoreProfile>> getStoreProfile();
    static QCoro::Task<std::optional<ResponseAPI>> create(StoreProfile profile);
    static QCoro::Task<std::optional<ResponseAPI>> update(StoreProfile profile);
    // Base64 JPEG texts.
    static QCoro::Task<std::optional<ResponseAPI>> updateLogo(QString picture);
    static QCoro::Task<std::optional<ResponseAPI>> updateBanner(QString picture);
    // The slug goes into the path as it is; callers pass lower-case letters, digits and hyphens.
    static QCoro::Task<std::optional<ResponseAPI>> checkSlug(QString slug);
};
