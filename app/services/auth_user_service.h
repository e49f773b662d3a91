#pragma once

#include "models/response_api.h"

#include <QCoroTask>

#include <optional>

// The server's record of the signed-in user.
class AuthUserService
{
public:
    // Nothing, without a request, when nobody is signed in.
    static QCoro::Task<std::optional<ResponseAPI>> get();
};
