/*
 * Talks to the Firebase Auth REST endpoints over the application's shared network client and holds
 * one user's session in memory: the user, the short-lived ID token with its expiry, and the
 * refresh token. Only uid, email and the refresh token are written to the credential store.
 * Anonymous requests go through call. callAsUser first gets a current ID token through
 * freshIdToken and refreshTokens, and concurrent renewals share one Completion. Answers of
 * sign-in, link and password calls pass through adopt, which sets the user and saves the session,
 * while forget clears everything and removes the stored entry. restore loads the saved session
 * without touching the network. Because members can change or the object can vanish during any
 * await, coroutines keep a QPointer to themselves and check it with ensureAlive before they use
 * members again.
 */
#include "services/auth/firebase_auth_client.h"

#include "helpers/completion.h"
#include "helpers/http_helper.h"
#include "helpers/logging.h"
#include "platform/credential_store.h"
#include "platform/platform_registry.h"
#include "services/auth/firebase_auth_exception.h"
#include "utils/deployment_settings.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <exception>

using namespace std::chrono_literals;

namespace {

// This is the one store entry for the saved session, so only one user is remembered.
const QString kStoreKey = QStringLiteral("firebase.user");
// Tokens are renewed once fewer than five minutes of their lifetime remain, so a token that is
// handed out does not expire in flight.
constexpr auto kRenewBefore = 5min;

// Codes with which the token service says the session is over for good.
const QStringList kSessionEndedCodes = {
    QStringLiteral("invalid-refresh-token"), QStringLiteral("invalid-grant-type"),
    QStringLiteral("missing-refresh-token"), QStringLiteral("user-token-expired"),
    QStringLiteral("user-disabled"),         QStringLiteral("invalid-user-token"),
};

// The application's one network client: replies in flight must not outlive
// it when a sign-in client goes away, and it is never destroyed.
QNetworkAccessManager& network()
{
    return HttpHelper::client();
}

// Called after awaits that the client may not outlive. It throws app-deleted, so the caller sees
// an ordinary sign-in error instead of touching a destroyed object.
void ensureAlive(const QPointer<FirebaseAuthClient>& self)
{
    if (!self)
        throw FirebaseAuthException(QStringLiteral("app-deleted"), QStringLiteral("The sign-in client was closed."));
}

QCoro::Task<QJsonObject> send(QNetworkRequest request, QByteArray body)
{
    // The reply is owned here and deleted when the coroutine ends, on every path including a
    // throw.
    std::unique_ptr<QNetworkReply> reply(network().post(request, body));
    co_await reply.get();
    // A status of 0 means no HTTP status was read, which covers transport failures and time-outs.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No answer, a time-out, or an answer that is not the service's JSON.
    if (status == 0)
        throw FirebaseAuthException(QStringLiteral("network-request-failed"));
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (!document.isObject())
        throw FirebaseAuthException(QStringLiteral("network-request-failed"));
    const QJsonObject answer = document.object();
    // Example: a 400 answer whose error.message is set goes to fromServer. A 500 answer without a
    // message is reported as network-request-failed.
    if (status != 200) {
        const QString message =
            answer.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
        if (message.isEmpty())
            throw FirebaseAuthException(QStringLiteral("network-request-failed"));
        throw FirebaseAuthException::fromServer(message);
    }
    co_return answer;
}

// Builds the form-encoded postBody for signInWithIdp. Empty tokens and an empty nonce are left
// out, and providerId is always sent. Example: a credential with only an id token gives
// id_token=…&providerId=…, with the values percent-encoded and the names left as they are.
QByteArray postBodyOf(const OAuthCredential& credential)
{
    QList<QPair<QByteArray, QString>> fields;
    if (!credential.idToken.isEmpty())
        fields.append({"id_token", credential.idToken});
    if (!credential.accessToken.isEmpty())
        fields.append({"access_token", credential.accessToken});
    fields.append({"providerId", credential.providerId});
    if (!credential.rawNonce.isEmpty())
        fields.append({"nonce", credential.rawNonce});
    QByteArrayList parts;
    for (const auto& [name, value] : fields)
        parts << name + '=' + QUrl::toPercentEncoding(value);
    return parts.join('&');
}

// A missing key or a value that is not a string gives an empty string, and callers test for that.
QString stringOf(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

} // namespace

FirebaseAuthClient::Settings FirebaseAuthClient::Settings::fromDeployment()
{
    const auto& deployment = DeploymentSettings::current();
    Settings settings;
    settings.apiKey = deployment.firebase.apiKey;
    settings.emulatorHost = deployment.authEmulatorHost;
    return settings;
}

FirebaseAuthClient& FirebaseAuthClient::instance()
{
    // The client is created once and never deleted, and it is registered as SignInSession's
    // current client at the same time.
    static FirebaseAuthClient* client = [] {
        auto* created = new FirebaseAuthClient(Settings::fromDeployment());
        SignInSession::setCurrent(created);
        return created;
    }();
    return *client;
}

FirebaseAuthClient::FirebaseAuthClient(Settings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings))
{
}

