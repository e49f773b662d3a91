#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

struct ServerConfig;
class QNetworkAccessManager;

// Account administration on the sign-in service: the emulator with its owner
// bearer, or the hosted service with an access token of a service account.
class SignInAdmin : public QObject
{
    Q_OBJECT
public:
    SignInAdmin(const ServerConfig& config, QNetworkAccessManager* network, QObject* parent = nullptr);

    bool available() const;
    // The sign-in methods of an address (empty: no account); absent when the service failed.
    QCoro::Task<std::optional<QStringList>> signInMethods(QString email);
    // The uid of the address's account, created without a password when there
    // is none; absent when the service failed.
    QCoro::Task<std::optional<QString>> ensureAccount(QString email);

private:
    QCoro::Task<std::optional<QJsonObject>> call(QString method, QJsonObject body, int* status = nullptr);
    QCoro::Task<std::optional<QByteArray>> bearer();
    QCoro::Task<std::optional<QJsonObject>> lookup(QString email);

    QString m_base;
    bool m_emulator = false;
    QString m_serviceAccountFile;
    QNetworkAccessManager* m_network;
    QByteArray m_accessToken;
    QDateTime m_accessTokenExpires;
};
