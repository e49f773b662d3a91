#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct ServerConfig;
class QNetworkAccessManager;

// Who sent a request, as their identity token says.
struct Identity
{
    QString uid;
    QString email;
    QString picture;
    QStringList providers; // "password", "google.com", "apple.com"
    qint64 expires = 0;    // seconds since 1970
};

// Checks Firebase ID tokens. With the sign-in emulator configured its
// unsigned tokens are accepted (as the official admin SDKs do); otherwise the
// RS256 signature must verify against the service's published certificates.
// Either way project, issuer, subject and expiry are checked.
class TokenVerifier : public QObject
{
    Q_OBJECT
public:
    TokenVerifier(const ServerConfig& config, QNetworkAccessManager* network, QObject* parent = nullptr);
    ~TokenVerifier() override;

    QCoro::Task<std::optional<Identity>> verify(QByteArray token);

    // Decoding and claim checks without the signature (also used by tests).
    std::optional<Identity> checkClaims(const QJsonObject& payload, QString& why) const;

signals:
    void certificatesLoaded();

private:
    struct Keys;
    QCoro::Task<bool> ensureCertificates();
    QCoro::Task<> loadCertificates();
    bool verifySignature(const QString& kid, const QByteArray& signedPart, const QByteArray& signature) const;

    QString m_projectId;
    bool m_emulator = false;
    QString m_certificatesSource;
    QNetworkAccessManager* m_network;
    std::unique_ptr<Keys> m_keys;
    QDateTime m_keysExpire;
    bool m_loading = false;
    QHash<QByteArray, Identity> m_cache; // verified tokens until they expire
};
