/*
 * Sends a password-reset e-mail. The field is prefilled from the screen arguments, which
 * AuthEmailPage fills with the address the user typed. Enter and the reset button both run
 * resetPassword(), which refuses to run during a send or with an invalid address. It then always
 * reports the e-mail as sent and closes the screen if it is still shown.
 */
#include "views/auth/auth_email_reset_page.h"

#include "helpers/localization.h"
#include "helpers/async.h"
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
    const AuthScaffold::FormScreen screen = AuthScaffold::formScreen(this, colors::greyLightColor, 500, true);
    m_form = screen.form;
    m_topBar = screen.topBar;
    m_subtitle = screen.subtitle;

    InputCustomOptions options;
    options.keyboardType = KeyboardType::Email;
    const ScreenArgumentsPtr given = screenArguments();
    // Prefilled only when the arguments carry a user with an e-mail; otherwise the field starts
    // empty.
    if (given && given->authUser && given->authUser->email)
        options.text = *given->authUser->email;
    options.onFieldSubmitted = [this](const QString&) {
        launch(this, resetPassword(), "AuthEmailResetPage::resetPassword");
    };
    options.errorColor = AuthScaffold::errorColor();
    m_email = new InputCustom(QString(), AuthScaffold::emailRule(), std::move(options), screen.content);
    m_email->setObjectName(QStringLiteral("emailField"));
    m_form->addField(m_email);
    screen.column->addWidget(m_email);

    m_reset = new ElevatedCustom(
        QString(), [this] { launch(this, resetPassword(), "AuthEmailResetPage::resetPassword"); }, {}, screen.content);
    m_reset->setObjectName(QStringLiteral("resetButton"));
    screen.addBottomButton(m_reset);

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
    // m_sending prevents a second send while one is still running.
    if (m_sending || !m_form->validate())
        co_return;
    QPointer<AuthEmailResetPage> self(this);
    // Captured before the await, so the message below names the address that was actually sent to.
    const QString email = m_email->text();
    BusyScope busy(m_sending, i18n(QStringLiteral("sendingRecoverEmail")) + QLatin1Char(' ') + email);
    try {
        co_await Authentication::instance().resetPassword(email);
    } catch (...) {
        // Always reported as sent: nobody learns here whether the address has an account.
        logCaught("AuthEmailResetPage::resetPassword");
    }
    busy.release();
    // Shown whatever happened, through the static overlay, so it appears even if the page is gone.
    ProgressOverlay::toast(i18n(QStringLiteral("sendRecoverEmail")) + QLatin1Char(' ') + email);
    if (!(self && self->isShown()))
        co_return;
    // Going back resumes AuthEmailPage::openReset, which puts the focus back on the password
    // field.
    self->navigator()->pop();
}
