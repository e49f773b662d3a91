#include "services/auth/authentication.h"

#include "platform/connectivity.h"
#include "platform/platform_registry.h"
#include "router/navigator.h"
#include "router/page.h"
#include "router/screen_arguments.h"
#include "services/auth/sign_in_session.h"

Authentication& Authentication::instance()
{
    static Authentication authentication;
    return authentication;
}

bool Authentication::hasCurrentUser() const
{
    return SignInSession::current().currentUser().has_value();
}

QCoro::Task<> Authentication::checkUser(QPointer<Page> context, bool fromSplash)
{
    try {
        const bool signedIn = hasCurrentUser();
        const bool online = co_await facility<Connectivity>().isOnline();
        if (!Page::isShown(context))
            co_return;
        Navigator* navigator = context->navigator();
        if (!online) {
            navigator->replaceAll(signedIn ? QStringLiteral("/home") : QStringLiteral("/auth"));
            co_return;
        }
        if (!signedIn) {
            if (fromSplash)
                navigator->replaceAll(QStringLiteral("/auth"));
            co_return;
        }
        navigator->replaceAll(QStringLiteral("/home"), std::make_shared<ScreenArguments>());
    } catch (...) {
        if (Page::isShown(context))
            context->navigator()->replaceAll(QStringLiteral("/auth"));
    }
}
