/*
 * Keeps uploaded JPEG pictures as files named by 32 random hex digits, plus smaller copies at
 * fixed widths named with a -width suffix. decode checks a Base64 upload: its length, JPEG
 * signature, dimensions and whether it decodes. It then strips the metadata segments. save writes
 * the picture under a fresh name and queues its copies on the worker pool. info reports the size,
 * cached under a mutex, and the copies on disk. remove and sweep delete pictures together with
 * their copies.
 */
#include "picture_store.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThreadPool>

namespace {

// Keeps the JPEG stream but drops the metadata segments (EXIF with camera
// and GPS data, XMP, comments): the pictures are served to anyone.
QByteArray withoutMetadata(const QByteArray& jpeg)
{
    // Copies the segments before start of scan one by one, leaving out the metadata ones. Each
    // segment is FF, a marker byte, then a big-endian length that counts itself but not the
    // marker.
    QByteArray out;
    out.reserve(jpeg.size());
    out.append(jpeg.constData(), 2); // SOI
    qsizetype at = 2;
    // Four bytes are needed to read a marker and its length.
    while (at + 4 <= jpeg.size()) {
        if (uchar(jpeg.at(at)) != 0xFF)
            return jpeg; // not a marker where one must be: keep the original
        const uchar marker = uchar(jpeg.at(at + 1));
        if (marker == 0xDA) // start of scan: the rest is image data
            break;
        // Worked case: FF E1 00 10 is an APP1 segment of 2 + 16 = 18 bytes, which is skipped.
        const int length = (uchar(jpeg.at(at + 2)) << 8) | uchar(jpeg.at(at + 3));
        if (length < 2 || at + 2 + length > jpeg.size())
            return jpeg;
        // Drops APP1 through APP13, APP15 and comments; APP0 and APP14 are kept.
        const bool metadata = (marker >= 0xE1 && marker <= 0xED) || marker == 0xEF || marker == 0xFE;
        if (!metadata)
            out.append(jpeg.constData() + at, 2 + length);
        at += 2 + length;
    }
    // Everything from start of scan on, or any bytes left after the last full segment, is copied
    // unchanged.
    out.append(jpeg.constData() + at, jpeg.size() - at);
    return out;
}

} // namespace

PictureStore::PictureStore(QString folder) : m_folder(std::move(folder)) {}

bool PictureStore::prepare(QString& error) const
{
    if (!QDir().mkpath(m_folder)) {
        error = QStringLiteral("Cannot create the picture folder ") + m_folder;
        return false;
    }
    return true;
}

std::optional<QByteArray> PictureStore::decode(const QString& text, QString& error)
{
    // Base64 grows by a third; anything longer cannot be a picture within the limit.
    if (text.size() > (maxBytes / 3 + 1) * 4 + 4) {
        error = QStringLiteral("The picture is larger than 10 MB");
        return std::nullopt;
    }
    // Any character outside the Base64 alphabet makes decoding fail instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        error = QStringLiteral("The picture is not Base64 text");
        return std::nullopt;
    }
    const QByteArray& bytes = decoded.decoded;
    if (bytes.size() > maxBytes) {
        error = QStringLiteral("The picture is larger than 10 MB");
        return std::nullopt;
    }
    // A JPEG starts with the start-of-image marker FF D8, followed by another marker byte FF.
    if (bytes.size() < 4 || uchar(bytes.at(0)) != 0xFF || uchar(bytes.at(1)) != 0xD8 || uchar(bytes.at(2)) != 0xFF) {
        error = QStringLiteral("The picture is not a JPEG");
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // The size comes from the header alone, without decoding the image.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        error = QStringLiteral("The picture is not a JPEG");
        return std::nullopt;
    }
    if (size.width() > maxSide || size.height() > maxSide) {
        error = QStringLiteral("The picture is larger than 8000 pixels on a side");
        return std::nullopt;
    }
    // Decoding at an eighth of the size still reads the whole stream.
    reader.setScaledSize(QSize(qMax(1, size.width() / 8), qMax(1, size.height() / 8)));
    if (reader.read().isNull()) {
        error = QStringLiteral("The picture cannot be decoded");
        return std::nullopt;
    }
    return withoutMetadata(bytes);
}

// Names are 128 random bits as 32 hex digits. A name already on disk is retried, up to five times.
// QSaveFile writes to a temporary file and renames it on commit, so a half-written picture is
// never visible under its name. Failure throws.
QString PictureStore::save(const QByteArray& jpeg) const
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        quint64 parts[2];
        QRandomGenerator::system()->fillRange(parts);
        const QString name =
            QStringLiteral("%1%2.jpg").arg(parts[0], 16, 16, QLatin1Char('0')).arg(parts[1], 16, 16, QLatin1Char('0'));
        if (QFile::exists(path(name)))
            continue;
        QSaveFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit())
            throw std::runtime_error("Cannot write a picture file");
        makeMissingVariants({name});
        return name;
    }
    throw std::runtime_error("Cannot name a picture file");
}

