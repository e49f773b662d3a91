/*
 * Runs an e-mail-first sign-in. Typing the address drops back to the e-mail step, and Continue or
 * Enter runs checkEmail, which asks Authentication which sign-in methods the address has. If the
 * methods include a password, the password step is revealed. Other methods lead to a dialog that
 * offers Google or creating a password through SignInFlow, an empty answer opens registration, and
 * a failed lookup only shows a message. The controller's observable flags are the shared state,
 * and each change reruns refresh(), which maps them onto the widgets. The coroutines keep a
 * QPointer to the page and check it after every await, because the page may be destroyed or hidden
 * meanwhile.
 */
#include "views/auth/auth_email_page.h"

#include "helpers/async.h"
#include "helpers/localization.h"
#include "router/navigator.h"
#include "models/auth_users.h"
#include "services/auth/authentication.h"
#include "views/auth/sign_in_flow.h"
#include "utils/colors.h"
#include "views/auth/auth_scaffold.h"
#include "widgets/elevated_custom.h"
#include "widgets/form.h"
#include "widgets/input_custom.h"
#include "widgets/modal_layer.h"
#include "widgets/overlay_layer.h"
#include "widgets/snackbar.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The dialog's answer. offerGoogleOrPassword acts only on CreatePassword and Google, so None, an
// empty answer, or one of another type does nothing.
enum class AccountChoice { None, CreatePassword, Google };

// The dialog's actions: a text button, or a raised one in the primary colour.
QPushButton* dialogButton(const QString& text, const QString& objectName, bool raised, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setFont(theme::font(15, 600));
    theme::styleButton(button, raised ? theme::ButtonKind::Primary : theme::ButtonKind::Text);
    return button;
}

// "Conta já existente": the address is known through Google only. It cannot be dismissed.
QWidget* existingAccountDialog()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("existingAccountDialog"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Conta já existente"), content);
    title->setObjectName(QStringLiteral("existingAccountTitle"));
    title->setFont(theme::font(22, 500));
    title->setWordWrap(true);
    layout->addWidget(title);
    auto* message = new QLabel(QStringLiteral("Esse e-mail já foi usado com o Google.\n\n"
                                              "Você deseja entrar usando sua conta Google ou adicionar a opção de "
                                              "acessar com e-mail e senha?"),
                               content);
    message->setObjectName(QStringLiteral("existingAccountMessage"));
    message->setWordWrap(true);
    message->setFont(theme::font(15));
    layout->addWidget(message);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* createPassword =
        dialogButton(QStringLiteral("Criar senha"), QStringLiteral("createPasswordButton"), false, content);
    auto* google =
        dialogButton(QStringLiteral("Entrar com Google"), QStringLiteral("enterWithGoogleButton"), true, content);
    // Each button closes the modal with its own choice as the answer, which offerGoogleOrPassword
    // reads back with std::any_cast. Using content as the context object ties the connection's
    // lifetime to the dialog.
    QObject::connect(createPassword, &QPushButton::clicked, content,
                     [content] { closeModal(content, AccountChoice::CreatePassword); });
    QObject::connect(google, &QPushButton::clicked, content, [content] { closeModal(content, AccountChoice::Google); });
    buttons->addWidget(createPassword);
    buttons->addWidget(google);
    layout->addLayout(buttons);
    return content;
}

} // namespace

