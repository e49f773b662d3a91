#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

struct SignedInUser
{
    QString uid;
    QString email;
};

// Who is signed in to the sign-in service, and their identity token. The
// services ask it before every request; the sign-in client provides it.
class SignInSession
{
public:
    virtual ~SignInSession() = default;
    virtual std::optional<SignedInUser> currentUser() const = 0;
    // The current identity token, renewed by the session when it has expired.
    virtual QCoro::Task<std::optional<QString>> idToken() = 0;

    // The session in force; nobody is signed in until a client installs itself.
    static SignInSession& current();
    static void setCurrent(SignInSession* session);
};
