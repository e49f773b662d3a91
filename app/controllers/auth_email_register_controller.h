#pragma once

#include "helpers/observable_bool.h"

#include <QObject>
#include <QString>

// The password rules of account creation (and of the account settings' password sheets).
class AuthEmailRegisterController : public QObject
{
    Q_OBJECT
public:
    explicit AuthEmailRegisterController(QObject* parent = nullptr);

    QString password;                   // copy of the password field
    QString confirmPassword;            // copy of the confirmation field
    ObservableBool isValid{false};      // every rule met and both entries equal
    ObservableBool hasLength{false};    // 8 to 20 characters
    ObservableBool hasUppercase{false}; // an upper-case letter
    ObservableBool hasLowercase{false}; // a lower-case letter
    ObservableBool hasCharacter{false}; // a digit or an accepted sign
    ObservableBool obscure{true};       // both password fields hidden

    void validate();
    void changeObscure();

    static constexpr int minimumLength = 8;
    static constexpr int maximumLength = 20;
};
