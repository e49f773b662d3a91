#include "helpers/image_download.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

// One client for all picture downloads, so connections to the picture host are reused.
QNetworkAccessManager& downloadClient()
{
    static QPointer<QNetworkAccessManager> client;
    if (!client)
        client = new QNetworkAccessManager(QCoreApplication::instance());
    return *client;
}

} // namespace

QCoro::Task<std::optional<QByteArray>> getImagesFromString(std::optional<QString> url,
                                                           std::chrono::milliseconds timeout)
{
    if (!url)
        co_return std::nullopt;
    const QUrl target(*url);
    if (!target.isValid() || target.isRelative() || target.host().isEmpty())
        co_return std::nullopt;
    try {
        QNetworkRequest request(target);
        request.setTransferTimeout(int(timeout.count()));
        std::unique_ptr<QNetworkReply> reply(downloadClient().get(request));
        // The transfer limit restarts with every byte that arrives; this bounds the whole request.
        QTimer::singleShot(timeout, reply.get(), &QNetworkReply::abort);
        co_await reply.get();

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200)
            co_return std::nullopt;
        co_return reply->readAll();
    } catch (...) {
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
