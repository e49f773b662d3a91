#include "helpers/http_helper.h"

#include "helpers/gzip_body.h"
#include "helpers/logging.h"
#include "platform/paths.h"
#include "platform/platform_registry.h"
#include "services/auth/sign_in_session.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <memory>

namespace {

enum class Method { Get, Post, Put, Delete };

QByteArray verb(Method method)
{
    switch (method) {
    case Method::Get:
        return "GET";
    case Method::Post:
        return "POST";
    case Method::Put:
        return "PUT";
    case Method::Delete:
        return "DELETE";
    }
    return "GET";
}

QNetworkRequest buildRequest(const QString& url, const std::optional<HttpHelper::Headers>& headers,
                             const std::optional<QString>& token, bool nullTokenWhenSignedOut, bool hasBody,
                             HttpHelper::Timeout timeout)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    if (hasBody)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    if (headers) {
        for (auto it = headers->begin(); it != headers->end(); ++it)
            request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    } else if (token) {
        request.setRawHeader("Authorization", token->toUtf8());
    } else if (nullTokenWhenSignedOut) {
        request.setRawHeader("Authorization", "null");
    }
    return request;
}

ResponseAPI decodeEnvelope(const QByteArray& body)
{
    try {
        // One pass over the text: long lists are decoded while they are parsed.
        return ResponseAPI::fromBytes(std::string_view(body.constData(), static_cast<size_t>(body.size())));
    } catch (const Json::parse_error&) {
        throw JsonFormatError("body", "a JSON object", "text that is not JSON");
    }
}

QCoro::Task<std::optional<ResponseAPI>> send(Method method, QString url, std::optional<Json> data,
                                             std::optional<HttpHelper::Headers> headers, HttpHelper::Timeout timeout)
{
    // The token is asked for even when the caller's headers replace it, so the session stays fresh.
    SignInSession& session = SignInSession::current();
    std::optional<QString> token;
    if (session.currentUser())
        token = co_await session.idToken();

    const bool nullToken = method != Method::Get;
    QNetworkRequest request = buildRequest(url, headers, token, nullToken, data.has_value(), timeout);
    // Asked for by name, gzip is not inflated by the network layer: the disk
    // cache keeps the answer as it came (a 24 MB list as 1 MB) and it is
    // inflated below, off this thread.
    request.setRawHeader("Accept-Encoding", "gzip");
    QByteArray body;
    if (data)
        body = QByteArray::fromStdString(data->dump());

    // Only a plain GET goes through the disk cache (and revalidates); a custom verb never does.
    QNetworkAccessManager& client = HttpHelper::client();
    std::unique_ptr<QNetworkReply> reply(
        method == Method::Get && !data ? client.get(request)
                                       : client.sendCustomRequest(request, verb(method), data ? body : QByteArray()));
    co_await reply.get();

    // A status alone is not enough: a 200 cut short by a reset or the time limit is a failed transfer.
    if (reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200 && status != 201)
        co_return std::nullopt;
    QByteArray answer = reply->readAll();
    if (reply->rawHeader("Content-Encoding").trimmed().compare("gzip", Qt::CaseInsensitive) == 0) {
        const auto inflating = QtConcurrent::run([packed = std::move(answer)] { return gunzipBody(packed); });
        std::optional<QByteArray> text = co_await inflating;
        // A damaged compressed answer is a failed transfer, like one cut short.
        if (!text) {
            qCWarning(lcApp).noquote() << "A compressed answer could not be inflated:" << url;
            co_return std::nullopt;
        }
        answer = std::move(*text);
    }
    ResponseAPI envelope = decodeEnvelope(answer);
    if (method == Method::Get)
        qCDebug(lcHttp).noquote() << envelope.toString();
    co_return envelope;
}

