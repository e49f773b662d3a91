#pragma once

// A signed-in (or signed-out) user for the services, without the sign-in service.

#include "services/auth/sign_in_session.h"

class FakeSession : public SignInSession
{
public:
    std::optional<SignedInUser> user = SignedInUser{QStringLiteral("uid-123"), QStringLiteral("ana@example.com")};
    QString token = QStringLiteral("token-abc");
    int tokenRequests = 0;

    FakeSession() { SignInSession::setCurrent(this); }
    ~FakeSession() override { SignInSession::setCurrent(nullptr); }

    std::optional<SignedInUser> currentUser() const override { return user; }
    QCoro::Task<std::optional<QString>> idToken() override
    {
        ++tokenRequests;
        co_return user ? std::optional<QString>(token) : std::nullopt;
    }
};
