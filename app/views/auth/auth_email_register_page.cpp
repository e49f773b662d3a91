/*
 * Creates an e-mail and password account for the address passed in the screen arguments. Every
 * keystroke in either field goes through fieldsChanged() to the controller's validate(), which
 * updates the rule flags and isValid. The checklist follows the rule flags, the fields' shared
 * rule follows isValid, and refresh() gives the Continue button an action only while isValid is
 * true. createUser() refuses to run twice or with an invalid form, asks SignInFlow to create the
 * account, and reports the outcome through ProgressOverlay.
 */
#include "views/auth/auth_email_register_page.h"

#include "helpers/localization.h"
#include "models/auth_users.h"
#include "utils/colors.h"
#include "views/auth/auth_scaffold.h"
#include "views/auth/sign_in_flow.h"
#include "helpers/async.h"
#include "widgets/elevated_custom.h"
#include "widgets/form.h"
#include "widgets/input_custom.h"
#include "widgets/progress_overlay.h"
#include "widgets/text_custom.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

AuthEmailRegisterPage::AuthEmailRegisterPage(ScreenArgumentsPtr arguments, QWidget* parent)
    : Page(std::move(arguments), parent)
{
    setObjectName(QStringLiteral("AuthEmailRegisterPage"));
    const AuthScaffold::FormScreen screen = AuthScaffold::formScreen(this, colors::blankColor, 500, true);
    QWidget* content = screen.content;
    QVBoxLayout* column = screen.column;
    m_form = screen.form;
    m_topBar = screen.topBar;
    m_subtitle = screen.subtitle;

    m_address = new QLabel(content);
    m_address->setObjectName(QStringLiteral("registerAddress"));
    m_address->setTextFormat(Qt::RichText);
    m_address->setWordWrap(true);
    m_address->setFont(theme::publicSans(16, 500));
    QPalette addressPalette = m_address->palette();
    addressPalette.setColor(QPalette::WindowText, colors::blankColor);
    m_address->setPalette(addressPalette);
    column->addWidget(m_address);
    column->addSpacing(16);

    // One rule serves both fields. It ignores the text it is given and answers from isValid, so
    // both fields show the same error until the controller accepts the pair.
    const auto rule = [this](const QString&) -> std::optional<QString> {
        if (m_controller.isValid.value())
            return std::nullopt;
        return i18n(QStringLiteral("passwordWrong"));
    };
    // Builds one password field, obscured from the start and capped at maximumLength characters.
    // It captures the constructor's locals by reference, so it must only be called inside this
    // constructor.
    const auto makeField = [&](const QString& name, std::function<void(const QString&)> submitted) {
        InputCustomOptions options;
        options.keyboardType = KeyboardType::Password;
        options.obscureText = true;
        options.suffixObscure = true;
        options.obscureOnTap = [this] { m_controller.changeObscure(); };
        options.onChanged = [this](const QString&) { fieldsChanged(); };
        options.onFieldSubmitted = std::move(submitted);
        options.errorColor = AuthScaffold::errorColor();
        auto* field = new InputCustom(QString(), rule, std::move(options), content);
        field->setObjectName(name);
        field->lineEdit()->setMaxLength(AuthEmailRegisterController::maximumLength);
        // Tab moves between the fields and the button; the eyes stay mouse controls.
        field->obscureButton()->setFocusPolicy(Qt::NoFocus);
        m_form->addField(field);
        column->addWidget(field);
        return field;
    };
    // The lambda reads m_confirm only when Enter is pressed, by which time the next line has
    // already set it.
    m_password = makeField(QStringLiteral("passwordField"), [this](const QString&) { m_confirm->setFocus(); });
    column->addSpacing(16);
    // Enter in the confirmation field creates the account only while the pair is valid; otherwise
    // it does nothing.
    m_confirm = makeField(QStringLiteral("confirmPasswordField"), [this](const QString&) {
        if (m_controller.isValid.value())
            launch(this, createUser(), "AuthEmailRegisterPage::createUser");
    });
    column->addSpacing(20);

    // Each pair links a controller flag to its checklist line; rulesPanel fills m_rules with the
    // lines it builds.
    const QList<std::pair<ObservableBool*, QString>> rules = {
        {&m_controller.hasLength, QStringLiteral("• A senha deve ter de 8 a 20 caracteres")},
        {&m_controller.hasUppercase, QStringLiteral("• A senha deve ter letra maiúscula")},
        {&m_controller.hasLowercase, QStringLiteral("• A senha deve ter uma letra minúscula")},
        {&m_controller.hasCharacter,
         QStringLiteral("• A senha deve ter um número ou caractere aceitável $ ! # & @? % = _")},
    };
    column->addWidget(AuthScaffold::rulesPanel(rules, content, &m_rules));

    // Created with no action; refresh() attaches one once the passwords are valid.
    m_continue = new ElevatedCustom(QStringLiteral("Continuar"), {}, {}, content);
    m_continue->setObjectName(QStringLiteral("continueButton"));
    screen.addBottomButton(m_continue);

    connect(&m_controller.isValid, &ObservableBool::changed, this, &AuthEmailRegisterPage::refresh);
    connect(&m_controller.obscure, &ObservableBool::changed, this, &AuthEmailRegisterPage::refresh);
    connect(this, &Page::firstLayout, this, [this] { m_password->setFocus(); });
    retranslate();
    refresh();
}