QByteArray headerOf(const QNetworkCacheMetaData& meta, const QByteArray& name)
{
    for (const auto& [key, value] : meta.rawHeaders()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool revalidatedOnEveryUse(const QNetworkCacheMetaData& meta)
{
    return headerOf(meta, "Cache-Control").toLower().contains("no-cache");
}

// On a 304 the stock cache rewrites the whole kept file to refresh its dates,
// a kilobyte at a time: 24 MB read and written again for the list of 10,000
// knives. An answer revalidated on every use gains nothing from fresher
// dates, so a 304 that confirms its tag leaves the file as it is.
class AnswerCache : public QNetworkDiskCache
{
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    void updateMetaData(const QNetworkCacheMetaData& fresh) override
    {
        const QNetworkCacheMetaData kept = metaData(fresh.url());
        const QByteArray tag = headerOf(kept, "ETag");
        if (kept.isValid() && !tag.isEmpty() && tag == headerOf(fresh, "ETag") && revalidatedOnEveryUse(kept) &&
            revalidatedOnEveryUse(fresh))
            return;
        QNetworkDiskCache::updateMetaData(fresh);
    }
};

} // namespace

QNetworkAccessManager& HttpHelper::client()
{
    static QNetworkAccessManager* manager = new QNetworkAccessManager;
    return *manager;
}

void HttpHelper::keepAnswersFor(std::optional<QString> uid)
{
    QNetworkAccessManager& manager = client();
    auto* cache = qobject_cast<QNetworkDiskCache*>(manager.cache());
    if (!uid) {
        // Nothing of a signed-out user's answers stays behind. The cache
        // itself stays: replies still in flight write into it.
        if (cache)
            cache->clear();
        return;
    }
    const QString root = facility<Paths>().cachePath();
    if (root.isEmpty())
        return;
    if (!cache) {
        cache = new AnswerCache(&manager);
        // A list of ten thousand knives is about 24 MB as text.
        cache->setMaximumCacheSize(256ll * 1024 * 1024);
        manager.setCache(cache);
    }
    const QByteArray folder = QCryptographicHash::hash(uid->toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    cache->setCacheDirectory(root + QLatin1Char('/') + QString::fromLatin1(folder));
}

QCoro::Task<HttpHelper::RawReply> HttpHelper::raw(QByteArray verb, QString url, QByteArray body, Headers headers,
                                                  Timeout timeout)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    std::unique_ptr<QNetworkReply> reply(client().sendCustomRequest(request, verb, body));
    // The transfer limit restarts with every byte that arrives; this bounds the whole request.
    QTimer::singleShot(timeout, reply.get(), &QNetworkReply::abort);
    co_await reply.get();

    RawReply answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error status is an answer too; connection, proxy and time-limit errors (below 200) are not.
    const QNetworkReply::NetworkError error = reply->error();
    answer.complete =
        error == QNetworkReply::NoError ||
        (answer.status != 0 && error >= QNetworkReply::ContentAccessDenied && error != QNetworkReply::ProtocolFailure);
    answer.body = reply->readAll();
    qCDebug(lcHttp).noquote() << verb << reply->url().toDisplayString(QUrl::RemoveQuery) << answer.status
                              << (answer.complete ? "" : "(incomplete)") << answer.body.size() << "bytes";
    co_return answer;
}

QCoro::Task<std::optional<ResponseAPI>> HttpHelper::get(QString url, std::optional<Headers> headers, Timeout timeout)
{
    return send(Method::Get, std::move(url), std::nullopt, std::move(headers), timeout);
}

QCoro::Task<std::optional<ResponseAPI>> HttpHelper::post(QString url, std::optional<Json> data, Timeout timeout)
{
    return send(Method::Post, std::move(url), std::move(data), std::nullopt, timeout);
}

QCoro::Task<std::optional<ResponseAPI>> HttpHelper::put(QString url, std::optional<Json> data,
                                                        std::optional<Headers> headers, Timeout timeout)
{
    return send(Method::Put, std::move(url), std::move(data), std::move(headers), timeout);
}

QCoro::Task<std::optional<ResponseAPI>> HttpHelper::delete_(QString url, Json data, Timeout timeout)
{
    return send(Method::Delete, std::move(url), std::move(data), std::nullopt, timeout);
}
