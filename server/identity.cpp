#include "identity.h"

#include "server_config.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace {

constexpr qint64 allowedSkew = 300; // seconds between our clock and the issuer's
constexpr int maxTokenLength = 16384;
constexpr int fileCertificatesSeconds = 3600;

QByteArray fromBase64Url(const QByteArray& text, bool& ok)
{
    const auto result = QByteArray::fromBase64Encoding(
        text, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals | QByteArray::AbortOnBase64DecodingErrors);
    ok = bool(result);
    return result.decoded;
}

std::optional<QJsonObject> jsonPart(const QByteArray& part)
{
    bool ok = false;
    const QByteArray bytes = fromBase64Url(part, ok);
    if (!ok)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The sign-in methods an identity token shows.
QStringList providersOf(const QJsonObject& payload)
{
    const QJsonObject firebase = payload.value(QStringLiteral("firebase")).toObject();
    const QString signInProvider = firebase.value(QStringLiteral("sign_in_provider")).toString();
    QStringList providers;
    if (signInProvider == QLatin1String("password"))
        providers << signInProvider;
    const QJsonObject identities = firebase.value(QStringLiteral("identities")).toObject();
    for (auto it = identities.constBegin(); it != identities.constEnd(); ++it) {
        // "email" lists the address of every kind of account, not a method.
        if (it.key() != QLatin1String("email") && !providers.contains(it.key()))
            providers << it.key();
    }
    if (!signInProvider.isEmpty() && signInProvider != QLatin1String("custom") &&
        signInProvider != QLatin1String("anonymous") && !providers.contains(signInProvider))
        providers << signInProvider;
    return providers;
}

qint64 maxAge(const QByteArray& cacheControl)
{
    static const QRegularExpression pattern(QStringLiteral("max-age=(\\d+)"));
    const auto match = pattern.match(QString::fromLatin1(cacheControl));
    return match.hasMatch() ? match.captured(1).toLongLong() : 3600;
}

} // namespace

struct TokenVerifier::Keys
{
    QHash<QString, EVP_PKEY*> byId;
    ~Keys()
    {
        for (EVP_PKEY* key : std::as_const(byId))
            EVP_PKEY_free(key);
    }
};

TokenVerifier::TokenVerifier(const ServerConfig& config, QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), m_projectId(config.projectId), m_emulator(!config.emulatorHost.isEmpty()),
      m_certificatesSource(config.certificatesSource), m_network(network), m_keys(std::make_unique<Keys>())
{
}

TokenVerifier::~TokenVerifier() = default;

std::optional<Identity> TokenVerifier::checkClaims(const QJsonObject& payload, QString& why) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (payload.value(QStringLiteral("aud")).toString() != m_projectId) {
        why = QStringLiteral("token of another project");
        return std::nullopt;
    }
    if (payload.value(QStringLiteral("iss")).toString() !=
        QStringLiteral("https://securetoken.google.com/") + m_projectId) {
        why = QStringLiteral("token of another issuer");
        return std::nullopt;
    }
    const QJsonValue sub = payload.value(QStringLiteral("sub"));
    if (!sub.isString() || sub.toString().isEmpty() || sub.toString().size() > 128) {
        why = QStringLiteral("token without a valid subject");
        return std::nullopt;
    }
    const QJsonValue exp = payload.value(QStringLiteral("exp"));
    if (!exp.isDouble() || qint64(exp.toDouble()) <= now) {
        why = QStringLiteral("expired token");
        return std::nullopt;
    }
    const QJsonValue iat = payload.value(QStringLiteral("iat"));
    if (!iat.isDouble() || qint64(iat.toDouble()) > now + allowedSkew) {
        why = QStringLiteral("token issued in the future");
        return std::nullopt;
    }
    const QJsonValue authTime = payload.value(QStringLiteral("auth_time"));
    if (authTime.isDouble() && qint64(authTime.toDouble()) > now + allowedSkew) {
        why = QStringLiteral("token signed in in the future");
        return std::nullopt;
    }
    Identity identity;
    identity.uid = sub.toString();
    identity.email = payload.value(QStringLiteral("email")).toString();
    identity.picture = payload.value(QStringLiteral("picture")).toString();
    identity.providers = providersOf(payload);
    identity.expires = qint64(exp.toDouble());
    return identity;
}

