/*
 * Sits between the sign-in screens and the Authentication singleton: each SignInFlow function
 * awaits a service call, then turns its result into a history replacement or a message. Page-bound
 * effects go through helpers that first check Page::isShown on the QPointer, so a page destroyed
 * or left during the await gets nothing. checkUser picks the route after a sign-in. The e-mail
 * sign-in and creation functions launch it without awaiting it, while the Google sign-in awaits it
 * before returning.
 */
#include "views/auth/sign_in_flow.h"

#include "helpers/async.h"
#include "router/navigator.h"
#include "router/page.h"
#include "router/screen_arguments.h"
#include "services/auth/authentication.h"
#include "utils/colors.h"
#include "widgets/busy_scope.h"
#include "widgets/overlay_layer.h"
#include "widgets/overlay_toast.h"
#include "widgets/progress_overlay.h"
#include "widgets/snackbar.h"

namespace {

Authentication& service()
{
    return Authentication::instance();
}

void replaceHistory(const QPointer<Page>& context, const QString& route, std::any arguments = {})
{
    if (Page::isShown(context))
        context->navigator()->replaceAll(route, std::move(arguments));
}

void snackbar(const QPointer<Page>& context, const QString& text)
{
    if (Page::isShown(context))
        showSnackbar(context, text);
}

void overlayToast(const QPointer<Page>& context, const QString& text)
{
    if (!Page::isShown(context))
        return;
    OverlayToast toast;
    toast.init(context);
    toast.show(text);
}

// The routing after a sign-in goes on by itself, on the screen that asked for it.
void routeAfterSignIn(const QPointer<Page>& context)
{
    // The check is launched rather than awaited, so the caller gets its result without waiting for
    // routing, and fromSplash is false here.
    if (service().hasCurrentUser() && Page::isShown(context))
        launch(context, SignInFlow::checkUser(context, false), "SignInFlow::checkUser");
}

// Done gives true, and WrongPassword shows a toast and gives false. Every other change gives false
// with no message.
bool passwordChecked(CheckedChange change)
{
    if (change == CheckedChange::WrongPassword)
        ProgressOverlay::toast(QStringLiteral("Erro na senha"));
    return change == CheckedChange::Done;
}

} // namespace

// Shows a 5-second black snack bar in the alert text colour, used here for the Apple messages.
void SignInFlow::customSnackBar(const QWidget* context, const QString& text)
{
    SnackbarStyle style;
    style.durationMs = 5000;
    style.background = colors::blackColor;
    style.textColor = colors::onPrimaryAlertColor;
    style.letterSpacing = 0.5;
    Snackbar::show(context, text, style);
}

QCoro::Task<> SignInFlow::checkUser(QPointer<Page> context, bool fromSplash)
{
    // The predicate is handed to the service so it can check whether the asking page is still
    // shown.
    auto check = service().checkUser(fromSplash, [context] { return Page::isShown(context); });
    const std::optional<UserCheck> leads = co_await std::move(check);
    // An empty result leaves the history as it is.
    if (!leads)
        co_return;
    if (!leads->withArguments) {
        replaceHistory(context, leads->route);
        co_return;
    }
    // The user is passed as a shared ScreenArguments inside the std::any that replaceAll receives.
    auto arguments = std::make_shared<ScreenArguments>();
    arguments->authUser = leads->authUser;
    replaceHistory(context, leads->route, arguments);
}

QCoro::Task<bool> SignInFlow::signInWithEmail(QPointer<Page> context, QString email, QString password)
{
    const bool signedIn = co_await service().signInWithEmail(email, password);
    // This runs whatever the result, and it only routes when the service now has a current user.
    routeAfterSignIn(context);
    co_return signedIn;
}

QCoro::Task<bool> SignInFlow::createUserWithEmail(QPointer<Page> context, QString email, QString password)
{
    const bool created = co_await service().createUserWithEmail(email, password);
    routeAfterSignIn(context);
    co_return created;
}

QCoro::Task<> SignInFlow::createEmailLinkPassword(QPointer<Page> context, QString email)
{
    BusyFlag creating;
    try {
        BusyScope busy(creating, QStringLiteral("Criando conta..."));
        // The trimmed address is used for the record, for the reset e-mail and in the message.
        const QString trimmed = email.trimmed();
        const bool created = co_await service().createAccountRecord(trimmed);
        // The busy scope ends once the record is made or refused, before both the message and the
        // reset call.
        busy.release();
        if (!created) {
            snackbar(context, QStringLiteral("Não foi possível criar a conta. Tente novamente mais tarde."));
            co_return;
        }
        co_await service().resetPassword(trimmed);
        snackbar(context, QStringLiteral("Enviamos as instruções para criar sua senha no e-mail:\n") + trimmed);
    } catch (...) {
        // Any exception from either call ends in the same generic message.
        snackbar(context, QStringLiteral("Ocorreu um erro inesperado. Tente novamente."));
    }
}