FirebaseAuthClient::~FirebaseAuthClient()
{
    // The registration is removed only when this client is the registered one, so destroying
    // another client leaves the shared registration alone.
    if (&SignInSession::current() == this)
        SignInSession::setCurrent(nullptr);
}

void FirebaseAuthClient::setClock(Clock now)
{
    m_clock = std::move(now);
}

void FirebaseAuthClient::setLanguageCode(QString languageCode)
{
    m_languageCode = std::move(languageCode);
}

QDateTime FirebaseAuthClient::now() const
{
    // A clock set with setClock replaces the system time in every expiry check.
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

bool FirebaseAuthClient::tokenNeedsRenewal() const
{
    // Example: a token that expires at 12:00 is renewed from 11:55 on. With no token or no known
    // expiry, it is always renewed.
    return m_idToken.isEmpty() || !m_expiresAt.isValid() ||
           now().addSecs(std::chrono::seconds(kRenewBefore).count()) >= m_expiresAt;
}

QUrl FirebaseAuthClient::identityToolkitUrl(const QString& method) const
{
    // With an emulator host set, the plain-HTTP emulator path is used. The API key is sent either
    // way.
    const QString base =
        m_settings.emulatorHost.isEmpty()
            ? QStringLiteral("https://identitytoolkit.googleapis.com/v1/accounts:")
            : QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/accounts:").arg(m_settings.emulatorHost);
    QUrl url(base + method);
    url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(m_settings.apiKey)));
    return url;
}

QUrl FirebaseAuthClient::secureTokenUrl() const
{
    const QString base =
        m_settings.emulatorHost.isEmpty()
            ? QStringLiteral("https://securetoken.googleapis.com/v1/token")
            : QStringLiteral("http://%1/securetoken.googleapis.com/v1/token").arg(m_settings.emulatorHost);
    QUrl url(base);
    url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(m_settings.apiKey)));
    return url;
}

