#pragma once

// The sign-in screens as their tests and their pictures use them: a server
// that answers the e-mail check with the methods asked for, and the screens
// opened as a user reaches them.

#include "sign_in_test_support.h"

#include "models/auth_users.h"
#include "router/navigator.h"
#include "router/screen_arguments.h"
#include "views/auth/auth_email_page.h"
#include "views/auth/auth_email_register_page.h"
#include "views/auth/auth_page.h"

#include <QCoreApplication>
#include <QTest>

namespace signin_test {

// The REST server's answer to "which sign-in methods has this address".
inline QByteArray methodsEnvelope(const QStringList& methods)
{
    QStringList quoted;
    for (const QString& method : methods)
        quoted << QLatin1Char('"') + method + QLatin1Char('"');
    return QStringLiteral("{\"provider_sign_in\":[%1]}").arg(quoted.join(u',')).toUtf8();
}

class AuthScreenFixture : public SignInFixture
{
public:
    // How the server answers the e-mail check.
    QStringList methods;
    int methodsStatus = 200;
    bool methodsHangUp = false;

    // The sign-in service is played by the same server unless a case asks for the emulator.
    void setUpScreens()
    {
        methods = {};
        methodsStatus = 200;
        methodsHangUp = false;
        setUp([this](const RecordedRequest& r) { return answer(r); });
    }

    AuthPage* openAuthPage()
    {
        app->navigator()->replaceAll(QStringLiteral("/auth"));
        return qobject_cast<AuthPage*>(app->navigator()->top());
    }

    AuthEmailPage* openEmailPage()
    {
        openAuthPage();
        app->navigator()->open(QStringLiteral("/auth_email"));
        auto* page = qobject_cast<AuthEmailPage*>(app->navigator()->top());
        [&] { QVERIFY(page); }();
        QCoreApplication::processEvents();
        return page;
    }

    AuthEmailRegisterPage* openRegisterPage(const QString& email)
    {
        auto arguments = std::make_shared<ScreenArguments>();
        arguments->authUser = std::make_shared<AuthUsers>();
        arguments->authUser->email = email;
        app->navigator()->replaceAll(QStringLiteral("/auth_register"), arguments);
        QCoreApplication::processEvents();
        return qobject_cast<AuthEmailRegisterPage*>(app->navigator()->top());
    }

private:
    ScriptedResponse answer(const RecordedRequest& request) const
    {
        if (request.method == "PUT" && request.path == QLatin1String("/users")) {
            ScriptedResponse response{methodsStatus, methodsEnvelope(methods)};
            response.hangUp = methodsHangUp;
            return response;
        }
        if (request.method == "POST" && request.path == QLatin1String("/users"))
            return {201, "{\"auth_user\":{\"email\":\"gina@example.com\"}}"};
        if (request.path.contains(QLatin1String("accounts:sendOobCode")))
            return {200, "{\"email\":\"x@example.com\"}"};
        return {404, "{}"};
    }
};

} // namespace signin_test
