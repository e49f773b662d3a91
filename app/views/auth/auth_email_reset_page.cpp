#include "views/auth/auth_email_reset_page.h"

#include "helpers/localization.h"
#include "helpers/string_validators.h"
#include "models/auth_users.h"
#include "services/auth/authentication.h"
#include "utils/colors.h"
#include "views/auth/auth_scaffold.h"
#include "widgets/elevated_custom.h"
#include "widgets/form.h"
#include "widgets/input_custom.h"
#include "widgets/progress_overlay.h"

#include <QLabel>
#include <QVBoxLayout>

AuthEmailResetPage::AuthEmailResetPage(ScreenArgumentsPtr arguments, QWidget* parent)
    : Page(std::move(arguments), parent)
{
    setObjectName(QStringLiteral("AuthEmailResetPage"));
    QWidget* content = AuthScaffold::install(this);
    auto* layout = static_cast<QVBoxLayout*>(content->layout());
    m_form = new Form(this);

    m_topBar = new AuthTopBar(QString(), content);
    layout->addWidget(m_topBar);

    QVBoxLayout* column = nullptr;
    layout->addWidget(AuthScaffold::column(content, &column));
    m_subtitle = AuthScaffold::subtitle(QString(), colors::greyLightColor, 500, true, content);
    m_subtitle->setObjectName(QStringLiteral("authSubtitle"));
    column->addSpacing(8);
    column->addWidget(m_subtitle);
    column->addSpacing(16);

    InputCustomOptions options;
    options.keyboardType = KeyboardType::Email;
    const ScreenArgumentsPtr given = screenArguments();
    if (given && given->authUser && given->authUser->email)
        options.text = *given->authUser->email;
    options.onFieldSubmitted = [this](const QString&) { resetPassword(); };
    options.errorColor = AuthScaffold::errorColor();
    m_email = new InputCustom(
        QString(),
        [](const QString& value) -> std::optional<QString> {
            if (StringValidators::isEmail(value))
                return std::nullopt;
            return i18n(QStringLiteral("invalidEmail"));
        },
        std::move(options), content);
    m_email->setObjectName(QStringLiteral("emailField"));
    m_form->addField(m_email);
    column->addWidget(m_email);
    layout->addStretch(1);

    QVBoxLayout* bottom = nullptr;
    layout->addWidget(AuthScaffold::column(content, &bottom));
    bottom->setContentsMargins(16, 16, 16, 24);
    m_reset = new ElevatedCustom(
        QString(), [this] { resetPassword(); }, {}, content);
    m_reset->setObjectName(QStringLiteral("resetButton"));
    bottom->addWidget(m_reset);

    connect(this, &Page::firstLayout, this, [this] { m_email->setFocus(); });
    retranslate();
}

void AuthEmailResetPage::retranslate()
{
    m_topBar->setTitle(i18n(QStringLiteral("resetPassword")));
    AuthScaffold::setSubtitleText(m_subtitle, i18n(QStringLiteral("typeEmailAddressToResetPassword")));
    m_email->setLabel(i18n(QStringLiteral("email")));
    m_reset->setLabel(i18n(QStringLiteral("reset")));
}

QCoro::Task<> AuthEmailResetPage::resetPassword()
{
    if (m_sending || !m_form->validate())
        co_return;
    QPointer<AuthEmailResetPage> self(this);
    m_sending = true;
    const QString email = m_email->text();
    ProgressOverlay::show(i18n(QStringLiteral("sendingRecoverEmail")) + QLatin1Char(' ') + email);
    try {
        co_await Authentication::instance().resetPassword(email);
    } catch (...) {
        // Always reported as sent: nobody learns here whether the address has an account.
    }
    ProgressOverlay::dismiss();
    ProgressOverlay::toast(i18n(QStringLiteral("sendRecoverEmail")) + QLatin1Char(' ') + email);
    if (!(self && self->isShown()))
        co_return;
    self->m_sending = false;
    self->navigator()->pop();
}
