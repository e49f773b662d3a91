#pragma once

#include "models/response_api.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Server accounts by e-mail address, before anybody is signed in.
class UserProcess
{
public:
    // Asks the server to create the account of an address.
    static QCoro::Task<std::optional<ResponseAPI>> post(QString email);
    // The sign-in methods an address already has (`providerSignIn`); sent without identity.
    static QCoro::Task<std::optional<ResponseAPI>> put(QString email);
};
