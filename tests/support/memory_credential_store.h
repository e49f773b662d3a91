/*
 * Keeps secrets in a public QHash that tests may seed or inspect. read answers nullopt for an
 * unknown key, write replaces an existing value and reports true, and remove ignores absent keys.
 * No coroutine here ever suspends.
 */
#pragma once

// A credential store in memory, for tests that sign in without a keychain.

#include "platform/credential_store.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

class MemoryCredentialStore : public CredentialStore
{
public:
    QHash<QString, QString> secrets;
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (!secrets.contains(key))
            co_return std::nullopt;
        co_return secrets.value(key);
    }
    QCoro::Task<bool> write(QString key, QString secret) override
    {
        secrets.insert(key, secret);
        co_return true;
    }
    QCoro::Task<> remove(QString key) override
    {
        secrets.remove(key);
        co_return;
    }
};
