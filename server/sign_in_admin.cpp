#include "sign_in_admin.h"

#include "server_config.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// RS256 signature of `data` with a PEM private key; empty on failure.
QByteArray signRs256(const QByteArray& pem, const QByteArray& data)
{
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return {};
    QByteArray signature;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    size_t length = 0;
    if (EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
        EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const unsigned char*>(data.constData()),
                       size_t(data.size())) == 1) {
        signature.resize(qsizetype(length));
        if (EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                           reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) == 1)
            signature.resize(qsizetype(length));
        else
            signature.clear();
    }
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return signature;
}

} // namespace

SignInAdmin::SignInAdmin(const ServerConfig& config, QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), m_serviceAccountFile(config.serviceAccountFile), m_network(network)
{
    m_emulator = !config.emulatorHost.isEmpty();
    const QString host =
        m_emulator ? QStringLiteral("http://") + config.emulatorHost + QStringLiteral("/identitytoolkit.googleapis.com")
                   : QStringLiteral("https://identitytoolkit.googleapis.com");
    m_base = host + QStringLiteral("/v1/projects/") + config.projectId;
}

bool SignInAdmin::available() const
{
    return m_emulator || !m_serviceAccountFile.isEmpty();
}

QCoro::Task<std::optional<QByteArray>> SignInAdmin::bearer()
{
    if (m_emulator)
        co_return QByteArrayLiteral("Bearer owner");
    if (!m_accessToken.isEmpty() && QDateTime::currentDateTimeUtc() < m_accessTokenExpires) {
        QByteArray copy = "Bearer " + m_accessToken;
        co_return copy;
    }
    QFile file(m_serviceAccountFile);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    const QJsonObject account = QJsonDocument::fromJson(file.readAll()).object();
    const QString tokenUri =
        account.value(QStringLiteral("token_uri")).toString(QStringLiteral("https://oauth2.googleapis.com/token"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("RS256")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QJsonObject claims{
        {QStringLiteral("iss"), account.value(QStringLiteral("client_email"))},
        {QStringLiteral("scope"), QStringLiteral("https://www.googleapis.com/auth/identitytoolkit "
                                                 "https://www.googleapis.com/auth/cloud-platform")},
        {QStringLiteral("aud"), tokenUri},
        {QStringLiteral("iat"), now},
        {QStringLiteral("exp"), now + 3600},
    };
    const QByteArray unsignedPart = base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
                                    base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray signature =
        signRs256(account.value(QStringLiteral("private_key")).toString().toLatin1(), unsignedPart);
    if (signature.isEmpty())
        co_return std::nullopt;
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("urn:ietf:params:oauth:grant-type:jwt-bearer"));
    form.addQueryItem(QStringLiteral("assertion"), QString::fromLatin1(unsignedPart + '.' + base64Url(signature)));
    QNetworkRequest request{QUrl(tokenUri)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(15000);
    std::unique_ptr<QNetworkReply> reply(m_network->post(request, form.toString(QUrl::FullyEncoded).toLatin1()));
    co_await reply.get();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    if (reply->error() != QNetworkReply::NoError || !answer.value(QStringLiteral("access_token")).isString())
        co_return std::nullopt;
    m_accessToken = answer.value(QStringLiteral("access_token")).toString().toLatin1();
    m_accessTokenExpires =
        QDateTime::currentDateTimeUtc().addSecs(qMax(60, answer.value(QStringLiteral("expires_in")).toInt(3600)) - 60);
    QByteArray copy = "Bearer " + m_accessToken;
    co_return copy;
}

QCoro::Task<std::optional<QJsonObject>> SignInAdmin::call(QString method, QJsonObject body, int* status)
{
    const auto authorization = co_await bearer();
    if (!authorization)
        co_return std::nullopt;
    QNetworkRequest request{QUrl(m_base + method)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", *authorization);
    request.setTransferTimeout(15000);
    std::unique_ptr<QNetworkReply> reply(m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    co_await reply.get();
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status)
        *status = code;
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    if (code == 0)
        co_return std::nullopt;
    co_return answer;
}

QCoro::Task<std::optional<QJsonObject>> SignInAdmin::lookup(QString email)
{
    int status = 0;
    const QJsonObject body{{QStringLiteral("email"), QJsonArray{email}}};
    const auto answer = co_await call(QStringLiteral("/accounts:lookup"), body, &status);
    if (!answer || status != 200)
        co_return std::nullopt;
    const QJsonArray users = answer->value(QStringLiteral("users")).toArray();
    QJsonObject user = users.isEmpty() ? QJsonObject() : users.first().toObject();
    co_return user;
}

QCoro::Task<std::optional<QStringList>> SignInAdmin::signInMethods(QString email)
{
    const auto user = co_await lookup(email);
    if (!user)
        co_return std::nullopt;
    QStringList methods;
    for (const QJsonValue& provider : user->value(QStringLiteral("providerUserInfo")).toArray()) {
        const QString id = provider.toObject().value(QStringLiteral("providerId")).toString();
        if (!id.isEmpty() && !methods.contains(id))
            methods << id;
    }
    co_return methods;
}

QCoro::Task<std::optional<QString>> SignInAdmin::ensureAccount(QString email)
{
    const auto existing = co_await lookup(email);
    if (!existing)
        co_return std::nullopt;
    if (!existing->isEmpty()) {
        QString uid = existing->value(QStringLiteral("localId")).toString();
        co_return uid;
    }
    int status = 0;
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    const auto created = co_await call(QStringLiteral("/accounts"), body, &status);
    if (!created || status != 200)
        co_return std::nullopt;
    QString uid = created->value(QStringLiteral("localId")).toString();
    if (uid.isEmpty())
        co_return std::nullopt;
    co_return uid;
}
