#pragma once

#include <QCache>
#include <QCoroTask>
#include <QImage>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QStringList>

#include <functional>

// A list's thumbnails (knife photos, contact avatars): each photo URL is
// downloaded once, decoded straight to thumbnail size and kept for as long as
// the list lives, as a small JPEG (a few KB). Only the thumbnails painted lately
// are held as pixmaps, so scrolling through ten thousand rows does not hold ten
// thousand bitmaps. Only what the
// view paints is asked for, and the latest request goes first, so the rows on
// screen fill in before those scrolled past.
class ThumbnailCache : public QObject
{
    Q_OBJECT
public:
    // side: the thumbnail's logical edge; radius: its rounded corners.
    explicit ThumbnailCache(int side, int radius, QObject* parent = nullptr);
    ~ThumbnailCache() override;

    // The thumbnail when ready; otherwise a null pixmap, and the download is queued.
    QPixmap photo(const QString& url);
    bool hasFailed(const QString& url) const;
    int pendingCount() const { return int(m_queue.size()) + m_running; }

    // The picture decoded at the smallest size that covers a square of `edge` pixels, cropped to it.
    static QImage square(const QByteArray& bytes, int edge);
    // A thumbnail as square() makes it, with its JPEG for keeping; both empty when the bytes give no picture.
    // Only QImage and bytes: safe on a worker.
    struct Thumbnail
    {
        QImage square;
        QByteArray jpeg;
    };
    static Thumbnail makeThumbnail(const QByteArray& bytes, int edge);
    // The square with rounded corners, at the given device pixel ratio.
    static QPixmap rounded(const QImage& square, int radius, qreal devicePixelRatio);

    static constexpr int maxParallelDownloads = 4;
    // Bitmaps kept at once, in KiB (about 2500 thumbnails at 80 × 80).
    static constexpr int pixmapBudgetKiB = 64 * 1024;

signals:
    void photoReady(const QString& url);

private:
    enum class State { Queued, Loading, Ready, Failed };
    struct Entry
    {
        State state = State::Queued;
        QByteArray jpeg; // the cropped square, once ready
    };

    void pump();
    QCoro::Task<> download(QString url);

    int m_side;
    int m_radius;
    QHash<QString, Entry> m_entries;
    QCache<QString, QPixmap> m_pixmaps;
    QStringList m_queue; // last in, first out
    int m_running = 0;
};
