#include "helpers/image_download.h"

#include "helpers/http_helper.h"
#include "helpers/logging.h"

#include <QUrl>

#include <vector>

QCoro::Task<std::optional<QByteArray>> getImagesFromString(std::optional<QString> url,
                                                           std::chrono::milliseconds timeout)
{
    if (!url)
        co_return std::nullopt;
    const QUrl target(*url);
    if (!target.isValid() || target.isRelative() || target.host().isEmpty())
        co_return std::nullopt;
    try {
        // No identity: the picture host is not the REST server.
        HttpHelper::RawReply reply = co_await HttpHelper::raw("GET", *url, {}, {}, timeout);
        if (!reply.ok())
            co_return std::nullopt;
        co_return std::move(reply.body);
    } catch (...) {
        logCaught("getImagesFromString");
        co_return std::nullopt;
    }
}

QCoro::Task<QList<QByteArray>> getImagesFromList(QStringList urls, std::chrono::milliseconds timeout)
{
    // Each task sends its request before its first suspension, so all run at once.
    std::vector<QCoro::Task<std::optional<QByteArray>>> downloads;
    downloads.reserve(urls.size());
    for (const QString& url : urls)
        downloads.push_back(getImagesFromString(url, timeout));

    QList<QByteArray> bodies;
    for (auto& download : downloads) {
        if (std::optional<QByteArray> body = co_await download)
            bodies << *body;
    }
    co_return bodies;
}
