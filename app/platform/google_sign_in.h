#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

struct GoogleAccount
{
    QString email;
    QString idToken;
    QString accessToken;
};

// A failure reported by a platform sign-in flow, with the code/message/details triple.
class PlatformError : public std::runtime_error
{
public:
    PlatformError(QString code, QString message, QString details = {})
        : std::runtime_error(QStringLiteral("PlatformException(%1, %2, %3)").arg(code, message, details).toStdString()),
          m_code(std::move(code)), m_message(std::move(message)), m_details(std::move(details))
    {
    }
    QString code() const { return m_code; }
    QString message() const { return m_message; }
    QString details() const { return m_details; }

private:
    QString m_code;
    QString m_message;
    QString m_details;
};

// Google's own sign-in; absent account = the user closed it without choosing one.
class GoogleSignIn
{
public:
    virtual ~GoogleSignIn() = default;
    virtual QCoro::Task<std::optional<GoogleAccount>> signIn(QStringList scopes) = 0;
    // Revokes the application's access granted by the last account; errors are the caller's to ignore.
    virtual QCoro::Task<> disconnect() = 0;
    // Ends a pending signIn with an absent account, as if the user closed it; nothing without one.
    virtual void cancel() {}

    static GoogleSignIn& unavailable()
    {
        struct None final : GoogleSignIn
        {
            QCoro::Task<std::optional<GoogleAccount>> signIn(QStringList) override
            {
                throw PlatformError(QStringLiteral("sign_in_failed"),
                                    QStringLiteral("Google sign-in is not available"));
                co_return std::nullopt;
            }
            QCoro::Task<> disconnect() override { co_return; }
        };
        static None instance;
        return instance;
    }
};