QByteArray PictureStore::read(const QString& name) const
{
    // Only names matching the picture pattern reach the path, so no name with a slash can leave
    // the folder.
    if (!isName(name))
        return {};
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void PictureStore::makeMissingVariants(const QStringList& names) const
{
    // Without a worker pool no copies are made.
    if (!m_workers)
        return;
    for (const QString& name : names) {
        // Only base pictures get copies; copy names are skipped.
        if (!isName(name) || name != baseOf(name))
            continue;
        bool missing = false;
        for (const int width : variantWidths)
            missing = missing || !QFile::exists(path(variantName(name, width)));
        // Behind the work of waiting requests (pictures being read, documents).
        if (missing)
            m_workers->start([folder = m_folder, name] { makeVariants(folder, name); }, -1);
    }
}

// Runs on a worker thread with only the folder and name, so it does not touch the store object. It
// returns how many copies it wrote.
int PictureStore::makeVariants(const QString& folder, const QString& name)
{
    const QString original = folder + QLatin1Char('/') + name;
    QImageReader header(original, "jpeg");
    const QSize size = header.size();
    if (!size.isValid())
        return 0;
    int written = 0;
    for (const int width : variantWidths) {
        if (width >= size.width())
            break; // never enlarged: the picture itself serves that width
        const QString target = folder + QLatin1Char('/') + variantName(name, width);
        if (QFile::exists(target))
            continue;
        // The JPEG decoder scales while reading, so a large photo is never held whole.
        QImageReader reader(original, "jpeg");
        // The height keeps the aspect ratio, e.g. 1200×900 at width 400 gives 300. The 64-bit
        // product keeps large sides from overflowing.
        reader.setScaledSize(QSize(width, qMax(1, int(qint64(size.height()) * width / size.width()))));
        const QImage image = reader.read();
        if (image.isNull()) {
            qWarning("Cannot read picture %s for its smaller copies: %s", qPrintable(name),
                     qPrintable(reader.errorString()));
            // Stops at the first failure; copies already written stay.
            return written;
        }
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "jpeg", 80) || !file.commit()) {
            qWarning("Cannot write the %d-pixel copy of picture %s", width, qPrintable(name));
            return written;
        }
        ++written;
    }
    // Removed while its copies were made: they go too.
    if (!QFile::exists(original)) {
        for (const int width : variantWidths)
            QFile::remove(folder + QLatin1Char('/') + variantName(name, width));
    }
    return written;
}

// The size of a picture is read once from its header and then cached, because pictures are never
// changed under the same name. Copies are listed only if their files exist.
PictureStore::Info PictureStore::info(const QString& name) const
{
    Info info;
    if (!isName(name))
        return info;
    {
        QMutexLocker lock(&m_sizesLock);
        info.size = m_sizes.value(name);
    }
    if (!info.size.isValid()) {
        info.size = QImageReader(path(name), "jpeg").size();
        if (!info.size.isValid())
            return info;
        QMutexLocker lock(&m_sizesLock);
        m_sizes.insert(name, info.size);
    }
    for (const int width : variantWidths) {
        if (width >= info.size.width())
            break;
        const QString variant = variantName(name, width);
        if (QFile::exists(path(variant)))
            info.smaller.append(
                {width, QSize(width, qMax(1, int(qint64(info.size.height()) * width / info.size.width()))), variant});
    }
    return info;
}

void PictureStore::remove(const QString& name) const
{
    if (!isName(name))
        return;
    QFile::remove(path(name));
    // Removing a base picture also removes its copies; removing a copy name removes only that
    // file.
    if (name == baseOf(name)) {
        for (const int width : variantWidths)
            QFile::remove(path(variantName(name, width)));
    }
}

void PictureStore::remove(const QStringList& names) const
{
    for (const QString& name : names)
        remove(name);
}

// Deletes every picture, with its copies, that no record names, provided the picture is at least
// marginSeconds old. The margin spares a picture saved just now whose record is not yet stored.
// The result counts base pictures only.
int PictureStore::sweep(const QSet<QString>& referenced, qint64 marginSeconds) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QHash<QString, bool> removable; // by picture
    // Caches the decision per base picture, so a picture and all its copies are judged once.
    const auto mayGo = [&](const QString& base) {
        auto known = removable.constFind(base);
        if (known != removable.constEnd())
            return *known;
        // A copy is made only after its picture is in place, so a copy
        // without its picture is what an interrupted removal left.
        const QFileInfo picture(path(base));
        const bool old = !picture.exists() || picture.lastModified().secsTo(now) >= marginSeconds;
        removable.insert(base, old);
        return old;
    };
    int removed = 0;
    const QStringList files = QDir(m_folder).entryList(QDir::Files);
    for (const QString& name : files) {
        const QString base = baseOf(name);
        // Files whose names do not match the pattern are never touched.
        if (isName(name) && !referenced.contains(base) && mayGo(base)) {
            QFile::remove(path(name));
            if (name == base)
                ++removed;
        }
    }
    return removed;
}

bool PictureStore::isName(const QString& name)
{
    // 32 lowercase hex digits, an optional dash with three or four digits for a copy, then .jpg.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}(-[0-9]{3,4})?\\.jpg$"));
    return pattern.match(name).hasMatch();
}

QString PictureStore::variantName(const QString& name, int width)
{
    // Builds on the base name, so the copy name of a copy is the same as the copy name of its
    // picture.
    return baseOf(name).chopped(4) + QLatin1Char('-') + QString::number(width) + QStringLiteral(".jpg");
}

QString PictureStore::baseOf(const QString& name)
{
    // A base name is exactly 36 characters, 32 digits plus ".jpg"; anything longer carries a width
    // suffix, which is dropped.
    return name.size() > 36 ? name.left(32) + QStringLiteral(".jpg") : name;
}

QString PictureStore::path(const QString& name) const
{
    return m_folder + QLatin1Char('/') + name;
}
