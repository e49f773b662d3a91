#pragma once

#include "services/auth/firebase_auth_client.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class Page;
class QWidget;

// The screens' side of signing in: runs the account operations of
// Authentication and turns their outcomes into snack bars, toasts, the
// progress overlay and routes. Before every message or navigation it checks
// that the screen is still shown.
class SignInFlow
{
public:
    // Routes after the splash screen or a sign-in.
    static QCoro::Task<> checkUser(QPointer<Page> context, bool fromSplash);
    // The caller shows its message at once; the routing goes on by itself.
    static QCoro::Task<bool> signInWithEmail(QPointer<Page> context, QString email, QString password);
    static QCoro::Task<bool> createUserWithEmail(QPointer<Page> context, QString email, QString password);
    // A password for an address known through Google only: the server's record, then the reset e-mail.
    static QCoro::Task<> createEmailLinkPassword(QPointer<Page> context, QString email);
    static QCoro::Task<std::optional<SignedInUser>> signInWithGoogle(QPointer<Page> context);
    static QCoro::Task<> signOut(QPointer<Page> context);
    static QCoro::Task<std::optional<SignedInUser>> linkInWithGoogle(QPointer<Page> context);
    static QCoro::Task<std::optional<SignedInUser>> linkInWithApple(QPointer<Page> context);
    // False after a wrong password (with a toast saying so) or a failure.
    static QCoro::Task<bool> changeEmail(QString email, QString newEmail, QString password);
    static QCoro::Task<bool> changePassword(QString email, QString currentPassword, QString newPassword);
    static QCoro::Task<> deleteAccount(QPointer<Page> context);

    // A red-on-black snack bar for five seconds on the context's screen.
    static void customSnackBar(const QWidget* context, const QString& text);
};
