#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QStringList>

#include <functional>

// The list's thumbnails: each photo URL is downloaded once, decoded straight to
// thumbnail size and kept for as long as the list lives. Only what the view
// paints is asked for, and the latest request goes first, so the rows on screen
// fill in before those scrolled past.
class KnifePhotoCache : public QObject
{
    Q_OBJECT
public:
    // side: the thumbnail's logical edge; radius: its rounded corners.
    explicit KnifePhotoCache(int side, int radius, QObject* parent = nullptr);
    ~KnifePhotoCache() override;

    // The thumbnail when ready; otherwise a null pixmap, and the download is queued.
    QPixmap photo(const QString& url);
    bool hasFailed(const QString& url) const;
    int pendingCount() const { return int(m_queue.size()) + m_running; }

    // Cropped to fill a square of `side` logical pixels at the given device pixel ratio, corners rounded.
    static QPixmap thumbnail(const QByteArray& bytes, int side, int radius, qreal devicePixelRatio);

    static constexpr int maxParallelDownloads = 4;

signals:
    void photoReady(const QString& url);

private:
    enum class State { Queued, Loading, Ready, Failed };
    struct Entry
    {
        State state = State::Queued;
        QPixmap pixmap;
    };

    void pump();
    QCoro::Task<> download(QString url);

    int m_side;
    int m_radius;
    QHash<QString, Entry> m_entries;
    QStringList m_queue; // last in, first out
    int m_running = 0;
    std::shared_ptr<bool> m_alive;
};
