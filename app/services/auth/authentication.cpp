/*
 * Wraps the sign-in client and the platform's Google and Apple sign-in facilities in coroutines
 * that answer with a bool, a CheckedChange, an AuthOutcome or a route, and most of them catch
 * errors instead of throwing. Every call to the sign-in client goes through auth(), which returns
 * the client given to useClient or else the shared instance. Google sign-in shares one flag,
 * m_googleCancelled: cancelGoogleSignIn sets it, and signInWithGoogle clears it when it starts and
 * checks it around the browser step. The e-mail change and the password change first re-check the
 * password. The calls that make the service send mail set the mail language on the client
 * beforehand.
 */
#include "services/auth/authentication.h"

#include "helpers/logging.h"
#include "models/auth_users.h"
#include "platform/apple_sign_in.h"
#include "platform/connectivity.h"
#include "platform/google_sign_in.h"
#include "platform/platform_registry.h"
#include "services/auth/apple_nonce.h"
#include "services/auth/firebase_auth_exception.h"
#include "services/auth_user_service.h"
#include "services/user_process.h"

namespace {

// code and message stay empty unless given, and user stays unset, so only signedIn produces a Done
// outcome that carries a user.
AuthOutcome outcome(AuthOutcome::Status status, QString code = {}, QString message = {})
{
    AuthOutcome answer;
    answer.status = status;
    answer.code = std::move(code);
    answer.message = std::move(message);
    return answer;
}

AuthOutcome signedIn(SignedInUser user)
{
    AuthOutcome answer = outcome(AuthOutcome::Status::Done);
    answer.user = std::move(user);
    return answer;
}

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

// A function-local static is built on first use, so there is one per process.
Authentication& Authentication::instance()
{
    static Authentication authentication;
    return authentication;
}

// m_client is a QPointer, so a client given to useClient that is later destroyed reads as null
// here, and the shared instance takes over.
FirebaseAuthClient& Authentication::auth() const
{
    return m_client ? *m_client : FirebaseAuthClient::instance();
}

bool Authentication::hasCurrentUser() const
{
    return auth().currentUser().has_value();
}

QCoro::Task<std::optional<UserCheck>> Authentication::checkUser(bool fromSplash, std::function<bool()> stillWanted)
{
    try {
        // This is read before any await and comes from the local client, so it also works offline.
        const bool signedIn = hasCurrentUser();
        const bool online = co_await facility<Connectivity>().isOnline();
        // stillWanted is asked after each await, so a screen that left during the wait gets
        // nothing back and no route.
        if (!stillWanted())
            co_return std::nullopt;
        // Offline, the server is not asked. A remembered user goes to /home and anyone else goes
        // to /auth, both without arguments.
        if (!online)
            co_return UserCheck{signedIn ? QStringLiteral("/home") : QStringLiteral("/auth"), false, nullptr};
        if (!signedIn) {
            // With nobody signed in, only the splash is sent to /auth. Other callers get no route.
            if (fromSplash)
                co_return UserCheck{QStringLiteral("/auth"), false, nullptr};
            co_return std::nullopt;
        }
        const auto envelope = co_await AuthUserService::get();
        if (!stillWanted())
            co_return std::nullopt;
        // Renewing the remembered session's token found it ended (revoked, disabled, deleted).
        if (!hasCurrentUser())
            co_return UserCheck{QStringLiteral("/auth"), false, nullptr};
        UserCheck check{QStringLiteral("/home"), true, nullptr};
        // A missing envelope or record still leads to /home with arguments, only with a null
        // authUser.
        if (envelope && envelope->authUser)
            check.authUser = *envelope->authUser;
        co_return check;
    } catch (...) {
        // Any exception, including one from the connectivity check, falls back to /auth without
        // arguments.
        logCaught("Authentication::checkUser");
        co_return UserCheck{QStringLiteral("/auth"), false, nullptr};
    }
}

QCoro::Task<bool> Authentication::signInWithEmail(QString email, QString password)
{
    try {
        co_await auth().signInWithEmailAndPassword(email, password);
        co_return true;
    } catch (...) {
        logCaught("Authentication::signInWithEmail");
        co_return false;
    }
}

QCoro::Task<bool> Authentication::createUserWithEmail(QString email, QString password)
{
    try {
        co_await auth().createUserWithEmailAndPassword(email, password);
        co_return true;
    } catch (...) {
        logCaught("Authentication::createUserWithEmail");
        co_return false;
    }
}

QCoro::Task<bool> Authentication::createAccountRecord(QString email)
{
    // This call is not in a try, so an exception from UserProcess::post reaches the caller. An
    // empty answer gives false.
    const auto created = co_await UserProcess::post(email);
    co_return created.has_value();
}

QCoro::Task<bool> Authentication::resetPassword(QString email)
{
    // Always true: nobody learns here whether an address has an account.
    try {
        // The client keeps this code and sends it as a locale header on this call and on every
        // later call.
        auth().setLanguageCode(emailLanguage());
        co_await auth().sendPasswordResetEmail(email);
    } catch (...) {
        logCaught("Authentication::resetPassword: not sent");
    }
    co_return true;
}

QCoro::Task<std::optional<QStringList>> Authentication::getUserEmailInfo(QString email)
{
    // No answer, or one without the list, says nothing about the address: only a list
    // (empty for an unknown address) is an answer.
    const auto envelope = co_await UserProcess::put(email);
    if (!envelope || !envelope->providerSignIn)
        co_return std::nullopt;
    co_return *envelope->providerSignIn;
}

QCoro::Task<std::optional<QList<FirebaseAuthClient::ProviderInfo>>> Authentication::getUserEmailInfobyUid()
{
    // Absent when nobody is signed in. Otherwise the account is reloaded from the service, and the
    // service's errors reach the caller.
    co_return co_await auth().providerData();
}

void Authentication::cancelGoogleSignIn()
{
    // Also covers a press before the browser opened (the reachability check is still running).
    m_googleCancelled = true;
    // The cancel is also passed to the platform sign-in, which ends a browser step that is already
    // open.
    facility<GoogleSignIn>().cancel();
}

QCoro::Task<AuthOutcome> Authentication::signInWithGoogle()
{
    // Cleared here so that a cancel from an earlier attempt does not end this one. A cancel during
    // the reachability check below still counts.
    m_googleCancelled = false;
    const bool online = co_await facility<Connectivity>().isOnline();
    if (!online)
        co_return outcome(AuthOutcome::Status::Offline);
    try {
        QStringList scopes;
        scopes << QStringLiteral("email");
        std::optional<GoogleAccount> account;
        if (!m_googleCancelled)
            account = co_await facility<GoogleSignIn>().signIn(scopes);
        // A cancel that arrives while signIn is pending wins, even when the platform returned an
        // account.
        if (!account || m_googleCancelled)
            co_return outcome(AuthOutcome::Status::Cancelled);
        co_return signedIn(
            co_await auth().signInWithCredential(OAuthCredential::google(account->idToken, account->accessToken)));
    } catch (const FirebaseAuthException& error) {
        co_return outcome(AuthOutcome::Status::Rejected, error.code(), error.message());
    } catch (const PlatformError& error) {
        // Example: the code sign_in_failed with details mentioning keychain error becomes Failed
        // with the code keychain-unavailable. Any other platform error is Failed with an empty
        // code. The handlers are tried in order, so the specific types stay above std::exception.
        if (error.code() == QLatin1String("sign_in_failed") &&
            error.details().contains(QLatin1String("keychain error")))
            co_return outcome(AuthOutcome::Status::Failed, QStringLiteral("keychain-unavailable"), errorText(error));
        co_return outcome(AuthOutcome::Status::Failed, {}, errorText(error));
    } catch (const std::exception& error) {
        co_return outcome(AuthOutcome::Status::Failed, {}, errorText(error));
    }
}

QCoro::Task<> Authentication::signOut()
{
    try {
        co_await facility<GoogleSignIn>().disconnect();
    } catch (...) {
        // Revoking the Google grant is a courtesy; signing out goes on.
        logCaught("Sign-out: Google access not revoked");
    }
    // The two try blocks are separate, so a failed Google disconnect never keeps the local
    // sign-out from running.
    try {
        co_await auth().signOut();
    } catch (...) {
        logCaught("Sign-out: the sign-in client failed to forget the user");
    }
}

QCoro::Task<AuthOutcome> Authentication::linkWithGoogle()
{
    const bool online = co_await facility<Connectivity>().isOnline();
    if (!online)
        co_return outcome(AuthOutcome::Status::Offline);
    QStringList scopes;
    scopes << QStringLiteral("email");
    const auto account = co_await facility<GoogleSignIn>().signIn(scopes);
    // Also Cancelled when the user signed out while the browser was open, because there is no
    // account to link to.
    if (!account || !hasCurrentUser())
        co_return outcome(AuthOutcome::Status::Cancelled);
    try {
        co_return signedIn(
            co_await auth().linkWithCredential(OAuthCredential::google(account->idToken, account->accessToken)));
    } catch (const FirebaseAuthException& error) {
        co_return outcome(AuthOutcome::Status::Rejected, error.code(), error.message());
    } catch (const std::exception& error) {
        co_return outcome(AuthOutcome::Status::Failed, {}, errorText(error));
    }
}

QCoro::Task<AuthOutcome> Authentication::linkWithApple()
{
    // Both come from the same draw. Apple receives the hash, and the raw value later goes to the
    // sign-in service with the credential.
    const QString rawNonce = AppleNonce::generate();
    const QString hashedNonce = AppleNonce::sha256Hex(rawNonce);
    AppleSignIn& apple = facility<AppleSignIn>();
    // When Apple sign-in is not offered on this platform, the answer is Cancelled, so the screen
    // shows nothing.
    if (!apple.isAvailable())
        co_return outcome(AuthOutcome::Status::Cancelled);
    std::optional<AppleCredential> credential;
    try {
        QStringList scopes;
        scopes << QStringLiteral("email") << QStringLiteral("fullName");
        credential = co_await apple.signIn(scopes, hashedNonce);
    } catch (...) {
        // Cancelled or failed: nothing to tell the user.
        logCaught("Authentication::linkWithApple");
        co_return outcome(AuthOutcome::Status::Cancelled);
    }
    if (!credential || !hasCurrentUser())
        co_return outcome(AuthOutcome::Status::Cancelled);
    try {
        co_return signedIn(co_await auth().linkWithCredential(
            OAuthCredential::apple(credential->identityToken, credential->authorizationCode, rawNonce)));
    } catch (const FirebaseAuthException& error) {
        co_return outcome(AuthOutcome::Status::Rejected, error.code(), error.message());
    } catch (const std::exception& error) {
        co_return outcome(AuthOutcome::Status::Failed, {}, errorText(error));
    }
}

// With nobody signed in there is nothing to unlink, and the answer is still true.
QCoro::Task<bool> Authentication::unlinkWithGoogleOrApple(QString methodId)
{
    try {
        if (hasCurrentUser())
            co_await auth().unlink(methodId);
        co_return true;
    } catch (...) {
        logCaught("Authentication::unlinkWithGoogleOrApple");
        co_return false;
    }
}

QCoro::Task<bool> Authentication::linkWithEmail(QString email, QString password)
{
    try {
        co_await auth().linkWithEmailPassword(email, password);
        co_return true;
    } catch (...) {
        logCaught("Authentication::linkWithEmail");
        co_return false;
    }
}

QCoro::Task<bool> Authentication::reauthenticateEmail(QString email, QString password)
{
    try {
        auth().setLanguageCode(emailLanguage());
        co_await auth().reauthenticateWithPassword(email, password);
        co_return true;
    } catch (...) {
        logCaught("Authentication::reauthenticateEmail");
        co_return false;
    }
}

QCoro::Task<CheckedChange> Authentication::changeEmail(QString email, QString newEmail, QString password)
{
    // Any failed re-check answers WrongPassword, not only a wrong password, because
    // reauthenticateEmail turns every error into false.
    const bool confirmed = co_await reauthenticateEmail(email, password);
    if (!confirmed)
        co_return CheckedChange::WrongPassword;
    try {
        auth().setLanguageCode(emailLanguage());
        // This only asks the service to mail the new address. Done means that request was
        // accepted.
        co_await auth().verifyBeforeUpdateEmail(newEmail);
        co_return CheckedChange::Done;
    } catch (...) {
        logCaught("Authentication::changeEmail");
        co_return CheckedChange::Failed;
    }
}

QCoro::Task<CheckedChange> Authentication::changePassword(QString email, QString currentPassword, QString newPassword)
{
    const bool confirmed = co_await reauthenticateEmail(email, currentPassword);
    if (!confirmed)
        co_return CheckedChange::WrongPassword;
    try {
        co_await auth().updatePassword(newPassword);
        co_return CheckedChange::Done;
    } catch (...) {
        logCaught("Authentication::changePassword");
        co_return CheckedChange::Failed;
    }
}

QCoro::Task<QString> Authentication::deleteAccount()
{
    // Only std::exception is caught. On success the client has already forgotten the user, so the
    // empty string also means signed out.
    try {
        co_await auth().deleteAccount();
        co_return QString();
    } catch (const std::exception& error) {
        co_return errorText(error);
    }
}
