#pragma once

#include <QString>

// Text checks of the sign-in forms: the password rules and the e-mail address syntax.
namespace StringValidators {

bool containsUppercase(const QString& text); // [A-Z] anywhere
bool containsLowercase(const QString& text); // [a-z] anywhere
bool containsCharacter(const QString& text); // a digit or one of ! # & @ ? % = _ $ *

// A syntactically valid address: a local part (dot-atom or quoted string), "@",
// and a domain of at least two labels. Letters of any script are allowed on
// both sides; spaces, empty labels and stray dots are not.
bool isEmail(const QString& text);

} // namespace StringValidators
