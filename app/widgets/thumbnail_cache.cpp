#include "widgets/thumbnail_cache.h"

#include "helpers/async.h"
#include "helpers/image_download.h"
#include "helpers/logging.h"

#include <QBuffer>
#include <QDebug>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

ThumbnailCache::ThumbnailCache(int side, int radius, QObject* parent)
    : QObject(parent), m_side(side), m_radius(radius), m_pixmaps(pixmapBudgetKiB)
{
}

ThumbnailCache::~ThumbnailCache() = default;

QPixmap ThumbnailCache::photo(const QString& url)
{
    auto it = m_entries.find(url);
    if (it == m_entries.end()) {
        m_entries.insert(url, Entry{});
        m_queue.append(url);
        pump();
        return {};
    }
    if (it->state == State::Ready) {
        if (const QPixmap* kept = m_pixmaps.object(url))
            return *kept;
        // Scrolled out of the kept bitmaps: decode the small JPEG again (no download).
        const qreal dpr = std::max<qreal>(qGuiApp ? qGuiApp->devicePixelRatio() : 1.0, 1.0);
        QImage image;
        image.loadFromData(it->jpeg, "JPG");
        if (image.isNull())
            return {};
        auto* pixmap = new QPixmap(rounded(image, m_radius, dpr));
        const QPixmap copy = *pixmap;
        m_pixmaps.insert(url, pixmap, std::max<qsizetype>(1, qsizetype(image.sizeInBytes() / 1024)));
        return copy;
    }
    if (it->state == State::Queued) {
        // Asked again (still on screen): move it to the front.
        m_queue.removeOne(url);
        m_queue.append(url);
    }
    return {};
}

bool ThumbnailCache::hasFailed(const QString& url) const
{
    auto it = m_entries.constFind(url);
    return it != m_entries.constEnd() && it->state == State::Failed;
}

void ThumbnailCache::pump()
{
    while (m_running < maxParallelDownloads && !m_queue.isEmpty()) {
        const QString url = m_queue.takeLast();
        m_entries[url].state = State::Loading;
        ++m_running;
        launch(this, download(url), "ThumbnailCache::download");
    }
}

QCoro::Task<> ThumbnailCache::download(QString url)
{
    QPointer<ThumbnailCache> self(this);
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await getImagesFromString(url);
    } catch (...) {
        // Shown as a photo that failed; the list keeps going.
        logCaught("ThumbnailCache::download");
    }
    if (!self)
        co_return;
    const qreal dpr = std::max<qreal>(qGuiApp ? qGuiApp->devicePixelRatio() : 1.0, 1.0);
    Thumbnail thumbnail;
    if (bytes) {
        // Decoding a camera photo takes long enough to stutter scrolling: a worker does it.
        const QFuture<Thumbnail> making =
            QtConcurrent::run([bytes = *bytes, edge = qRound(m_side * dpr)] { return makeThumbnail(bytes, edge); });
        thumbnail = co_await making;
        if (!self)
            co_return;
    }
    --m_running;
    Entry& entry = m_entries[url];
    if (thumbnail.square.isNull()) {
        entry.state = State::Failed;
    } else {
        entry.state = State::Ready;
        entry.jpeg = thumbnail.jpeg;
        // Pixmaps belong to the window's thread: the rounding stays here.
        m_pixmaps.insert(url, new QPixmap(rounded(thumbnail.square, m_radius, dpr)),
                         std::max<qsizetype>(1, qsizetype(thumbnail.square.sizeInBytes() / 1024)));
    }
    emit photoReady(url);
    pump();
}

ThumbnailCache::Thumbnail ThumbnailCache::makeThumbnail(const QByteArray& bytes, int edge)
{
    Thumbnail thumbnail;
    try {
        thumbnail.square = square(bytes, edge);
        if (!thumbnail.square.isNull()) {
            QBuffer buffer(&thumbnail.jpeg);
            buffer.open(QIODevice::WriteOnly);
            thumbnail.square.save(&buffer, "JPG", 90);
        }
    } catch (...) {
        logCaught("ThumbnailCache::makeThumbnail");
        thumbnail = {};
    }
    return thumbnail;
}

QImage ThumbnailCache::square(const QByteArray& bytes, int edge)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.isValid() && original.width() > 0 && original.height() > 0) {
        // Decode at the smallest size that still covers the square (JPEG decodes scaled for free).
        QSize scaled = original.scaled(edge, edge, Qt::KeepAspectRatioByExpanding);
        if (scaled.width() < original.width())
            reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    image = image.scaled(edge, edge, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image.copy((image.width() - edge) / 2, (image.height() - edge) / 2, edge, edge)
        .convertToFormat(QImage::Format_RGB32);
}

QPixmap ThumbnailCache::rounded(const QImage& square, int radius, qreal devicePixelRatio)
{
    QPixmap result(square.size());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(square.size())), radius * devicePixelRatio,
                        radius * devicePixelRatio);
    painter.setClipPath(path);
    painter.drawImage(0, 0, square);
    painter.end();
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}
