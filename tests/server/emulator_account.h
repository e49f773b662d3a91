#pragma once

// A fresh account of the sign-in emulator for an end-to-end test, made the
// session the application's services sign their requests with.

#include "coro_test.h"
#include "server_process.h"

#include "services/auth/firebase_auth_client.h"
#include "utils/deployment_settings.h"

#include <QDateTime>

#include <memory>
#include <optional>

inline QString emulatorHost()
{
    return qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST");
}

// Why the test cannot run, or nothing when the emulator answers.
inline std::optional<const char*> emulatorMissing()
{
    if (emulatorHost().isEmpty())
        return "FIREBASE_AUTH_EMULATOR_HOST is not set (scripts/test starts the sign-in emulator)";
    if (httpCall("GET", QStringLiteral("http://") + emulatorHost() + QStringLiteral("/")).status != 200)
        return "The sign-in emulator does not answer";
    return std::nullopt;
}

// Signs up "<prefix>.<now>@example.com" (the emulator is shared with other
// tests) and makes the client the current session. Null when the sign-up failed.
inline std::unique_ptr<FirebaseAuthClient> signUpFreshAccount(const QString& prefix, QString* email = nullptr)
{
    FirebaseAuthClient::Settings settings;
    settings.apiKey = DeploymentSettings::current().firebase.apiKey;
    settings.emulatorHost = emulatorHost();
    auto auth = std::make_unique<FirebaseAuthClient>(settings);
    SignInSession::setCurrent(auth.get());
    const QString address = QStringLiteral("%1.%2@example.com").arg(prefix).arg(QDateTime::currentMSecsSinceEpoch());
    const auto signedUp = runTask(auth->createUserWithEmailAndPassword(address, QStringLiteral("secret123")));
    if (!signedUp->error.empty()) {
        qWarning("sign-up failed: %s", signedUp->error.c_str());
        SignInSession::setCurrent(nullptr);
        return nullptr;
    }
    if (email)
        *email = address;
    return auth;
}