AuthEmailPage::AuthEmailPage(QWidget* parent) : Page(nullptr, parent)
{
    setObjectName(QStringLiteral("AuthEmailPage"));
    const AuthScaffold::FormScreen screen = AuthScaffold::formScreen(this, colors::blankColor, 400, false);
    QWidget* content = screen.content;
    QVBoxLayout* column = screen.column;
    m_form = screen.form;
    m_topBar = screen.topBar;
    m_subtitle = screen.subtitle;

    InputCustomOptions emailOptions;
    emailOptions.keyboardType = KeyboardType::Email;
    // Address edits go through emailChanged, not passwordChanged, so that a changed address leaves
    // the password step.
    emailOptions.onChanged = [this](const QString&) { emailChanged(); };
    emailOptions.onFieldSubmitted = [this](const QString&) { emailSubmitted(); };
    emailOptions.errorColor = AuthScaffold::errorColor();
    m_email =
        new InputCustom(i18n(QStringLiteral("email")), AuthScaffold::emailRule(), std::move(emailOptions), content);
    m_email->setObjectName(QStringLiteral("emailField"));
    m_form->addField(m_email);
    column->addWidget(m_email);

    m_passwordStep = new QWidget(content);
    m_passwordStep->setObjectName(QStringLiteral("passwordStep"));
    auto* step = new QVBoxLayout(m_passwordStep);
    step->setContentsMargins(0, 16, 0, 0);
    step->setSpacing(8);
    InputCustomOptions passwordOptions;
    passwordOptions.keyboardType = KeyboardType::Password;
    // Only the starting state is taken here; refresh() keeps the field in step with later changes
    // to obscure.
    passwordOptions.obscureText = m_controller.obscure.value();
    passwordOptions.suffixObscure = true;
    passwordOptions.obscureOnTap = [this] { m_controller.changeObscure(); };
    passwordOptions.onChanged = [this](const QString&) { passwordChanged(); };
    // Enter in the password field signs in directly, the same action as Continue while the
    // password step is shown.
    passwordOptions.onFieldSubmitted = [this](const QString&) { launch(this, signIn(), "AuthEmailPage::signIn"); };
    // Built with an empty rule, unlike the e-mail field, whose rule comes from
    // AuthScaffold::emailRule().
    m_password = new InputCustom(i18n(QStringLiteral("password")), {}, std::move(passwordOptions), m_passwordStep);
    m_password->setObjectName(QStringLiteral("passwordField"));
    // Tab goes from the password on to the next action; the eye stays a mouse control.
    m_password->obscureButton()->setFocusPolicy(Qt::NoFocus);
    step->addWidget(m_password);
    m_forget = new QPushButton(m_passwordStep);
    m_forget->setObjectName(QStringLiteral("forgetPasswordLink"));
    m_forget->setCursor(Qt::PointingHandCursor);
    m_forget->setFlat(true);
    QFont linkFont = theme::font(18);
    linkFont.setUnderline(true);
    m_forget->setFont(linkFont);
    m_forget->setStyleSheet(
        AuthScaffold::surfaceButtonStyle(QStringLiteral("QPushButton"), 6, QStringLiteral("4px 2px")));
    connect(m_forget, &QPushButton::clicked, this, [this] { launch(this, openReset(), "AuthEmailPage::openReset"); });
    step->addWidget(m_forget, 0, Qt::AlignRight);
    column->addWidget(m_passwordStep);

    m_browserWait = new AuthBrowserWait(content);
    connect(m_browserWait, &AuthBrowserWait::cancelRequested, this,
            [] { Authentication::instance().cancelGoogleSignIn(); });
    column->addWidget(m_browserWait);

    // Starts with an empty label; retranslate() sets the text just below.
    m_continue = new ElevatedCustom(
        QString(), [this] { continuePressed(); }, {}, content);
    m_continue->setObjectName(QStringLiteral("continueButton"));
    screen.addBottomButton(m_continue);

    // Four flags drive the same refresh(). It only copies state onto widgets, so several flags
    // changing together simply repeat the same work.
    connect(&m_controller.hasPassword, &ObservableBool::changed, this, &AuthEmailPage::refresh);
    connect(&m_controller.isValid, &ObservableBool::changed, this, &AuthEmailPage::refresh);
    connect(&m_controller.isLoading, &ObservableBool::changed, this, &AuthEmailPage::refresh);
    connect(&m_controller.obscure, &ObservableBool::changed, this, &AuthEmailPage::refresh);
    // Focus waits for the first layout, when the field is on screen to take it.
    connect(this, &Page::firstLayout, this, [this] { m_email->setFocus(); });
    // retranslate() sets the texts, then refresh() sets the first visible state: the password step
    // is hidden while hasPassword is false.
    retranslate();
    refresh();
}

bool AuthEmailPage::isPasswordStepShown() const
{
    // isHidden() reports the step's own hidden flag, so the answer is still right while the page
    // itself is not on screen, where isVisible() would be false.
    return !m_passwordStep->isHidden();
}

