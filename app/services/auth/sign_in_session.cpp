/*
 * Keeps a process-wide pointer to the installed SignInSession. When none is installed, it falls
 * back to a built-in session that reports nobody signed in and no token.
 */
#include "services/auth/sign_in_session.h"

namespace {
class NobodySignedIn final : public SignInSession
{
public:
    std::optional<SignedInUser> currentUser() const override { return std::nullopt; }
    QCoro::Task<std::optional<QString>> idToken() override { co_return std::nullopt; }
};

SignInSession* g_session = nullptr;
} // namespace

SignInSession& SignInSession::current()
{
    static NobodySignedIn nobody;
    return g_session ? *g_session : nobody;
}

void SignInSession::setCurrent(SignInSession* session)
{
    g_session = session;
}
