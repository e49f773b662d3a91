#pragma once

#include "services/auth/firebase_auth_client.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

class Page;
class QWidget;

// The application's contact with the sign-in service and the providers
// (Google, Apple): signs in and out, manages the account's sign-in methods,
// and decides which screen comes after the splash screen or a sign-in.
// Operations given a screen use it for feedback and navigation, and check
// before every navigation that the screen is still shown.
class Authentication : public QObject
{
    Q_OBJECT
public:
    static Authentication& instance();

    // The shared sign-in instance (or the one given to useClient).
    FirebaseAuthClient& auth() const;
    // Talks to another sign-in client from now on; nullptr goes back to the shared instance.
    void useClient(FirebaseAuthClient* client) { m_client = client; }

    QCoro::Task<> checkUser(QPointer<Page> context, bool fromSplash);
    QCoro::Task<bool> signInWithEmail(QPointer<Page> context, QString email, QString password);
    QCoro::Task<bool> createUserWithEmail(QPointer<Page> context, QString email, QString password);
    QCoro::Task<> createEmailLinkPassword(QPointer<Page> context, QString email);
    QCoro::Task<bool> resetPassword(QString email);
    // The sign-in methods of the address; absent when the server gave no usable answer.
    QCoro::Task<std::optional<QStringList>> getUserEmailInfo(QString email);
    QCoro::Task<std::optional<QList<FirebaseAuthClient::ProviderInfo>>> getUserEmailInfobyUid();
    QCoro::Task<std::optional<SignedInUser>> signInWithGoogle(QPointer<Page> context);
    // Ends a Google sign-in in progress as if the user had closed the browser.
    void cancelGoogleSignIn();
    QCoro::Task<> signOut(QPointer<Page> context);
    QCoro::Task<std::optional<SignedInUser>> linkInWithGoogle(QPointer<Page> context);
    QCoro::Task<std::optional<SignedInUser>> linkInWithApple(QPointer<Page> context);
    QCoro::Task<bool> unlinkWithGoogleOrApple(QString methodId);
    QCoro::Task<bool> linkWithEmail(QString email, QString password);
    QCoro::Task<bool> reauthenticateEmail(QString email, QString password);
    QCoro::Task<bool> changeEmail(QString email, QString newEmail, QString password);
    QCoro::Task<bool> changePassword(QString email, QString currentPassword, QString newPassword);
    QCoro::Task<> deleteAccount(QPointer<Page> context);

    // A red-on-black snack bar for five seconds on the context's screen.
    static void customSnackBar(const QWidget* context, const QString& text);

    bool hasCurrentUser() const;

    // The language of the e-mails the sign-in service sends.
    static QString emailLanguage() { return QStringLiteral("pt-BR"); }

private:
    QPointer<FirebaseAuthClient> m_client;
    bool m_googleCancelled = false;
};
