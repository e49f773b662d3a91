#pragma once

#include "platform/credential_store.h"
#include "platform/plugin_registrar.h"

// Secrets in the system keychain. Where no keychain service answers (headless
// machines, CI) each call falls back to a JSON file readable by the user alone.
class KeychainCredentialStore final : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Vorak Brovantil"),
                                     QString fallbackFile = defaultFallbackFile());

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString secret) override;
    QCoro::Task<> remove(QString key) override;

    static QString defaultFallbackFile();

private:
    std::optional<QString> readFile(const QString& key) const;
    bool writeFile(const QString& key, const std::optional<QString>& secret) const;

    QString m_service;
    QString m_fallbackFile;
};

void registerKeychainCredentialStore(PluginRegistrar& registrar);
