#include "helpers/picker_image.h"

#include "helpers/jpeg_nearest.h"
#include "helpers/localization.h"
#include "helpers/logging.h"
#include "platform/file_picker.h"
#include "platform/platform_registry.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <QImageIOHandler>
#include <QImageReader>
#include <QObject>
#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

constexpr QSize pickedBox(1080, 1920);
constexpr int pickedQuality = 100;

// round(a × b ÷ c) in integers, at least 1 so a very flat picture keeps a row.
int roundedRatio(qint64 a, qint64 b, qint64 c)
{
    return int(std::max<qint64>(1, (2 * a * b + c) / (2 * c)));
}

QSize toWidth(QSize upright, int width)
{
    return QSize(width, roundedRatio(upright.height(), width, upright.width()));
}

// Fits inside `box` keeping the aspect ratio; a picture already inside keeps its size.
QSize fitInside(QSize upright, QSize box)
{
    if (upright.width() <= box.width() && upright.height() <= box.height())
        return upright;
    if (qint64(upright.width()) * box.height() >= qint64(upright.height()) * box.width())
        return toWidth(upright, box.width());
    return QSize(roundedRatio(upright.width(), box.height(), upright.height()), box.height());
}

// What the image reader's automatic turn does with an EXIF orientation.
QImage turnedUpright(QImage image, QImageIOHandler::Transformations turn)
{
    if (turn == QImageIOHandler::TransformationNone)
        return image;
    if (turn == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = image.mirrored(turn & QImageIOHandler::TransformationMirror, turn & QImageIOHandler::TransformationFlip);
    if (turn & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// The picture upright (EXIF orientation applied) and scaled by nearest
// neighbour to the size `targetFor` gives for its upright size. Nothing when
// no decoder recognises the bytes; throws when a recognised picture fails.
template <class TargetFor> std::optional<QImage> decodeScaled(const QByteArray& bytes, TargetFor targetFor)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;

    QSize target;
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty()) {
        // The scaled size applies to the stored picture, before it is turned upright.
        const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
        target = targetFor(quarterTurn ? stored.transposed() : stored);
        const QSize storedTarget = quarterTurn ? target.transposed() : target;
        if (reader.format() == "jpeg") {
            if (std::optional<QImage> image = decodeJpegNearest(bytes, storedTarget))
                return turnedUpright(std::move(*image), reader.transformation());
        }
    }

    QImage image;
    if (!reader.read(&image))
        throw std::runtime_error("The picture could not be decoded: " + reader.errorString().toStdString());
    if (!target.isValid())
        target = targetFor(image.size());
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (image.isNull())
        throw std::runtime_error("The picture could not be scaled");
    return image;
}

// JPEG has no transparency: a transparent logo would turn black, so it is laid on white.
QImage withoutAlpha(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.setDevicePixelRatio(image.devicePixelRatio());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

QByteArray encodeJpeg(const QImage& image, int quality)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!withoutAlpha(image).save(&buffer, "JPEG", quality))
        throw std::runtime_error("The picture could not be encoded as JPEG");
    return jpeg;
}

std::optional<QString> encodeBase64(const QByteArray& bytes, int width, int quality)
{
    if (width <= 0)
        return std::nullopt;
    const std::optional<QImage> image = decodeScaled(bytes, [width](QSize upright) { return toWidth(upright, width); });
    if (!image)
        return std::nullopt;
    return QString::fromLatin1(encodeJpeg(*image, quality).toBase64());
}

// Cameras write "IMG_0001.JPG", and the file dialog's filter offers those too.
bool hasPictureName(const QString& fileName)
{
    for (const char* suffix : {".jpg", ".jpeg", ".png"}) {
        if (fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// What a worker hands back: its value, or the message of what it threw, so
// the caller rethrows it unchanged on its own thread.
template <class T> struct Outcome
{
    T value{};
    std::optional<std::string> error;

    T take() &&
    {
        if (error)
            throw std::runtime_error(*error);
        return std::move(value);
    }
};

// Picture work has a pool of its own whose threads run at a lower priority:
// a restore converts photos for minutes, and the window must still win the
// processor whenever it has something to draw.
QThreadPool* picturePool()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool(qApp);
        made->setObjectName(QStringLiteral("pictures"));
        made->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        return made;
    }();
    return pool;
}

void yieldToTheWindow()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    // On Linux a thread's nice value is its own; 5 leaves the window about three times the share.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5) != 0)
        qCDebug(lcApp) << "The picture thread keeps its priority:" << std::strerror(errno);
}

// Runs `work` on the picture pool. Decoding, scaling and encoding only touch
// QImage and the bytes they were given, so they need nothing of this thread.
template <class Work> auto onWorker(Work work) -> QFuture<Outcome<decltype(work())>>
{
    return QtConcurrent::run(picturePool(), [work = std::move(work)]() {
        yieldToTheWindow();
        Outcome<decltype(work())> outcome;
        try {
            outcome.value = work();
        } catch (const std::exception& e) {
            outcome.error = e.what();
        } catch (...) {
            outcome.error = "unknown failure";
        }
        return outcome;
    });
}

} // namespace

QCoro::Task<std::optional<QByteArray>> PickerImage::getImageMac()
{
    const QString title = i18n(QStringLiteral("choosePicture"));
    const QStringList filters{i18n(QStringLiteral("pictureFiles")) + QStringLiteral(" (*.jpg *.png *.jpeg)")};
    const QStringList chosen = co_await facility<FilePicker>().pickFiles(title, filters, false);
    if (chosen.isEmpty())
        co_return std::nullopt;
    const QString path = chosen.first();
    if (!hasPictureName(QFileInfo(path).fileName()))
        co_return std::nullopt;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("Cannot read " + path.toStdString() + ": " + file.errorString().toStdString());

    // Named, not a temporary inside the co_await: g++ 12 may destroy such a temporary twice.
    const auto fitting = onWorker([bytes]() -> std::optional<QByteArray> {
        const std::optional<QImage> image =
            decodeScaled(bytes, [](QSize upright) { return fitInside(upright, pickedBox); });
        if (!image)
            return bytes;
        return encodeJpeg(*image, pickedQuality);
    });
    Outcome<std::optional<QByteArray>> outcome = co_await fitting;
    co_return std::move(outcome).take();
}

QCoro::Task<std::optional<QString>> PickerImage::resizeImagesBase64(std::optional<QByteArray> bytes, int width,
                                                                    int quality)
{
    if (!bytes)
        co_return std::nullopt;
    const auto encoding = onWorker([bytes = *bytes, width, quality] { return encodeBase64(bytes, width, quality); });
    Outcome<std::optional<QString>> outcome = co_await encoding;
    co_return std::move(outcome).take();
}

QCoro::Task<QStringList> PickerImage::resizeImagesListBase64(QList<QByteArray> pictures)
{
    // All pictures go to the pool at once, so each core encodes one; results keep the input order.
    QList<QFuture<Outcome<std::optional<QString>>>> encodings;
    for (const QByteArray& picture : pictures)
        encodings << onWorker([picture] { return encodeBase64(picture, 900, 70); });

    QStringList texts;
    for (const auto& encoding : encodings) {
        Outcome<std::optional<QString>> outcome = co_await encoding;
        if (outcome.error)
            continue; // a picture that fails is left out; the others still go
        if (outcome.value)
            texts << *outcome.value;
    }
    co_return texts;
}
