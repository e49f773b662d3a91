#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Keeps the signed-in user's long-lived sign-in secret between launches.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QString secret) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;

    static CredentialStore& unavailable()
    {
        struct None final : CredentialStore
        {
            QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
            QCoro::Task<bool> write(QString, QString) override { co_return false; }
            QCoro::Task<> remove(QString) override { co_return; }
        };
        static None instance;
        return instance;
    }
};