void AuthEmailPage::retranslate()
{
    m_topBar->setTitle(i18n(QStringLiteral("whatIsYourEmail?")));
    AuthScaffold::setSubtitleText(m_subtitle, i18n(QStringLiteral("typeYourAddressEmailToSignIn")));
    m_email->setLabel(i18n(QStringLiteral("email")));
    m_password->setLabel(i18n(QStringLiteral("password")));
    m_forget->setText(i18n(QStringLiteral("forgetPassword")));
    m_forget->setAccessibleName(m_forget->text());
    m_continue->setLabel(i18n(QStringLiteral("continue")));
    m_browserWait->retranslate();
}

void AuthEmailPage::refresh()
{
    m_passwordStep->setVisible(m_controller.hasPassword.value());
    m_password->setObscureText(m_controller.obscure.value());
    // Keeps its room while hidden so the form does not jump when it appears.
    QSizePolicy policy = m_continue->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_continue->setSizePolicy(policy);
    // The button is shown only while the controller reports a valid entry, and keeps its space
    // while hidden.
    m_continue->setVisible(m_controller.isValid.value());
    m_continue->setLoading(m_controller.isLoading.value());
}

void AuthEmailPage::emailChanged()
{
    // Any edit of the address goes back to the e-mail step.
    m_controller.hasPassword.setValue(false);
    // Both fields are copied even on an address edit, so checkValidate() judges the current pair.
    m_controller.email = m_email->text();
    m_controller.password = m_password->text();
    m_controller.checkValidate();
}

void AuthEmailPage::passwordChanged()
{
    m_controller.email = m_email->text();
    m_controller.password = m_password->text();
    m_controller.checkValidate();
}

void AuthEmailPage::emailSubmitted()
{
    // While the password step is shown, Enter in the address field only moves on to the password
    // instead of checking the address again.
    if (m_controller.hasPassword.value())
        m_password->setFocus();
    else
        launch(this, checkEmail(), "AuthEmailPage::checkEmail");
}

void AuthEmailPage::continuePressed()
{
    if (m_controller.hasPassword.value())
        launch(this, signIn(), "AuthEmailPage::signIn");
    else
        launch(this, checkEmail(), "AuthEmailPage::checkEmail");
}

QCoro::Task<> AuthEmailPage::openReset()
{
    // Without a navigator there is no screen stack to push onto, so the link does nothing.
    if (!navigator())
        co_return;
    // Taken before the await, because the page can be destroyed while the reset screen is open.
    QPointer<AuthEmailPage> self(this);
    // The reset page reads authUser->email to prefill its field, so the address typed here carries
    // over.
    auto arguments = std::make_shared<ScreenArguments>();
    arguments->authUser = std::make_shared<AuthUsers>();
    arguments->authUser->email = m_email->text();
    try {
        // Resumes when the reset screen is closed; a failure is logged and the refocus below still
        // runs.
        co_await navigator()->push(QStringLiteral("/auth_reset"), arguments);
    } catch (...) {
        logCaught("AuthEmailPage::openReset");
    }
    // Back from the reset screen, typing goes on where it left off.
    if (self && self->isShown() && self->m_controller.hasPassword.value())
        self->m_password->setFocus();
}

