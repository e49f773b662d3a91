/*
 * Declares two static calls for the server's knife classifications: one returns the raw response
 * envelope, the other just its list.
 */
#pragma once

#include "models/classification.h"
#include "models/response_api.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

// The knife classifications the server offers.
class ClassificationService
{
public:
    static QCoro::Task<std::optional<ResponseAPI>> get();
    static QCoro::Task<QList<std::shared_ptr<Classification>>> getClassification();
};
