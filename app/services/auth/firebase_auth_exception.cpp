/*
 * Turns the sign-in service's error text into FirebaseAuthException values that carry an SDK-style
 * code and a readable message. fromServer splits the text into a service code and a detail.
 * codeForServerCode maps the service code onto the SDK vocabulary. The constructor fills in the
 * code's default message when no detail survives. The what() text always ends with the code as
 * "(auth/code)", so logs keep the code even when the message is the generic one.
 */
#include "services/auth/firebase_auth_exception.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Looks the SDK code up in a fixed table. Any code not listed, including those built by
// codeForServerCode's lower-casing fallback, gets the generic sentence.
QString defaultMessage(const QString& code)
{
    // A function-local static, so the table is built once, on first use.
    static const QHash<QString, QString> messages = {
        {"account-exists-with-different-credential",
         "An account already exists with the same e-mail address but a different sign-in method."},
        {"credential-already-in-use", "This credential is already associated with a different user account."},
        {"email-already-in-use", "The e-mail address is already in use by another account."},
        {"user-disabled", "The user account has been disabled."},
        {"wrong-password", "The password is invalid or the user does not have a password."},
        {"invalid-credential", "The supplied credential is incorrect, malformed or has expired."},
        {"user-not-found", "There is no user record corresponding to this identifier."},
        {"user-mismatch", "The credential does not correspond to the signed-in user."},
        {"requires-recent-login", "This operation is sensitive and requires a recent sign-in."},
        {"invalid-user-token", "The user's credential is no longer valid. The user must sign in again."},
        {"user-token-expired", "The user's credential is no longer valid. The user must sign in again."},
        {"weak-password", "The password must be at least 6 characters long."},
        {"invalid-email", "The e-mail address is badly formatted."},
        {"missing-password", "A password is required."},
        {"invalid-action-code", "The action code is invalid or has already been used."},
        {"expired-action-code", "The action code has expired."},
        {"too-many-requests", "Too many attempts. Try again later."},
        {"operation-not-allowed", "This sign-in method is not enabled."},
        {"network-request-failed", "A network error (such as a time-out or unreachable host) occurred."},
        {"no-current-user", "No user is signed in."},
        {"no-such-provider", "The user is not linked to this sign-in method."},
        {"provider-already-linked", "The user is already linked to this sign-in method."},
        {"internal-error", "The sign-in service gave an answer that could not be understood."},
    };
    return messages.value(code, QStringLiteral("The sign-in service reported an error."));
}

} // namespace

// The lambda runs before the members are initialised, and it writes the default message into the
// parameter itself. m_message then takes that filled-in text, so message() and what() agree.
// Example: code "weak-password" with no message gives what() "The password must be at least 6
// characters long. (auth/weak-password)".
FirebaseAuthException::FirebaseAuthException(QString code, QString message)
    : std::runtime_error([&] {
          if (message.isEmpty())
              message = defaultMessage(code);
          return QStringLiteral("%1 (auth/%2)").arg(message, code).toStdString();
      }()),
      m_code(std::move(code)), m_message(std::move(message))
{
}

// Several service codes share one SDK code: three of them map to invalid-credential, and both
// TOKEN_EXPIRED and USER_NOT_FOUND map to user-token-expired.
QString FirebaseAuthException::codeForServerCode(const QString& serverCode)
{
    static const QHash<QString, QString> codes = {
        {"FEDERATED_USER_ID_ALREADY_LINKED", "credential-already-in-use"},
        {"EMAIL_EXISTS", "email-already-in-use"},
        {"USER_DISABLED", "user-disabled"},
        {"INVALID_PASSWORD", "wrong-password"},
        {"INVALID_LOGIN_CREDENTIALS", "invalid-credential"},
        {"INVALID_IDP_RESPONSE", "invalid-credential"},
        {"INVALID_PENDING_TOKEN", "invalid-credential"},
        {"EMAIL_NOT_FOUND", "user-not-found"},
        {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "requires-recent-login"},
        {"INVALID_ID_TOKEN", "invalid-user-token"},
        {"TOKEN_EXPIRED", "user-token-expired"},
        {"USER_NOT_FOUND", "user-token-expired"},
        {"WEAK_PASSWORD", "weak-password"},
        {"INVALID_EMAIL", "invalid-email"},
        {"INVALID_IDENTIFIER", "invalid-email"},
        {"INVALID_OOB_CODE", "invalid-action-code"},
        {"EXPIRED_OOB_CODE", "expired-action-code"},
        {"TOO_MANY_ATTEMPTS_TRY_LATER", "too-many-requests"},
        {"RESET_PASSWORD_EXCEED_LIMIT", "too-many-requests"},
        {"OPERATION_NOT_ALLOWED", "operation-not-allowed"},
        {"PASSWORD_LOGIN_DISABLED", "operation-not-allowed"},
        {"MISSING_PASSWORD", "missing-password"},
    };
    if (const auto it = codes.constFind(serverCode); it != codes.constEnd())
        return it.value();
    // A code not in the table is converted mechanically: "QUOTA_EXCEEDED" becomes
    // "quota-exceeded", and an empty code stays empty.
    return serverCode.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

// Example: "WEAK_PASSWORD : Password should be at least 6 characters" splits at the first " : ".
// The result has code weak-password and keeps the service's sentence as its message.
FirebaseAuthException FirebaseAuthException::fromServer(const QString& serverMessage)
{
    const qsizetype separator = serverMessage.indexOf(QLatin1String(" : "));
    const QString serverCode = (separator < 0 ? serverMessage : serverMessage.left(separator)).trimmed();
    // mid(separator + 3) skips the three characters of " : ". Without a separator there is no
    // detail, and the constructor then uses the code's default message.
    QString detail = separator < 0 ? QString() : serverMessage.mid(separator + 3).trimmed();
    // Details can quote what was sent; anything token-like is left out rather than shown.
    static const QRegularExpression opaque(QStringLiteral("[^\\s]{40,}"));
    // One run of 40 or more non-space characters drops the whole detail, not just that run, so the
    // message falls back to the code's default text.
    if (detail.contains(opaque))
        detail.clear();
    return FirebaseAuthException(codeForServerCode(serverCode), detail);
}
