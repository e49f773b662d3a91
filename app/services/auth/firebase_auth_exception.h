#pragma once

#include <QString>

#include <stdexcept>

// A failure reported by the sign-in service, under the client SDKs' error code
// ("wrong-password", "requires-recent-login", ...) so callers can choose by it.
class FirebaseAuthException : public std::runtime_error
{
public:
    FirebaseAuthException(QString code, QString message = {});

    QString code() const { return m_code; }
    QString message() const { return m_message; }

    // From the service's error text ("CODE" or "CODE : detail").
    static FirebaseAuthException fromServer(const QString& serverMessage);
    // The SDK code for a service error code; unknown codes become lower-case with '-' for '_'.
    static QString codeForServerCode(const QString& serverCode);

private:
    QString m_code;
    QString m_message;
};
