#pragma once

#include "models/auth_users.h"
#include "models/knife.h"
#include "models/response_api.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

// The signed-in user's knives on the server. Every operation answers nothing
// (or an empty list) without a request when nobody is signed in.
class KnifeService
{
public:
    static QCoro::Task<std::optional<ResponseAPI>> get(std::shared_ptr<AuthUsers> user);
    static QCoro::Task<QList<std::shared_ptr<Knife>>> getKnifes(std::shared_ptr<AuthUsers> user);
    static QCoro::Task<std::optional<ResponseAPI>> post(std::shared_ptr<Knife> knife);
    static QCoro::Task<std::optional<ResponseAPI>> put(std::shared_ptr<Knife> knife);
    static QCoro::Task<std::optional<ResponseAPI>> delete_(std::shared_ptr<Knife> knife);
    // Publication changes; nothing is sent for a knife that has no id yet.
    static QCoro::Task<std::optional<ResponseAPI>> publish(std::shared_ptr<Knife> knife);
    static QCoro::Task<std::optional<ResponseAPI>> unpublish(std::shared_ptr<Knife> knife);
};
