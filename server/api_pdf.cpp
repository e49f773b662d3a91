/*
 * Serves the signed-in knife list PDF. The route hands the raw request body to a worker pool,
 * where renderKnifeList checks it, reads thumbnails of pictures this server stores and draws the
 * pages. The handler awaits the resulting QFuture, so the coroutine suspends while the event loop
 * keeps running. The finished reply, whether a PDF or a refusal, comes back through that same
 * future.
 */
#include "api.h"

#include "api_parts.h"
#include "knife_list_pdf.h"
#include "picture_store.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

using namespace ApiParts;

namespace {

// A longer "knife_list" is refused with 400 before any picture is read, which bounds the work one
// request can put on a worker.
constexpr int maxPdfKnives = 2000;

// The knife list document, made on a worker: reads the request, the
// thumbnails of our own pictures and draws the pages. Touches no database.
HttpReply renderKnifeList(const QByteArray& requestBody, const QString& picturePrefix, const PictureStore* pictures)
{
    // bodyObject fills this with the 400 answer when the body is no JSON object, and it is
    // returned unchanged.
    HttpReply refusal;
    const auto body = bodyObject(requestBody, refusal);
    if (!body)
        return refusal;
    const QJsonValue list = body->value(QStringLiteral("knife_list"));
    if (!list.isArray())
        return badRequest(QStringLiteral("\"knife_list\" must be a list"));
    if (list.toArray().size() > maxPdfKnives)
        return badRequest(QStringLiteral("At most %1 knives per list").arg(maxPdfKnives));
    const QJsonValue without = body->value(QStringLiteral("without_price_purchase"));
    // A missing or null flag is read as false by toBool(false) below; any other type is refused.
    if (!without.isBool() && !without.isNull() && !without.isUndefined())
        return badRequest(QStringLiteral("\"without_price_purchase\" must be true or false"));
    const QJsonValue locale = body->value(QStringLiteral("locale"));
    if (!locale.isString() && !locale.isNull() && !locale.isUndefined())
        return badRequest(QStringLiteral("\"locale\" must be a text"));
    // Only a locale starting with "en" in any case, such as "en-US" or "EN", selects English; a
    // missing locale reads as empty text and so does not.
    const bool english = locale.toString().toLower().startsWith(QLatin1String("en"));

    QList<KnifeListPdf::Entry> entries;
    for (const QJsonValue& element : list.toArray()) {
        if (!element.isObject())
            return badRequest(QStringLiteral("\"knife_list\" must hold knife objects"));
        KnifeListPdf::Entry entry;
        entry.knife = element.toObject();
        // Only our own pictures: the server never fetches addresses a client names.
        const QString first = entry.knife.value(QStringLiteral("photos")).toArray().at(0).toString();
        // With prefix P, a photo P + "ab.jpg" is read from the store as "ab.jpg". A missing or
        // non-text first photo gives empty text, which never starts with the non-empty prefix.
        if (first.startsWith(picturePrefix)) {
            const QByteArray bytes = pictures->read(first.mid(picturePrefix.size()));
            // Empty bytes leave the entry without a thumbnail, and the list is still drawn.
            if (!bytes.isEmpty()) {
                QBuffer buffer;
                buffer.setData(bytes);
                buffer.open(QIODevice::ReadOnly);
                QImageReader reader(&buffer, "jpeg");
                // The header size is needed to fit the picture into 240×240 while keeping its
                // shape: 1200×800 becomes 240×160.
                const QSize size = reader.size();
                if (size.isValid() && size.width() > 0 && size.height() > 0) {
                    reader.setScaledSize(size.scaled(240, 240, Qt::KeepAspectRatio));
                    entry.thumbnail = reader.read();
                }
            }
        }
        entries << entry;
    }
    // The attachment disposition makes the file download under the fixed name instead of opening
    // in place.
    return HttpReply::content(200, "application/pdf", KnifeListPdf::render(entries, english, without.toBool(false)),
                              {{"Content-Disposition", "attachment; filename=\"knifes_list.pdf\""}});
}

} // namespace

void Api::addPdfRoutes()
{
    m_routes.add("POST", QStringLiteral("generate-pdf"), Access::SignedIn,
                 {[this](Call call) { return generatePdf(std::move(call.request)); }});
}

QCoro::Task<HttpReply> Api::generatePdf(HttpRequest request)
{
    // A long list takes seconds to draw: the event loop keeps answering meanwhile.
    QFuture<HttpReply> drawing = renderOnWorker(request.body);
    // The worker's reply, a PDF or a 400, is returned unchanged once the future finishes.
    co_return co_await drawing;
}

QFuture<HttpReply> Api::renderOnWorker(const QByteArray& body)
{
    // QtConcurrent::run copies the body and the prefix, but passes m_pictures by pointer, so the
    // picture store must outlive any drawing still running.
    return QtConcurrent::run(&m_workers, renderKnifeList, body, m_config.publicBaseUrl + QStringLiteral("/pictures/"),
                             &m_pictures);
}
