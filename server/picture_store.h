#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

class QThreadPool;

// Pictures sent as Base64 JPEG text, kept as files with random names under
// the data folder and served publicly. Each picture also gets smaller copies
// ("<name>-400.jpg", ...) for pages read on phones, made on a worker pool.
class PictureStore
{
public:
    static constexpr qint64 maxBytes = 10ll * 1024 * 1024;
    static constexpr int maxSide = 8000;
    static constexpr int variantWidths[] = {400, 900};

    explicit PictureStore(QString folder);

    // Where the smaller copies are made; without a pool, none are.
    void makeVariantsOn(QThreadPool* workers) { m_workers = workers; }

    bool prepare(QString& error) const;

    // Decodes and checks one picture text; answers the JPEG bytes to keep
    // (metadata blocks removed) or fills `error`.
    static std::optional<QByteArray> decode(const QString& text, QString& error);

    // Writes a new file and answers its name; its smaller copies follow on the pool.
    QString save(const QByteArray& jpeg) const;
    // Queues the smaller copies that are missing for `names` (pictures stored
    // before copies were made, or whose copy was interrupted).
    void makeMissingVariants(const QStringList& names) const;

    struct Variant
    {
        int width = 0;
        QSize size;
        QString name;
    };
    struct Info
    {
        QSize size;             // of the picture itself; invalid when unreadable
        QList<Variant> smaller; // the copies made so far, narrowest first
    };
    // What a page needs to offer a picture at several widths.
    Info info(const QString& name) const;
    // Makes the smaller copies of one picture (no enlarging); answers how many were written.
    static int makeVariants(const QString& folder, const QString& name);
    // Answers the bytes of a stored picture; empty when the name is not one of ours.
    QByteArray read(const QString& name) const;
    void remove(const QString& name) const;
    void remove(const QStringList& names) const;
    // Another process sharing the folder may have written a picture whose
    // record it has not written yet: the sweep leaves pictures younger than this.
    static constexpr qint64 sweepMarginSeconds = 3600;

    // Removes every stored file not named in `referenced`, with its copies
    // (left over by an interrupted write), unless written within the margin;
    // copies whose picture is gone go at once. Answers how many pictures went.
    int sweep(const QSet<QString>& referenced, qint64 marginSeconds = sweepMarginSeconds) const;

    // A picture's own name or one of its copies'.
    static bool isName(const QString& name);
    static QString variantName(const QString& name, int width);
    QString folder() const { return m_folder; }

private:
    QString path(const QString& name) const;
    static QString baseOf(const QString& name);
    QString m_folder;
    QThreadPool* m_workers = nullptr;
    // Sizes of stored pictures, which never change under their name.
    mutable QMutex m_sizesLock;
    mutable QHash<QString, QSize> m_sizes;
};
