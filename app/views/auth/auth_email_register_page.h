#pragma once

#include "controllers/auth_email_register_controller.h"
#include "router/page.h"
#include "widgets/busy_scope.h"

#include <QCoroTask>

class AuthTopBar;
class ElevatedCustom;
class Form;
class InputCustom;
class QLabel;
class TextCustom;

// Creates an e-mail and password account for the address of the arguments,
// under a checklist of password rules that follows the typing.
class AuthEmailRegisterPage : public Page
{
    Q_OBJECT
public:
    explicit AuthEmailRegisterPage(ScreenArgumentsPtr arguments, QWidget* parent = nullptr);

    AuthEmailRegisterController& controller() { return m_controller; }
    InputCustom* passwordField() const { return m_password; }
    InputCustom* confirmField() const { return m_confirm; }
    ElevatedCustom* continueButton() const { return m_continue; }
    QList<TextCustom*> checklist() const { return m_rules; }
    // The line that names the address being registered.
    QLabel* addressLabel() const { return m_address; }

    void retranslate() override;
    QCoro::Task<> createUser();

private:
    QString address() const;
    void fieldsChanged();
    void refresh();

    AuthEmailRegisterController m_controller;
    Form* m_form;
    AuthTopBar* m_topBar;
    QLabel* m_subtitle;
    QLabel* m_address;
    InputCustom* m_password;
    InputCustom* m_confirm;
    QList<TextCustom*> m_rules;
    ElevatedCustom* m_continue;
    BusyFlag m_creating;
};
