#pragma once

#include "services/auth/oauth_credential.h"
#include "services/auth/sign_in_session.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Completion;
class CredentialStore;

// Firebase Authentication over its public REST API. Keeps the signed-in user
// (refresh token in the platform's CredentialStore) across launches and renews
// the ID token before it expires. Failures throw FirebaseAuthException.
class FirebaseAuthClient : public QObject, public SignInSession
{
    Q_OBJECT
public:
    struct Settings
    {
        QString apiKey;
        QString emulatorHost; // "host:port"; empty = the hosted service
        std::chrono::milliseconds transferTimeout = std::chrono::seconds(30);

        static Settings fromDeployment();
    };

    // One sign-in method of the user, as the service reports it.
    struct ProviderInfo
    {
        QString providerId;
        QString uid; // the user's id at that provider
        QString email;
        QString displayName;
        QString photoUrl;
        QString phoneNumber;
    };

    using Clock = std::function<QDateTime()>;

    // The shared instance for the deployment's project, made the current
    // SignInSession when first used.
    static FirebaseAuthClient& instance();

    explicit FirebaseAuthClient(Settings settings, QObject* parent = nullptr);
    ~FirebaseAuthClient() override;

    // Time source for token expiry (tests move it forward).
    void setClock(Clock now);
    // Language of the e-mails the service sends; empty = the project's default.
    void setLanguageCode(QString languageCode);
    QString languageCode() const { return m_languageCode; }

    // Brings back the remembered user from the credential store alone; the
    // token is renewed when first needed, and a session the service has ended
    // is forgotten then.
    QCoro::Task<> restore();
    // Completes once a restore in flight has finished (at once when none is).
    QCoro::Task<> whenRestored();

    std::optional<SignedInUser> currentUser() const override { return m_user; }
    // Renews the token within five minutes of its expiry; absent when nobody
    // is signed in or no valid token can be had. Never throws.
    QCoro::Task<std::optional<QString>> idToken() override;

    QCoro::Task<SignedInUser> signInWithEmailAndPassword(QString email, QString password);
    QCoro::Task<SignedInUser> createUserWithEmailAndPassword(QString email, QString password);
    QCoro::Task<QStringList> fetchSignInMethodsForEmail(QString email);
    QCoro::Task<> sendPasswordResetEmail(QString email);
    // Sends the verification link to the new address; the address changes once it is opened.
    QCoro::Task<> verifyBeforeUpdateEmail(QString newEmail);
    // Absent when nobody is signed in.
    QCoro::Task<std::optional<QList<ProviderInfo>>> providerData();
    QCoro::Task<SignedInUser> linkWithEmailPassword(QString email, QString password);
    QCoro::Task<SignedInUser> signInWithCredential(OAuthCredential credential);
    QCoro::Task<SignedInUser> linkWithCredential(OAuthCredential credential);
    // "password" removes the password.
    QCoro::Task<> unlink(QString providerId);
    QCoro::Task<> reauthenticateWithPassword(QString email, QString password);
    QCoro::Task<> updatePassword(QString newPassword);
    QCoro::Task<> deleteAccount();
    QCoro::Task<> signOut();

signals:
    // The signed-in user (or their e-mail) changed, including sign-in and sign-out.
    void userChanged();

private:
    QUrl identityToolkitUrl(const QString& method) const;
    QUrl secureTokenUrl() const;
    QCoro::Task<QJsonObject> call(QString method, QJsonObject body);
    QCoro::Task<QJsonObject> callAsUser(QString method, QJsonObject body);
    QCoro::Task<QJsonObject> signInWithIdp(OAuthCredential credential, bool asUser);
    QCoro::Task<QString> freshIdToken();
    QCoro::Task<> refreshTokens();
    QCoro::Task<QJsonObject> reload();
    QCoro::Task<> assertLinked(QString providerId, bool expected);
    QCoro::Task<SignedInUser> adopt(QJsonObject answer);
    QCoro::Task<> persist();
    QCoro::Task<> forget();
    QCoro::Task<> adoptSaved(QString saved);
    void setUser(std::optional<SignedInUser> user);
    QDateTime now() const;
    bool tokenNeedsRenewal() const;

    Settings m_settings;
    Clock m_clock;
    QString m_languageCode;
    std::optional<SignedInUser> m_user;
    QString m_idToken;
    QString m_refreshToken;
    QDateTime m_expiresAt;
    std::shared_ptr<Completion> m_renewal;   // the renewal in flight, shared by concurrent callers
    std::shared_ptr<Completion> m_restoring; // the start-up restore, awaited before the first user check
};
