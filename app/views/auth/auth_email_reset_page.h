/*
 * Declares a Page built from a form, a top bar, a subtitle, an e-mail input and a reset button,
 * all held as raw widget pointers. The input and the button have accessors, and resetPassword runs
 * as a QCoro task.
 */
#pragma once

#include "router/page.h"
#include "widgets/busy_scope.h"

#include <QCoroTask>

class AuthTopBar;
class ElevatedCustom;
class Form;
class InputCustom;
class QLabel;

// Sends a password-reset e-mail to an address (the one typed before, when given).
class AuthEmailResetPage : public Page
{
    Q_OBJECT
public:
    explicit AuthEmailResetPage(ScreenArgumentsPtr arguments, QWidget* parent = nullptr);

    InputCustom* emailField() const { return m_email; }
    ElevatedCustom* resetButton() const { return m_reset; }

    void retranslate() override;
    QCoro::Task<> resetPassword();

private:
    Form* m_form;
    AuthTopBar* m_topBar;
    QLabel* m_subtitle;
    InputCustom* m_email;
    ElevatedCustom* m_reset;
    BusyFlag m_sending;
};
