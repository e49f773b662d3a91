#include "controllers/auth_email_register_controller.h"

#include "helpers/string_validators.h"

AuthEmailRegisterController::AuthEmailRegisterController(QObject* parent) : QObject(parent) {}

void AuthEmailRegisterController::validate()
{
    hasLength.setValue(password.size() >= minimumLength && password.size() <= maximumLength);
    hasUppercase.setValue(StringValidators::containsUppercase(password));
    hasLowercase.setValue(StringValidators::containsLowercase(password));
    hasCharacter.setValue(StringValidators::containsCharacter(password));
    isValid.setValue(hasLength.value() && hasUppercase.value() && hasLowercase.value() && hasCharacter.value() &&
                     confirmPassword == password);
}

void AuthEmailRegisterController::changeObscure()
{
    obscure.setValue(!obscure.value());
}
