#include "services/auth/authentication.h"

#include "platform/apple_sign_in.h"
#include "platform/connectivity.h"
#include "platform/google_sign_in.h"
#include "platform/platform_registry.h"
#include "router/navigator.h"
#include "router/page.h"
#include "router/screen_arguments.h"
#include "services/auth/apple_nonce.h"
#include "services/auth/firebase_auth_exception.h"
#include "services/auth_user_service.h"
#include "services/user_process.h"
#include "widgets/overlay_layer.h"
#include "widgets/overlay_toast.h"
#include "widgets/progress_overlay.h"
#include "widgets/snackbar.h"

#include <QDebug>

namespace {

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

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

Authentication& Authentication::instance()
{
    static Authentication authentication;
    return authentication;
}

FirebaseAuthClient& Authentication::auth() const
{
    return m_client ? *m_client : FirebaseAuthClient::instance();
}

bool Authentication::hasCurrentUser() const
{
    return auth().currentUser().has_value();
}

void Authentication::customSnackBar(const QWidget* context, const QString& text)
{
    SnackbarStyle style;
    style.durationMs = 5000;
    style.background = Qt::black;
    style.textColor = QColor(0xFF, 0x52, 0x52); // red accent
    style.letterSpacing = 0.5;
    Snackbar::show(context, text, style);
}

QCoro::Task<> Authentication::checkUser(QPointer<Page> context, bool fromSplash)
{
    try {
        const bool signedIn = hasCurrentUser();
        const bool online = co_await facility<Connectivity>().isOnline();
        if (!Page::isShown(context))
            co_return;
        if (!online) {
            replaceHistory(context, signedIn ? QStringLiteral("/home") : QStringLiteral("/auth"));
            co_return;
        }
        if (!signedIn) {
            if (fromSplash)
                replaceHistory(context, QStringLiteral("/auth"));
            co_return;
        }
        const auto envelope = co_await AuthUserService::get();
        if (!Page::isShown(context))
            co_return;
        // Renewing the remembered session's token found it ended (revoked, disabled, deleted).
        if (!hasCurrentUser()) {
            replaceHistory(context, QStringLiteral("/auth"));
            co_return;
        }
        auto arguments = std::make_shared<ScreenArguments>();
        if (envelope && envelope->authUser)
            arguments->authUser = *envelope->authUser;
        replaceHistory(context, QStringLiteral("/home"), arguments);
    } catch (...) {
        replaceHistory(context, QStringLiteral("/auth"));
    }
}

QCoro::Task<bool> Authentication::signInWithEmail(QPointer<Page> context, QString email, QString password)
{
    bool signedIn = false;
    try {
        co_await auth().signInWithEmailAndPassword(email, password);
        signedIn = true;
    } catch (...) {
        signedIn = false;
    }
    // The caller shows its message at once; the routing goes on by itself.
    if (hasCurrentUser() && Page::isShown(context))
        checkUser(context, false);
    co_return signedIn;
}

QCoro::Task<bool> Authentication::createUserWithEmail(QPointer<Page> context, QString email, QString password)
{
    bool created = false;
    try {
        co_await auth().createUserWithEmailAndPassword(email, password);
        created = true;
    } catch (...) {
        created = false;
    }
    if (hasCurrentUser() && Page::isShown(context))
        checkUser(context, false);
    co_return created;
}

QCoro::Task<> Authentication::createEmailLinkPassword(QPointer<Page> context, QString email)
{
    try {
        ProgressOverlay::show(QStringLiteral("Criando conta..."));
        const QString trimmed = email.trimmed();
        const auto created = co_await UserProcess::post(trimmed);
        ProgressOverlay::dismiss();
        if (!created) {
            snackbar(context, QStringLiteral("Não foi possível criar a conta. Tente novamente mais tarde."));
            co_return;
        }
        co_await resetPassword(trimmed);
        snackbar(context, QStringLiteral("Enviamos as instruções para criar sua senha no e-mail:\n") + trimmed);
    } catch (...) {
        ProgressOverlay::dismiss();
        snackbar(context, QStringLiteral("Ocorreu um erro inesperado. Tente novamente."));
    }
}

QCoro::Task<bool> Authentication::resetPassword(QString email)
{
    // Always true: nobody learns here whether an address has an account.
    try {
        auth().setLanguageCode(emailLanguage());
        co_await auth().sendPasswordResetEmail(email);
    } catch (...) {
        qDebug() << "Password reset e-mail: not sent";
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
    co_return co_await auth().providerData();
}

void Authentication::cancelGoogleSignIn()
{
    // Also covers a press before the browser opened (the reachability check is still running).
    m_googleCancelled = true;
    facility<GoogleSignIn>().cancel();
}

QCoro::Task<std::optional<SignedInUser>> Authentication::signInWithGoogle(QPointer<Page> context)
{
    m_googleCancelled = false;
    const bool online = co_await facility<Connectivity>().isOnline();
    if (!online) {
        snackbar(context, QStringLiteral("Sem conexão com a internet"));
        co_return std::nullopt;
    }
    try {
        QStringList scopes;
        scopes << QStringLiteral("email");
        std::optional<GoogleAccount> account;
        if (!m_googleCancelled)
            account = co_await facility<GoogleSignIn>().signIn(scopes);
        if (!account || m_googleCancelled) {
            snackbar(context, QStringLiteral("Login cancelado pelo usuário."));
            co_return std::nullopt;
        }
        const SignedInUser user =
            co_await auth().signInWithCredential(OAuthCredential::google(account->idToken, account->accessToken));
        snackbar(context, QStringLiteral("Conexão bem sucedida"));
        co_await checkUser(context, false);
        co_return user;
    } catch (const FirebaseAuthException& error) {
        if (error.code() == QLatin1String("account-exists-with-different-credential"))
            snackbar(context, QStringLiteral("Essa conta já existe com uma credencial diferente."));
        else if (error.code() == QLatin1String("invalid-credential"))
            snackbar(context, QStringLiteral("Credencial inválida. Tente novamente."));
        else
            snackbar(context, QStringLiteral("Erro de autenticação: ") + error.message());
    } catch (const PlatformError& error) {
        if (error.code() == QLatin1String("sign_in_failed") &&
            error.details().contains(QLatin1String("keychain error")))
            snackbar(context, QStringLiteral("Não foi possível acessar o Keychain do macOS.\n"
                                             "Você pode entrar usando seu email e senha como alternativa"));
        else
            snackbar(context, QStringLiteral("Erro inesperado: ") + errorText(error));
    } catch (const std::exception& error) {
        snackbar(context, QStringLiteral("Erro inesperado: ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<> Authentication::signOut(QPointer<Page> context)
{
    try {
        co_await facility<GoogleSignIn>().disconnect();
    } catch (...) {
        // Revoking the Google grant is a courtesy; signing out goes on.
        qDebug() << "Sign-out: Google access not revoked";
    }
    try {
        co_await auth().signOut();
    } catch (...) {
        qDebug() << "Sign-out: the sign-in client failed to forget the user";
    }
    replaceHistory(context, QStringLiteral("/"));
}

QCoro::Task<std::optional<SignedInUser>> Authentication::linkInWithGoogle(QPointer<Page> context)
{
    const bool online = co_await facility<Connectivity>().isOnline();
    if (!online) {
        snackbar(context, QStringLiteral("Sem conexão com a internet"));
        co_return std::nullopt;
    }
    // Errors of Google's own sign-in reach the caller.
    QStringList scopes;
    scopes << QStringLiteral("email");
    const auto account = co_await facility<GoogleSignIn>().signIn(scopes);
    if (!account || !hasCurrentUser())
        co_return std::nullopt;
    try {
        const SignedInUser user =
            co_await auth().linkWithCredential(OAuthCredential::google(account->idToken, account->accessToken));
        overlayToast(context, QStringLiteral("Vinculado a conta Google"));
        co_return user;
    } catch (const FirebaseAuthException& error) {
        if (error.code() == QLatin1String("account-exists-with-different-credential"))
            overlayToast(context, QStringLiteral("The account already exists with a different credential."));
        else if (error.code() == QLatin1String("invalid-credential"))
            overlayToast(context, QStringLiteral("Error occurred while accessing credentials. Try again."));
    } catch (const std::exception& error) {
        overlayToast(context,
                     QStringLiteral("Error occurred using Google Sign-In. Try again. Erro: ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<SignedInUser>> Authentication::linkInWithApple(QPointer<Page> context)
{
    const QString rawNonce = AppleNonce::generate();
    const QString hashedNonce = AppleNonce::sha256Hex(rawNonce);
    AppleSignIn& apple = facility<AppleSignIn>();
    if (!apple.isAvailable())
        co_return std::nullopt;
    std::optional<AppleCredential> credential;
    try {
        QStringList scopes;
        scopes << QStringLiteral("email") << QStringLiteral("fullName");
        credential = co_await apple.signIn(scopes, hashedNonce);
    } catch (...) {
        co_return std::nullopt; // cancelled or failed: nothing to say
    }
    if (!credential || !hasCurrentUser())
        co_return std::nullopt;
    try {
        const SignedInUser user = co_await auth().linkWithCredential(
            OAuthCredential::apple(credential->identityToken, credential->authorizationCode, rawNonce));
        overlayToast(context, QStringLiteral("Vinculado a conta Apple"));
        co_return user;
    } catch (const FirebaseAuthException& error) {
        if (error.code() == QLatin1String("account-exists-with-different-credential"))
            customSnackBar(context, QStringLiteral("The account already exists with a different credential."));
        else if (error.code() == QLatin1String("invalid-credential"))
            customSnackBar(context, QStringLiteral("Error occurred while accessing credentials. Try again."));
    } catch (const std::exception& error) {
        customSnackBar(context,
                       QStringLiteral("Error occurred using Apple Sign-In. Try again. Erro: ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> Authentication::unlinkWithGoogleOrApple(QString methodId)
{
    try {
        if (hasCurrentUser())
            co_await auth().unlink(methodId);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> Authentication::linkWithEmail(QString email, QString password)
{
    try {
        co_await auth().linkWithEmailPassword(email, password);
        co_return true;
    } catch (...) {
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
        co_return false;
    }
}

QCoro::Task<bool> Authentication::changeEmail(QString email, QString newEmail, QString password)
{
    const bool confirmed = co_await reauthenticateEmail(email, password);
    if (!confirmed) {
        ProgressOverlay::toast(QStringLiteral("Erro na senha"));
        co_return false;
    }
    try {
        auth().setLanguageCode(emailLanguage());
        co_await auth().verifyBeforeUpdateEmail(newEmail);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> Authentication::changePassword(QString email, QString currentPassword, QString newPassword)
{
    const bool confirmed = co_await reauthenticateEmail(email, currentPassword);
    if (!confirmed) {
        ProgressOverlay::toast(QStringLiteral("Erro na senha"));
        co_return false;
    }
    try {
        co_await auth().updatePassword(newPassword);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> Authentication::deleteAccount(QPointer<Page> context)
{
    if (!hasCurrentUser())
        co_return;
    // The sign-out below replaces the screen at once: the failure is shown on the window.
    const QPointer<QWidget> window = Page::isShown(context) ? OverlayLayer::hostFor(context) : nullptr;
    QString failure;
    try {
        co_await auth().deleteAccount();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    co_await signOut(context);
    if (!failure.isEmpty() && window)
        showSnackbar(window, failure);
}
