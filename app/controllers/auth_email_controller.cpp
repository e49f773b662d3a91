#include "controllers/auth_email_controller.h"

#include "helpers/string_validators.h"

AuthEmailController::AuthEmailController(QObject* parent) : QObject(parent) {}

void AuthEmailController::checkValidate()
{
    isValid.setValue(StringValidators::isEmail(email) &&
                     (!hasPassword.value() || password.size() >= minimumPasswordLength));
}

void AuthEmailController::changeObscure()
{
    obscure.setValue(!obscure.value());
}
