#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

struct AppleCredential
{
    QString identityToken;
    QString authorizationCode;
    QString email;
};

// Apple's own sign-in; not offered where the system has none.
class AppleSignIn
{
public:
    virtual ~AppleSignIn() = default;
    virtual bool isAvailable() const = 0;
    virtual QCoro::Task<std::optional<AppleCredential>> signIn(QStringList scopes, QString hashedNonce) = 0;

    static AppleSignIn& unavailable()
    {
        struct None final : AppleSignIn
        {
            bool isAvailable() const override { return false; }
            QCoro::Task<std::optional<AppleCredential>> signIn(QStringList, QString) override
            {
                co_return std::nullopt;
            }
        };
        static None instance;
        return instance;
    }
};