QCoro::Task<> AuthEmailPage::checkEmail()
{
    // A check already running answers for this address too.
    if (m_controller.isLoading.value())
        co_return;
    // An invalid address stops here before isLoading is set, so the form's error shows without a
    // spinner.
    if (!m_form->validate())
        co_return;
    QPointer<AuthEmailPage> self(this);
    // Captured before the await, so the lookup, the dialog and registration all use the address as
    // it was when submitted, even if the user edits it meanwhile.
    const QString email = m_email->text();
    // Besides showing the button as loading, this blocks a second check or sign-in until it is
    // cleared.
    m_controller.isLoading.setValue(true);
    std::optional<QStringList> answer;
    try {
        // answer stays empty both when the call throws and when it returns no list, and both cases
        // are treated as a failed lookup.
        answer = co_await Authentication::instance().getUserEmailInfo(email);
    } catch (...) {
        // Shown below as a failed check.
        logCaught("AuthEmailPage::checkEmail");
    }
    // If the page was destroyed or is no longer shown, this returns before touching any widget.
    if (!(self && self->isShown()))
        co_return;
    if (!answer) {
        // Not knowing is not "no account": registering a known address would fail later.
        m_controller.isLoading.setValue(false);
        showSnackbar(this, i18n(QStringLiteral("emailCheckFailed")));
        co_return;
    }
    const QStringList methods = *answer;
    // A password account moves to the password step. isLoading is cleared first so the button
    // stops loading as the step appears.
    if (methods.contains(QStringLiteral("password"))) {
        m_controller.isLoading.setValue(false);
        m_controller.hasPassword.setValue(true);
        // The fields are copied again and checked so that isValid is recomputed for the step now
        // shown.
        m_controller.email = m_email->text();
        m_controller.password = m_password->text();
        m_controller.checkValidate();
        m_password->setFocus();
    } else if (!methods.isEmpty()) {
        co_await offerGoogleOrPassword(email);
    } else {
        // An empty method list means no account, so registration opens with the address prefilled.
        auto arguments = std::make_shared<ScreenArguments>();
        arguments->authUser = std::make_shared<AuthUsers>();
        arguments->authUser->email = email;
        navigator()->open(QStringLiteral("/auth_register"), arguments);
        m_controller.isLoading.setValue(false);
    }
}

// email is taken by value so the coroutine owns its own copy across its awaits.
QCoro::Task<> AuthEmailPage::offerGoogleOrPassword(QString email)
{
    QPointer<AuthEmailPage> self(this);
    try {
        const std::any answer = co_await showDialog(this, existingAccountDialog(), false);
        if (!(self && self->isShown()))
            co_return;
        // The pointer form of any_cast gives null instead of throwing when the answer is empty or
        // holds another type.
        const auto* choice = std::any_cast<AccountChoice>(&answer);
        if (choice && *choice == AccountChoice::Google) {
            m_controller.isLoading.setValue(true);
            // Shown while the Google sign-in waits for the browser; its cancel request calls
            // cancelGoogleSignIn().
            m_browserWait->show();
            co_await SignInFlow::signInWithGoogle(self.data());
            if (self)
                self->m_browserWait->hide();
        } else if (choice && *choice == AccountChoice::CreatePassword) {
            co_await SignInFlow::createEmailLinkPassword(self.data(), email);
        }
    } catch (...) {
        logCaught("AuthEmailPage::offerGoogleOrPassword");
    }
    // Runs on every path, including a dialog answer that matches neither choice and a caught
    // exception, so the wait panel and the loading state never stay on.
    if (self) {
        self->m_browserWait->hide();
        self->m_controller.isLoading.setValue(false);
    }
}

QCoro::Task<> AuthEmailPage::signIn()
{
    // Guards against a second sign-in while a check or a sign-in is still running.
    if (m_controller.isLoading.value())
        co_return;
    QPointer<AuthEmailPage> self(this);
    // The user check replaces this screen by the home screen meanwhile; the welcome outlives it.
    QPointer<QWidget> window = OverlayLayer::hostFor(this);
    // Holds the busy state through the await; it is released by hand below before any message is
    // shown.
    BusyScope busy(m_signingIn, QStringLiteral("Carregando..."));
    m_controller.isLoading.setValue(true);
    bool signedIn = false;
    try {
        // A false result and a thrown exception both end as "not signed in".
        signedIn = co_await SignInFlow::signInWithEmail(self.data(), m_email->text(), m_password->text());
    } catch (...) {
        logCaught("AuthEmailPage::signIn");
        signedIn = false;
    }
    // isLoading is cleared only if the page still exists.
    if (self)
        self->m_controller.isLoading.setValue(false);
    busy.release();
    // Success is reported on the captured window, because the page may already have been replaced.
    // Any failure, including an exception, shows "Senha incorreta", and only on a page that is
    // still shown.
    if (signedIn && window)
        showSnackbar(window, QStringLiteral("Usuário acessado com sucesso"));
    else if (!signedIn && self && self->isShown())
        showSnackbar(self, QStringLiteral("Senha incorreta"));
}