// Sends without any user token. The locale header appears only after setLanguageCode has been
// called, and then on every call.
QCoro::Task<QJsonObject> FirebaseAuthClient::call(QString method, QJsonObject body)
{
    QNetworkRequest request(identityToolkitUrl(method));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!m_languageCode.isEmpty())
        request.setRawHeader("X-Firebase-Locale", m_languageCode.toUtf8());
    request.setTransferTimeout(static_cast<int>(m_settings.transferTimeout.count()));
    co_return co_await send(std::move(request), QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QCoro::Task<QJsonObject> FirebaseAuthClient::callAsUser(QString method, QJsonObject body)
{
    QPointer<FirebaseAuthClient> self(this);
    // The token is fetched first, which may renew it. Its failure, such as no user or an ended
    // session, propagates before any request is sent.
    body.insert(QStringLiteral("idToken"), co_await freshIdToken());
    ensureAlive(self);
    // The exception is copied out of the handler because co_await is not allowed inside a catch
    // block.
    std::optional<FirebaseAuthException> failure;
    try {
        co_return co_await call(std::move(method), std::move(body));
    } catch (const FirebaseAuthException& e) {
        failure = e;
    }
    // The service no longer accepts this user's session: sign out here too.
    if (self &&
        (failure->code() == QLatin1String("user-token-expired") || failure->code() == QLatin1String("user-disabled")))
        co_await self->forget();
    // The original error is rethrown after the session is forgotten, so the caller still learns
    // why the call failed.
    throw *failure;
}

QCoro::Task<QString> FirebaseAuthClient::freshIdToken()
{
    if (!m_user)
        throw FirebaseAuthException(QStringLiteral("no-current-user"));
    QPointer<FirebaseAuthClient> self(this);
    if (tokenNeedsRenewal())
        co_await refreshTokens();
    ensureAlive(self);
    // refreshTokens can end the session and forget the user, so the user is checked again after
    // it.
    if (!self->m_user)
        throw FirebaseAuthException(QStringLiteral("no-current-user"));
    co_return QString(self->m_idToken);
}

QCoro::Task<> FirebaseAuthClient::refreshTokens()
{
    // m_renewal is set only while a renewal runs. Waiters receive the same exception_ptr, so they
    // all succeed or fail together with the renewal.
    if (m_renewal) {
        // Someone is renewing already: share their outcome.
        const auto pending = m_renewal;
        const std::any outcome = co_await pending->wait();
        if (const auto* failure = std::any_cast<std::exception_ptr>(&outcome); failure && *failure)
            std::rethrow_exception(*failure);
        co_return;
    }
    // An empty refresh token means nobody is signed in, or the session was forgotten.
    if (m_refreshToken.isEmpty())
        throw FirebaseAuthException(QStringLiteral("no-current-user"));

    const auto pending = std::make_shared<Completion>();
    m_renewal = pending;
    QPointer<FirebaseAuthClient> self(this);
    // Kept to tell whether the session was replaced or ended while the request was out.
    const QString usedToken = m_refreshToken;

    QNetworkRequest request(secureTokenUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(static_cast<int>(m_settings.transferTimeout.count()));
    const QByteArray body = "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(usedToken);

    std::exception_ptr failure;
    bool sessionEnded = false;
    try {
        const QJsonObject answer = co_await send(std::move(request), body);
        ensureAlive(self);
        const QString idToken = stringOf(answer, "id_token");
        if (idToken.isEmpty())
            throw FirebaseAuthException(QStringLiteral("internal-error"));
        // Signed out or in as someone else meanwhile: this answer is stale.
        if (self->m_refreshToken == usedToken) {
            self->m_idToken = idToken;
            if (const QString rotated = stringOf(answer, "refresh_token"); !rotated.isEmpty())
                self->m_refreshToken = rotated;
            // expires_in is a count of seconds in a string. Example: "3600" sets the expiry one
            // hour from now. A non-numeric value gives 0, so the token counts as expired at once.
            self->m_expiresAt = self->now().addSecs(stringOf(answer, "expires_in").toLongLong());
        }
    } catch (const FirebaseAuthException& e) {
        failure = std::current_exception();
        // Only the listed codes end the session. A network failure keeps the refresh token for a
        // later try.
        sessionEnded = kSessionEndedCodes.contains(e.code());
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // Cleared before forget or persist awaits, so a call made during them starts a new renewal
        // instead of waiting on this one.
        self->m_renewal.reset();
        // The session is forgotten only while it is still the one whose token was refused, so a
        // sign-in made during the request survives.
        if (sessionEnded && self->m_refreshToken == usedToken)
            co_await self->forget();
        else if (!failure)
            co_await self->persist();
    }
    // Completed even when the client is gone, so waiters are never left hanging.
    pending->complete(failure);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<std::optional<QString>> FirebaseAuthClient::idToken()
{
    if (!m_user)
        co_return std::nullopt;
    if (!tokenNeedsRenewal())
        co_return QString(m_idToken);
    QPointer<FirebaseAuthClient> self(this);
    try {
        co_await refreshTokens();
    } catch (...) {
        // Offline or rejected; a token still within its lifetime serves on.
        logCaught("FirebaseAuthClient::idToken: not renewed");
    }
    // After a failed renewal, the old token is still returned while it has not expired. Example: a
    // renewal at 11:56 fails offline, and the token that expires at 12:00 is still handed out.
    if (!self || !self->m_user || self->m_idToken.isEmpty() || self->now() >= self->m_expiresAt)
        co_return std::nullopt;
    co_return QString(self->m_idToken);
}

QCoro::Task<SignedInUser> FirebaseAuthClient::adopt(QJsonObject answer)
{
    const QString uid = stringOf(answer, "localId");
    const QString idToken = stringOf(answer, "idToken");
    const QString refreshToken = stringOf(answer, "refreshToken");
    // All three values are required. A partial answer changes nothing and reports internal-error.
    if (uid.isEmpty() || idToken.isEmpty() || refreshToken.isEmpty())
        throw FirebaseAuthException(QStringLiteral("internal-error"));
    m_idToken = idToken;
    m_refreshToken = refreshToken;
    m_expiresAt = now().addSecs(stringOf(answer, "expiresIn").toLongLong());
    SignedInUser user{uid, stringOf(answer, "email")};
    // The user is set before persist runs, because persist writes nothing without a user.
    setUser(user);
    co_await persist();
    co_return user;
}

QCoro::Task<> FirebaseAuthClient::persist()
{
    // Nothing is written without a user and a refresh token, and the ID token is never saved.
    if (!m_user || m_refreshToken.isEmpty())
        co_return;
    const QJsonObject saved{{QStringLiteral("uid"), m_user->uid},
                            {QStringLiteral("email"), m_user->email},
                            {QStringLiteral("refreshToken"), m_refreshToken}};
    // A store that refuses leaves the user signed in for this run only.
    co_await facility<CredentialStore>().write(kStoreKey,
                                               QString::fromUtf8(QJsonDocument(saved).toJson(QJsonDocument::Compact)));
}

QCoro::Task<> FirebaseAuthClient::forget()
{
    // Memory is cleared before the store is touched, so the process is signed out even if removing
    // the stored entry fails.
    m_idToken.clear();
    m_refreshToken.clear();
    m_expiresAt = {};
    setUser(std::nullopt);
    co_await facility<CredentialStore>().remove(kStoreKey);
}

void FirebaseAuthClient::setUser(std::optional<SignedInUser> user)
{
    // Only a change of presence, uid or email counts. Setting the same user again emits nothing
    // and keeps the stored answers.
    const bool changed =
        user.has_value() != m_user.has_value() || (user && (user->uid != m_user->uid || user->email != m_user->email));
    m_user = std::move(user);
    if (!changed)
        return;
    // Answers kept on disk belong to whoever is signed in, and go when they sign out.
    HttpHelper::keepAnswersFor(m_user ? std::optional<QString>(m_user->uid) : std::nullopt);
    emit userChanged();
}

QCoro::Task<> FirebaseAuthClient::restore()
{
    // Only the credential store is read: the token is renewed when first asked
    // for, so a slow or absent network never holds up the start.
    const auto pending = std::make_shared<Completion>();
    // Set before the first await, so a whenRestored call made right after restore starts already
    // waits for it.
    m_restoring = pending;
    QPointer<FirebaseAuthClient> self(this);
    std::exception_ptr failure;
    try {
        const std::optional<QString> saved = co_await facility<CredentialStore>().read(kStoreKey);
        if (self && saved)
            co_await self->adoptSaved(*saved);
    } catch (...) {
        failure = std::current_exception();
    }
    // Completed without the error, so waiters in whenRestored resume either way. Only the caller
    // of restore sees the failure.
    pending->complete();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> FirebaseAuthClient::adoptSaved(QString saved)
{
    // An unreadable entry parses to an empty object, which is treated like one without a uid or
    // refresh token: the session is forgotten and the store entry removed.
    const QJsonObject entry = QJsonDocument::fromJson(saved.toUtf8()).object();
    const QString uid = stringOf(entry, "uid");
    const QString refreshToken = stringOf(entry, "refreshToken");
    if (uid.isEmpty() || refreshToken.isEmpty()) {
        co_await forget();
        co_return;
    }
    // No ID token is kept on disk, so the first token request renews it.
    m_idToken.clear();
    m_expiresAt = {};
    m_refreshToken = refreshToken;
    setUser(SignedInUser{uid, stringOf(entry, "email")});
}

QCoro::Task<> FirebaseAuthClient::whenRestored()
{
    // Returns at once when restore never ran or has already finished.
    if (const auto pending = m_restoring; pending && !pending->isDone())
        co_await pending->wait();
}

QCoro::Task<QJsonObject> FirebaseAuthClient::reload()
{
    QPointer<FirebaseAuthClient> self(this);
    const QJsonObject answer = co_await callAsUser(QStringLiteral("lookup"), QJsonObject());
    ensureAlive(self);
    const QJsonObject account = answer.value(QStringLiteral("users")).toArray().first().toObject();
    if (stringOf(account, "localId").isEmpty())
        throw FirebaseAuthException(QStringLiteral("internal-error"));
    // The email is taken from the service only when the same user is still signed in. The account
    // is returned either way.
    if (self->m_user && self->m_user->uid == stringOf(account, "localId")) {
        self->setUser(SignedInUser{self->m_user->uid, stringOf(account, "email")});
        co_await self->persist();
    }
    co_return account;
}

QCoro::Task<> FirebaseAuthClient::assertLinked(QString providerId, bool expected)
{
    const QJsonObject account = co_await reload();
    bool linked = false;
    for (const QJsonValue& entry : account.value(QStringLiteral("providerUserInfo")).toArray())
        linked = linked || stringOf(entry.toObject(), "providerId") == providerId;
    // Example: linking a provider whose providerId is already listed in providerUserInfo throws
    // provider-already-linked. Unlinking one that is not listed throws no-such-provider.
    if (linked != expected)
        throw FirebaseAuthException(expected ? QStringLiteral("no-such-provider")
                                             : QStringLiteral("provider-already-linked"));
}

QCoro::Task<SignedInUser> FirebaseAuthClient::signInWithEmailAndPassword(QString email, QString password)
{
    QPointer<FirebaseAuthClient> self(this);
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("returnSecureToken"), true}};
    const QJsonObject answer = co_await call(QStringLiteral("signInWithPassword"), body);
    ensureAlive(self);
    co_return co_await self->adopt(answer);
}

QCoro::Task<SignedInUser> FirebaseAuthClient::createUserWithEmailAndPassword(QString email, QString password)
{
    QPointer<FirebaseAuthClient> self(this);
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("returnSecureToken"), true}};
    const QJsonObject answer = co_await call(QStringLiteral("signUp"), body);
    ensureAlive(self);
    co_return co_await self->adopt(answer);
}

