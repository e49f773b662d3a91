#pragma once

#include "services/auth/firebase_auth_client.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AuthUsers;

// What a sign-in or link attempt came to. The screens choose their words by it.
struct AuthOutcome
{
    enum class Status {
        Done,      // signed in or linked: `user` is set
        Offline,   // no network: nothing was tried
        Cancelled, // the user gave up, or there was nothing to do
        Rejected,  // the sign-in service said no: its `code` and `message`
        Failed,    // anything else: `message` is the error's text; `code` is
                   // "keychain-unavailable" when the system keychain failed
    };
    Status status = Status::Cancelled;
    QString code;
    QString message;
    std::optional<SignedInUser> user;

    bool done() const { return status == Status::Done; }
};

// Where the user check leads: the route, and whether the route is given
// screen arguments (with the server's user record when it answered).
struct UserCheck
{
    QString route;
    bool withArguments = false;
    std::shared_ptr<AuthUsers> authUser;
};

// The answer of a password check followed by a change.
enum class CheckedChange { Done, WrongPassword, Failed };

// The application's contact with the sign-in service and the providers
// (Google, Apple): signs in and out, manages the account's sign-in methods and
// decides where the user check leads. It shows nothing: it answers outcomes,
// and the sign-in flow of the screens turns them into messages and routes.
class Authentication : public QObject
{
    Q_OBJECT
public:
    static Authentication& instance();

    // The shared sign-in instance (or the one given to useClient).
    FirebaseAuthClient& auth() const;
    // Talks to another sign-in client from now on; nullptr goes back to the shared instance.
    void useClient(FirebaseAuthClient* client) { m_client = client; }

    // Absent when `stillWanted` turned false during the check (its screen left),
    // or when the check leads nowhere (nobody signed in, not from the splash).
    QCoro::Task<std::optional<UserCheck>> checkUser(bool fromSplash, std::function<bool()> stillWanted);
    QCoro::Task<bool> signInWithEmail(QString email, QString password);
    QCoro::Task<bool> createUserWithEmail(QString email, QString password);
    // The server's record of an account for an address known through Google only.
    QCoro::Task<bool> createAccountRecord(QString email);
    QCoro::Task<bool> resetPassword(QString email);
    // The sign-in methods of the address; absent when the server gave no usable answer.
    QCoro::Task<std::optional<QStringList>> getUserEmailInfo(QString email);
    QCoro::Task<std::optional<QList<FirebaseAuthClient::ProviderInfo>>> getUserEmailInfobyUid();
    QCoro::Task<AuthOutcome> signInWithGoogle();
    // Ends a Google sign-in in progress as if the user had closed the browser.
    void cancelGoogleSignIn();
    QCoro::Task<> signOut();
    // Errors of Google's own sign-in reach the caller.
    QCoro::Task<AuthOutcome> linkWithGoogle();
    QCoro::Task<AuthOutcome> linkWithApple();
    QCoro::Task<bool> unlinkWithGoogleOrApple(QString methodId);
    QCoro::Task<bool> linkWithEmail(QString email, QString password);
    QCoro::Task<bool> reauthenticateEmail(QString email, QString password);
    QCoro::Task<CheckedChange> changeEmail(QString email, QString newEmail, QString password);
    QCoro::Task<CheckedChange> changePassword(QString email, QString currentPassword, QString newPassword);
    // The reason the service gave when it refused; empty once the account is gone.
    QCoro::Task<QString> deleteAccount();

    bool hasCurrentUser() const;

    // The language of the e-mails the sign-in service sends.
    static QString emailLanguage() { return QStringLiteral("pt-BR"); }

private:
    QPointer<FirebaseAuthClient> m_client;
    bool m_googleCancelled = false;
};