QCoro::Task<std::optional<Identity>> TokenVerifier::verify(QByteArray token)
{
    token = token.trimmed();
    if (token.isEmpty() || token.size() > maxTokenLength)
        co_return std::nullopt;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (const auto cached = m_cache.constFind(token); cached != m_cache.constEnd()) {
        if (cached->expires > now) {
            Identity copy = *cached;
            co_return copy;
        }
        m_cache.remove(token);
    }

    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        co_return std::nullopt;
    const auto header = jsonPart(parts.at(0));
    const auto payload = jsonPart(parts.at(1));
    if (!header || !payload)
        co_return std::nullopt;

    if (!m_emulator) {
        if (header->value(QStringLiteral("alg")).toString() != QLatin1String("RS256"))
            co_return std::nullopt;
        const QString kid = header->value(QStringLiteral("kid")).toString();
        const bool loaded = co_await ensureCertificates();
        if (!loaded)
            co_return std::nullopt;
        bool ok = false;
        const QByteArray signature = fromBase64Url(parts.at(2), ok);
        if (!ok || !verifySignature(kid, parts.at(0) + '.' + parts.at(1), signature))
            co_return std::nullopt;
    }

    QString why;
    std::optional<Identity> identity = checkClaims(*payload, why);
    if (!identity)
        co_return std::nullopt;
    if (m_cache.size() > 10000)
        m_cache.clear();
    m_cache.insert(token, *identity);
    co_return identity;
}

QCoro::Task<bool> TokenVerifier::ensureCertificates()
{
    if (!m_keys->byId.isEmpty() && m_keysExpire.isValid() && QDateTime::currentDateTimeUtc() < m_keysExpire)
        co_return true;
    if (m_loading) {
        co_await qCoro(this, &TokenVerifier::certificatesLoaded);
    } else {
        co_await loadCertificates();
    }
    co_return !m_keys->byId.isEmpty();
}

QCoro::Task<> TokenVerifier::loadCertificates()
{
    m_loading = true;
    QByteArray bytes;
    qint64 lifetime = fileCertificatesSeconds;
    if (m_certificatesSource.startsWith(QLatin1String("http://")) ||
        m_certificatesSource.startsWith(QLatin1String("https://"))) {
        QNetworkRequest request{QUrl(m_certificatesSource)};
        request.setTransferTimeout(15000);
        std::unique_ptr<QNetworkReply> reply(m_network->get(request));
        co_await reply.get();
        if (reply->error() == QNetworkReply::NoError) {
            bytes = reply->readAll();
            lifetime = maxAge(reply->rawHeader("Cache-Control"));
        } else {
            qWarning("Cannot fetch the sign-in certificates: %s", qPrintable(reply->errorString()));
            lifetime = 30; // try again soon
        }
    } else {
        QFile file(m_certificatesSource);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        else
            qWarning("Cannot read the sign-in certificates file %s", qPrintable(m_certificatesSource));
    }

    auto keys = std::make_unique<Keys>();
    const QJsonObject map = QJsonDocument::fromJson(bytes).object();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QByteArray pem = it.value().toString().toLatin1();
        BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        if (!certificate)
            continue;
        EVP_PKEY* key = X509_get_pubkey(certificate);
        X509_free(certificate);
        if (key)
            keys->byId.insert(it.key(), key);
    }
    if (!keys->byId.isEmpty() || m_keys->byId.isEmpty())
        m_keys = std::move(keys);
    m_keysExpire = QDateTime::currentDateTimeUtc().addSecs(qMax<qint64>(lifetime, 30));
    m_loading = false;
    emit certificatesLoaded();
}

bool TokenVerifier::verifySignature(const QString& kid, const QByteArray& signedPart, const QByteArray& signature) const
{
    EVP_PKEY* key = m_keys->byId.value(kid, nullptr);
    if (!key || EVP_PKEY_base_id(key) != EVP_PKEY_RSA)
        return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool valid = EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                 EVP_DigestVerify(
                     context, reinterpret_cast<const unsigned char*>(signature.constData()), size_t(signature.size()),
                     reinterpret_cast<const unsigned char*>(signedPart.constData()), size_t(signedPart.size())) == 1;
    EVP_MD_CTX_free(context);
    return valid;
}