QCoro::Task<QStringList> FirebaseAuthClient::fetchSignInMethodsForEmail(QString email)
{
    // Desktop apps have no page URL; the SDKs send this one outside web pages.
    const QJsonObject body{{QStringLiteral("identifier"), email},
                           {QStringLiteral("continueUri"), QStringLiteral("http://localhost")}};
    const QJsonObject answer = co_await call(QStringLiteral("createAuthUri"), body);
    QStringList methods;
    // A missing signinMethods key gives an empty list.
    for (const QJsonValue& method : answer.value(QStringLiteral("signinMethods")).toArray())
        methods << method.toString();
    co_return methods;
}

QCoro::Task<> FirebaseAuthClient::sendPasswordResetEmail(QString email)
{
    const QJsonObject body{{QStringLiteral("requestType"), QStringLiteral("PASSWORD_RESET")},
                           {QStringLiteral("email"), email}};
    co_await call(QStringLiteral("sendOobCode"), body);
}

QCoro::Task<> FirebaseAuthClient::verifyBeforeUpdateEmail(QString newEmail)
{
    const QJsonObject body{{QStringLiteral("requestType"), QStringLiteral("VERIFY_AND_CHANGE_EMAIL")},
                           {QStringLiteral("newEmail"), newEmail}};
    co_await callAsUser(QStringLiteral("sendOobCode"), body);
}