QCoro::Task<std::optional<SignedInUser>> SignInFlow::signInWithGoogle(QPointer<Page> context)
{
    // Done shows a message and then awaits checkUser, so the caller sees the user only after
    // routing. Every other status returns nullopt after its message.
    const AuthOutcome outcome = co_await service().signInWithGoogle();
    switch (outcome.status) {
    case AuthOutcome::Status::Done:
        snackbar(context, QStringLiteral("Conexão bem sucedida"));
        co_await checkUser(context, false);
        co_return outcome.user;
    case AuthOutcome::Status::Offline:
        snackbar(context, QStringLiteral("Sem conexão com a internet"));
        break;
    case AuthOutcome::Status::Cancelled:
        snackbar(context, QStringLiteral("Login cancelado pelo usuário."));
        break;
    case AuthOutcome::Status::Rejected:
        // Two known codes get fixed texts, and any other code shows the service's message after a
        // fixed prefix.
        if (outcome.code == QLatin1String("account-exists-with-different-credential"))
            snackbar(context, QStringLiteral("Essa conta já existe com uma credencial diferente."));
        else if (outcome.code == QLatin1String("invalid-credential"))
            snackbar(context, QStringLiteral("Credencial inválida. Tente novamente."));
        else
            snackbar(context, QStringLiteral("Erro de autenticação: ") + outcome.message);
        break;
    case AuthOutcome::Status::Failed:
        if (outcome.code == QLatin1String("keychain-unavailable"))
            snackbar(context, QStringLiteral("Não foi possível acessar o Keychain do macOS.\n"
                                             "Você pode entrar usando seu email e senha como alternativa"));
        else
            snackbar(context, QStringLiteral("Erro inesperado: ") + outcome.message);
        break;
    }
    co_return std::nullopt;
}

QCoro::Task<> SignInFlow::signOut(QPointer<Page> context)
{
    co_await service().signOut();
    replaceHistory(context, QStringLiteral("/"));
}

QCoro::Task<std::optional<SignedInUser>> SignInFlow::linkInWithGoogle(QPointer<Page> context)
{
    // Linking reports success with an overlay toast instead of a snack bar.
    const AuthOutcome outcome = co_await service().linkWithGoogle();
    switch (outcome.status) {
    case AuthOutcome::Status::Done:
        overlayToast(context, QStringLiteral("Vinculado a conta Google"));
        co_return outcome.user;
    case AuthOutcome::Status::Offline:
        snackbar(context, QStringLiteral("Sem conexão com a internet"));
        break;
    // Cancelled stays silent, and a Rejected outcome with any other code is silent too.
    case AuthOutcome::Status::Cancelled:
        break;
    case AuthOutcome::Status::Rejected:
        if (outcome.code == QLatin1String("account-exists-with-different-credential"))
            overlayToast(context, QStringLiteral("The account already exists with a different credential."));
        else if (outcome.code == QLatin1String("invalid-credential"))
            overlayToast(context, QStringLiteral("Error occurred while accessing credentials. Try again."));
        break;
    case AuthOutcome::Status::Failed:
        overlayToast(context,
                     QStringLiteral("Error occurred using Google Sign-In. Try again. Erro: ") + outcome.message);
        break;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<SignedInUser>> SignInFlow::linkInWithApple(QPointer<Page> context)
{
    const AuthOutcome outcome = co_await service().linkWithApple();
    switch (outcome.status) {
    case AuthOutcome::Status::Done:
        overlayToast(context, QStringLiteral("Vinculado a conta Apple"));
        co_return outcome.user;
    // Offline and Cancelled end with no message, while Rejected and Failed use customSnackBar's
    // style.
    case AuthOutcome::Status::Offline:
    case AuthOutcome::Status::Cancelled:
        break;
    case AuthOutcome::Status::Rejected:
        if (outcome.code == QLatin1String("account-exists-with-different-credential"))
            customSnackBar(context, QStringLiteral("The account already exists with a different credential."));
        else if (outcome.code == QLatin1String("invalid-credential"))
            customSnackBar(context, QStringLiteral("Error occurred while accessing credentials. Try again."));
        break;
    case AuthOutcome::Status::Failed:
        customSnackBar(context,
                       QStringLiteral("Error occurred using Apple Sign-In. Try again. Erro: ") + outcome.message);
        break;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> SignInFlow::changeEmail(QString email, QString newEmail, QString password)
{
    // passwordChecked turns the change into the returned bool, showing a toast for a wrong
    // password.
    co_return passwordChecked(co_await service().changeEmail(email, newEmail, password));
}

QCoro::Task<bool> SignInFlow::changePassword(QString email, QString currentPassword, QString newPassword)
{
    co_return passwordChecked(co_await service().changePassword(email, currentPassword, newPassword));
}

QCoro::Task<> SignInFlow::deleteAccount(QPointer<Page> context)
{
    // With no signed-in user, nothing is deleted and no sign-out happens.
    if (!service().hasCurrentUser())
        co_return;
    // The sign-out below replaces the screen at once: the failure is shown on the window.
    const QPointer<QWidget> window = Page::isShown(context) ? OverlayLayer::hostFor(context) : nullptr;
    const QString failure = co_await service().deleteAccount();
    // The sign-out runs whether or not the deletion failed, and an empty failure text means
    // success.
    co_await signOut(context);
    if (!failure.isEmpty() && window)
        showSnackbar(window, failure);
}
