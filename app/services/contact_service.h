#pragma once

#include "models/auth_users.h"
#include "models/response_api.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

// Clients and suppliers are twins: the same requests against their own
// collection. Every operation answers nothing (or an empty list) without a
// request when nobody is signed in.
template <class Record> class ContactService
{
public:
    static QCoro::Task<std::optional<ResponseAPI>> get(std::shared_ptr<AuthUsers> user);
    static QCoro::Task<QList<std::shared_ptr<Record>>> getAll(std::shared_ptr<AuthUsers> user);
    static QCoro::Task<std::optional<ResponseAPI>> post(std::shared_ptr<Record> record);
    static QCoro::Task<std::optional<ResponseAPI>> put(std::shared_ptr<Record> record);
    static QCoro::Task<std::optional<ResponseAPI>> delete_(std::shared_ptr<Record> record);
};