QCoro::Task<std::optional<QList<FirebaseAuthClient::ProviderInfo>>> FirebaseAuthClient::providerData()
{
    if (!m_user)
        co_return std::nullopt;
    const QJsonObject account = co_await reload();
    QList<ProviderInfo> providers;
    for (const QJsonValue& value : account.value(QStringLiteral("providerUserInfo")).toArray()) {
        const QJsonObject entry = value.toObject();
        providers.append({stringOf(entry, "providerId"), stringOf(entry, "rawId"), stringOf(entry, "email"),
                          stringOf(entry, "displayName"), stringOf(entry, "photoUrl"), stringOf(entry, "phoneNumber")});
    }
    co_return providers;
}

QCoro::Task<SignedInUser> FirebaseAuthClient::linkWithEmailPassword(QString email, QString password)
{
    QPointer<FirebaseAuthClient> self(this);
    // Refused before anything is sent when the account already has a password provider.
    co_await assertLinked(QStringLiteral("password"), false);
    ensureAlive(self);
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("returnSecureToken"), true}};
    // Adding a password retires the old ID token; the answer carries new ones.
    const QJsonObject answer = co_await self->callAsUser(QStringLiteral("update"), body);
    ensureAlive(self);
    co_return co_await self->adopt(answer);
}

QCoro::Task<QJsonObject> FirebaseAuthClient::signInWithIdp(OAuthCredential credential, bool asUser)
{
    QJsonObject body{{QStringLiteral("postBody"), QString::fromLatin1(postBodyOf(credential))},
                     {QStringLiteral("requestUri"), QStringLiteral("http://localhost")},
                     {QStringLiteral("returnSecureToken"), true},
                     {QStringLiteral("returnIdpCredential"), true}};
    QJsonObject answer;
    // With the user's ID token the service links instead of signing in.
    if (asUser) {
        answer = co_await callAsUser(QStringLiteral("signInWithIdp"), body);
    } else {
        answer = co_await call(QStringLiteral("signInWithIdp"), body);
    }
    // Both of these arrive with HTTP 200.
    if (answer.contains(QStringLiteral("needConfirmation")))
        throw FirebaseAuthException(QStringLiteral("account-exists-with-different-credential"));
    if (const QString error = stringOf(answer, "errorMessage"); !error.isEmpty())
        throw FirebaseAuthException::fromServer(error);
    co_return answer;
}

