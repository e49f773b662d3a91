#pragma once

#include "helpers/completion.h"
#include "platform/credential_store.h"

// A keychain that takes its time to answer.
class StalledCredentialStore : public CredentialStore
{
public:
    Completion answer;
    int reads = 0;
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        ++reads;
        co_await answer.wait();
        co_return std::nullopt;
    }
    QCoro::Task<bool> write(QString, QString) override { co_return true; }
    QCoro::Task<> remove(QString) override { co_return; }
};
