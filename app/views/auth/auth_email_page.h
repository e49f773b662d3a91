#pragma once

#include "controllers/auth_email_controller.h"
#include "router/page.h"
#include "widgets/busy_scope.h"

#include <QCoroTask>

class AuthBrowserWait;
class AuthTopBar;
class ElevatedCustom;
class Form;
class InputCustom;
class QLabel;
class QPushButton;

// Asks for the e-mail address, finds out how it signs in, then asks for the
// password, sends the user to registration, or offers Google or a password by e-mail.
class AuthEmailPage : public Page
{
    Q_OBJECT
public:
    explicit AuthEmailPage(QWidget* parent = nullptr);

    AuthEmailController& controller() { return m_controller; }
    InputCustom* emailField() const { return m_email; }
    InputCustom* passwordField() const { return m_password; }
    ElevatedCustom* continueButton() const { return m_continue; }
    // In sight while the Google sign-in of the existing-account dialog waits for the browser.
    AuthBrowserWait* browserWait() const { return m_browserWait; }
    bool isPasswordStepShown() const;

    void retranslate() override;

    QCoro::Task<> checkEmail();
    QCoro::Task<> signIn();

private:
    void emailChanged();
    void passwordChanged();
    void emailSubmitted();
    void continuePressed();
    QCoro::Task<> openReset();
    QCoro::Task<> offerGoogleOrPassword(QString email);
    void refresh();

    AuthEmailController m_controller;
    Form* m_form;
    AuthTopBar* m_topBar;
    QLabel* m_subtitle;
    InputCustom* m_email;
    QWidget* m_passwordStep;
    InputCustom* m_password;
    QPushButton* m_forget;
    AuthBrowserWait* m_browserWait;
    ElevatedCustom* m_continue;
    // The progress overlay of a sign-in; the controller's isLoading drives the button.
    BusyFlag m_signingIn;
};