QString AuthEmailRegisterPage::address() const
{
    const ScreenArgumentsPtr arguments = screenArguments();
    if (arguments && arguments->authUser && arguments->authUser->email)
        return *arguments->authUser->email;
    return QString();
}

void AuthEmailRegisterPage::retranslate()
{
    m_topBar->setTitle(i18n(QStringLiteral("createYourPassword")));
    AuthScaffold::setSubtitleText(m_subtitle, i18n(QStringLiteral("createYourPasswordWithSecureAndStrong")));
    m_password->setLabel(i18n(QStringLiteral("password")));
    m_confirm->setLabel(i18n(QStringLiteral("confirmPassword")));
    m_address->setText(
        i18n(QStringLiteral("creatingAccountFor")).arg(QStringLiteral("<b>%1</b>").arg(address().toHtmlEscaped())));
}

void AuthEmailRegisterPage::fieldsChanged()
{
    m_controller.password = m_password->text();
    m_controller.confirmPassword = m_confirm->text();
    m_controller.validate();
}

void AuthEmailRegisterPage::refresh()
{
    const bool obscure = m_controller.obscure.value();
    m_password->setObscureText(obscure);
    m_confirm->setObscureText(obscure);
    // The button stays visible either way; while the pair is invalid it just has no action.
    if (m_controller.isValid.value())
        m_continue->setOnPressed([this] { launch(this, createUser(), "AuthEmailRegisterPage::createUser"); });
    else
        m_continue->setOnPressed({});
}

QCoro::Task<> AuthEmailRegisterPage::createUser()
{
    // m_creating blocks a second request while one is still in flight.
    if (m_creating || !m_form->validate())
        co_return;
    QPointer<AuthEmailRegisterPage> self(this);
    BusyScope busy(m_creating, i18n(QStringLiteral("saving")));
    bool created = false;
    try {
        // The address is read from the arguments at the moment of the call.
        created = co_await SignInFlow::createUserWithEmail(self.data(), address(), m_password->text());
    } catch (...) {
        logCaught("AuthEmailRegisterPage::createUser");
        created = false;
    }
    busy.release();
    // Both messages go through the static ProgressOverlay, so they show even if the page is gone.
    if (created)
        ProgressOverlay::toast(i18n(QStringLiteral("creatingAccountUser")));
    else
        ProgressOverlay::error(i18n(QStringLiteral("errorInCreatingAccountUserTryAgain")));
}