QCoro::Task<SignedInUser> FirebaseAuthClient::signInWithCredential(OAuthCredential credential)
{
    QPointer<FirebaseAuthClient> self(this);
    const QJsonObject answer = co_await signInWithIdp(std::move(credential), false);
    ensureAlive(self);
    co_return co_await self->adopt(answer);
}

QCoro::Task<SignedInUser> FirebaseAuthClient::linkWithCredential(OAuthCredential credential)
{
    QPointer<FirebaseAuthClient> self(this);
    // Linking needs a signed-in user whose ID token goes with the request.
    if (!m_user)
        throw FirebaseAuthException(QStringLiteral("no-current-user"));
    co_await assertLinked(credential.providerId, false);
    ensureAlive(self);
    const QJsonObject answer = co_await self->signInWithIdp(std::move(credential), true);
    ensureAlive(self);
    co_return co_await self->adopt(answer);
}

QCoro::Task<> FirebaseAuthClient::unlink(QString providerId)
{
    QPointer<FirebaseAuthClient> self(this);
    co_await assertLinked(providerId, true);
    ensureAlive(self);
    QJsonObject body{{QStringLiteral("deleteProvider"), QJsonArray{providerId}}};
    co_await self->callAsUser(QStringLiteral("update"), body);
}

QCoro::Task<> FirebaseAuthClient::reauthenticateWithPassword(QString email, QString password)
{
    if (!m_user)
        throw FirebaseAuthException(QStringLiteral("no-current-user"));
    QPointer<FirebaseAuthClient> self(this);
    // Remembered so that the answer can be accepted only for the same account that was signed in
    // before.
    const QString uid = m_user->uid;
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("returnSecureToken"), true}};
    QJsonObject answer;
    try {
        answer = co_await call(QStringLiteral("signInWithPassword"), body);
    } catch (const FirebaseAuthException& e) {
        // An address without any account also reads as user-mismatch.
        if (e.code() == QLatin1String("user-not-found"))
            throw FirebaseAuthException(QStringLiteral("user-mismatch"));
        throw;
    }
    ensureAlive(self);
    // Example: the correct password of another account throws user-mismatch here, and the current
    // session stays as it was.
    if (!self->m_user || self->m_user->uid != uid || stringOf(answer, "localId") != uid)
        throw FirebaseAuthException(QStringLiteral("user-mismatch"));
    co_await self->adopt(answer);
}

QCoro::Task<> FirebaseAuthClient::updatePassword(QString newPassword)
{
    QPointer<FirebaseAuthClient> self(this);
    const QJsonObject body{{QStringLiteral("password"), newPassword}, {QStringLiteral("returnSecureToken"), true}};
    const QJsonObject answer = co_await callAsUser(QStringLiteral("update"), body);
    ensureAlive(self);
    // The update answer carries new tokens, and adopt stores them.
    co_await self->adopt(answer);
}

QCoro::Task<> FirebaseAuthClient::deleteAccount()
{
    QPointer<FirebaseAuthClient> self(this);
    co_await callAsUser(QStringLiteral("delete"), QJsonObject());
    // forget runs only after the service accepted the deletion. If the call throws, this step is
    // skipped.
    if (self)
        co_await self->forget();
}

QCoro::Task<> FirebaseAuthClient::signOut()
{
    // Local only: the session is cleared here and in the store, and nothing is sent to the
    // service.
    co_await forget();
}
