#include "picture_store.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Keeps the JPEG stream but drops the metadata segments (EXIF with camera
// and GPS data, XMP, comments): the pictures are served to anyone.
QByteArray withoutMetadata(const QByteArray& jpeg)
{
    QByteArray out;
    out.reserve(jpeg.size());
    out.append(jpeg.constData(), 2); // SOI
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        if (uchar(jpeg.at(at)) != 0xFF)
            return jpeg; // not a marker where one must be: keep the original
        const uchar marker = uchar(jpeg.at(at + 1));
        if (marker == 0xDA) // start of scan: the rest is image data
            break;
        const int length = (uchar(jpeg.at(at + 2)) << 8) | uchar(jpeg.at(at + 3));
        if (length < 2 || at + 2 + length > jpeg.size())
            return jpeg;
        const bool metadata = (marker >= 0xE1 && marker <= 0xED) || marker == 0xEF || marker == 0xFE;
        if (!metadata)
            out.append(jpeg.constData() + at, 2 + length);
        at += 2 + length;
    }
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
    if (bytes.size() < 4 || uchar(bytes.at(0)) != 0xFF || uchar(bytes.at(1)) != 0xD8 || uchar(bytes.at(2)) != 0xFF) {
        error = QStringLiteral("The picture is not a JPEG");
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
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
        return name;
    }
    throw std::runtime_error("Cannot name a picture file");
}

QByteArray PictureStore::read(const QString& name) const
{
    if (!isName(name))
        return {};
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void PictureStore::remove(const QString& name) const
{
    if (isName(name))
        QFile::remove(path(name));
}

void PictureStore::remove(const QStringList& names) const
{
    for (const QString& name : names)
        remove(name);
}

int PictureStore::sweep(const QSet<QString>& referenced) const
{
    int removed = 0;
    const QStringList files = QDir(m_folder).entryList(QDir::Files);
    for (const QString& name : files) {
        if (isName(name) && !referenced.contains(name)) {
            QFile::remove(path(name));
            ++removed;
        }
    }
    return removed;
}

bool PictureStore::isName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}\\.jpg$"));
    return pattern.match(name).hasMatch();
}

QString PictureStore::path(const QString& name) const
{
    return m_folder + QLatin1Char('/') + name;
}
