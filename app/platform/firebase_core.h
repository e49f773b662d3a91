#pragma once

#include "utils/firebase_options.h"

#include <QCoroTask>

#include <optional>

// The sign-in project the application talks to, set once at start-up.
class FirebaseCore
{
public:
    virtual ~FirebaseCore() = default;
    virtual QCoro::Task<> initializeApp(FirebaseOptions options) = 0;
    virtual std::optional<FirebaseOptions> options() const = 0;

    static FirebaseCore& unavailable();
};
