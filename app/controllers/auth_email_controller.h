#pragma once

#include "helpers/observable_bool.h"

#include <QObject>
#include <QString>

// The observable state of the e-mail sign-in screen.
class AuthEmailController : public QObject
{
    Q_OBJECT
public:
    explicit AuthEmailController(QObject* parent = nullptr);

    QString email;                     // copy of the e-mail field
    QString password;                  // copy of the password field
    ObservableBool hasPassword{false}; // the address has a password: the password step is shown
    ObservableBool isValid{false};     // the continue button is shown
    ObservableBool isLoading{false};   // the continue button spins and ignores presses
    ObservableBool obscure{true};      // the password is hidden

    // The address is valid and, in the password step, the password has 6 characters or more.
    void checkValidate();
    void changeObscure();

    static constexpr int minimumPasswordLength = 6;
};
