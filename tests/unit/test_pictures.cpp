// Picture choosing, scaling and encoding, and picture downloads.

#include "coro_test.h"
#include "fake_facilities.h"
#include "recording_server.h"

#include "helpers/image_download.h"
#include "helpers/picker_image.h"
#include "platform/file_picker.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// This fake replaces the platform picker. It records the arguments of each pickFiles call and
// answers both pick methods with the preset answer list.
class FakeFilePicker : public FilePicker
{
public:
    QStringList answer;
    QStringList askedFilters;
    // askedMultiple starts as true, so reading false afterwards proves the caller asked for a
    // single file.
    bool askedMultiple = true;
    int calls = 0;
    // pickImages neither counts nor records anything, so a test that sees calls == 1 knows the
    // pick went through pickFiles.
    QCoro::Task<QStringList> pickImages(bool) override { co_return answer; }
    QCoro::Task<QStringList> pickFiles(QString, QStringList filters, bool multiple) override
    {
        ++calls;
        askedFilters = filters;
        askedMultiple = multiple;
        co_return answer;
    }
};

// Four coloured quadrants (red, green / blue, yellow) under a smooth shading
// and stripes eight pixels wide (one JPEG block), so orientation shows and a
// decode at reduced scale has fine detail to keep or lose.
QImage quadrants(QSize size)
{
    // The colours are indexed by quadrant: 0 top-left red, 1 top-right green, 2 bottom-left blue,
    // 3 bottom-right yellow.
    const QRgb colours[] = {qRgb(200, 40, 40), qRgb(40, 180, 60), qRgb(40, 60, 200), qRgb(220, 200, 40)};
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The index is (right half) + 2 × (bottom half). For example, in a 2000×1000 picture
            // the pixel (1500, 700) gives 1 + 2 = 3, which is yellow.
            const QRgb c = colours[(x >= size.width() / 2) + 2 * (y >= size.height() / 2)];
            // The sine term lies between -10 and 10. The stripe adds -24 for x 0–7, +24 for x 8–15
            // and so on, so the shade stays within ±34.
            const int shade = int(10 * std::sin(x / 37.0) * std::cos(y / 53.0)) + ((x / 8) % 2 ? 24 : -24);
            // With these colours and a shade of at most ±34, the channels stay within 6–254, so
            // qBound only guards the range.
            line[x] = qRgb(qBound(0, qRed(c) + shade, 255), qBound(0, qGreen(c) + shade, 255),
                           qBound(0, qBlue(c) + shade, 255));
        }
    }
    return image;
}

// The bytes come from an in-memory buffer. If saving fails, the result holds whatever was written,
// possibly nothing.
QByteArray encoded(const QImage& image, const char* format, int quality = 95)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A JPEG with an EXIF block that holds only the orientation tag.
QByteArray withOrientation(const QByteArray& jpeg, int orientation)
{
    // The explicit lengths are needed here and below because the literals contain NUL bytes, and
    // building a QByteArray from a bare char pointer would stop at the first NUL.
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2a\0\0\0\x08", 8);       // big-endian TIFF header, first directory at 8
    exif += QByteArray("\0\x01", 2);                   // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // orientation, SHORT, one value
    exif += char(0);
    // The SHORT value is big-endian, with a high byte of zero and then the orientation. It is
    // padded with two zero bytes to fill the four-byte value field.
    exif += char(orientation);
    exif += QByteArray(2, '\0');
    exif += QByteArray(4, '\0'); // no next directory
    // The segment length counts its own two bytes but not the marker. The EXIF body is 6 + 8 + 2 +
    // 8 + 2 + 2 + 4 = 32 bytes, so the length is 34.
    const int length = int(exif.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    // The APP1 segment goes straight after the two-byte start-of-image marker, ahead of every
    // segment the encoder wrote.
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

// The first entry of the luminance quantisation table, which libjpeg derives
// from the quality setting (70 -> 10, 60 -> 13, 55 -> 14, 100 -> 1).
int lumaDcQuantizer(const QByteArray& jpeg)
{
    // The walk starts after the two start-of-image bytes. The bound keeps bytes i to i+5 inside
    // the data.
    for (qsizetype i = 2; i + 5 < jpeg.size();) {
        // A byte other than 0xff here means the walk is not on a segment boundary, so there is no
        // answer.
        if (uchar(jpeg[i]) != 0xff)
            return -1;
        const uchar marker = jpeg[i + 1];
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        // 0xdb is the quantisation-table marker, and a low nibble of 0 in the byte after the
        // length selects table 0 (luminance). The byte after that is the table's first entry.
        if (marker == 0xdb && (uchar(jpeg[i + 4]) & 0x0f) == 0)
            return uchar(jpeg[i + 5]);
        // Entropy-coded data follows the start-of-scan marker and cannot be stepped over by
        // segment lengths, so the search ends there.
        if (marker == 0xda)
            return -1;
        // The step is the two marker bytes plus the length, which already includes its own two
        // bytes.
        i += 2 + length;
    }
    return -1;
}

QImage decoded(const QByteArray& bytes, QByteArray* format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format comes from the reader before read(); for JPEG data the tests expect the lowercase
    // name "jpeg".
    if (format)
        *format = reader.format();
    return reader.read();
}

// Nearest neighbour from the full-size upright picture: what a scaled decode must look like.
QImage fullSizeNearest(const QByteArray& bytes, QSize size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Auto-transform applies the EXIF orientation before scaling, so the reference is upright like
    // the result under test.
    reader.setAutoTransform(true);
    // FastTransformation gives nearest-neighbour sampling. IgnoreAspectRatio forces the exact size
    // even when rounding skews the ratio, for example 900×676 from 1601×1203.
    return reader.read().scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The result is the average absolute per-channel difference on a 0–255 scale. It walks a's
// dimensions, so b must be at least as large. Every channel off by 3 gives 3 × 3wh / 3wh = 3.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

// Each channel must differ by less than 50. This covers the ±34 shading plus the JPEG loss around
// the quadrant colour.
bool near(QRgb actual, QRgb expected)
{
    return std::abs(qRed(actual) - qRed(expected)) < 50 && std::abs(qGreen(actual) - qGreen(expected)) < 50 &&
           std::abs(qBlue(actual) - qBlue(expected)) < 50;
}

// The JPEG behind an encoded picture text, after checking the text is plain padded Base64.
QByteArray jpegOfText(const QString& text)
{
    const QByteArray ascii = text.toLatin1();
    // The abort option rejects any character outside the standard Base64 alphabet, including the
    // URL-safe '-' and '_'.
    const auto result = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    // The extra checks reject missing padding, line breaks and non-canonical text. For example,
    // "QR==" decodes to the same byte as "QQ==" but re-encodes as "QQ==", so it fails.
    if (!result || ascii.size() % 4 != 0 || ascii.contains('\n') || result.decoded.toBase64() != ascii)
        return {};
    return result.decoded;
}

// These bytes match no image header, so a reader cannot recognise any format in them.
const QByteArray notAPicture("these bytes are no picture at all");
// The data starts with the 8-byte PNG signature followed by 64 filler bytes. A reader therefore
// recognises PNG but cannot decode it, which the tests treat differently from unrecognised bytes.
const QByteArray brokenPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\x07');

} // namespace

// One RecordingServer, one silent listener and one temporary directory are shared by all the
// slots. init() resets the server before each slot.
class TestPictures : public QObject
{
    Q_OBJECT
private slots:
    // This runs once before any slot. A non-zero port means the recording server is listening.
    // Port 0 lets the system pick a free port for the silent listener.
    void initTestCase()
    {
        QVERIFY(m_server.port() != 0);
        QVERIFY(m_mute.listen(QHostAddress::LocalHost, 0));
        QVERIFY(m_files.isValid());
    }
    // This runs before every slot, so request counts start from zero and every slot sees the same
    // scripted answers.
    void init()
    {
        m_server.requests.clear();
        // /first.jpg and /third.jpg answer 200 with fixed bodies, /broken.jpg answers 500, and any
        // other path answers 404.
        m_server.script = [](const RecordedRequest& request) {
            if (request.path == QLatin1String("/first.jpg"))
                return ScriptedResponse{200, "first-bytes", "image/jpeg"};
            if (request.path == QLatin1String("/third.jpg"))
                return ScriptedResponse{200, "third-bytes", "image/jpeg"};
            if (request.path == QLatin1String("/broken.jpg"))
                return ScriptedResponse{500, "oops", "text/plain"};
            return ScriptedResponse{404, "not found", "text/plain"};
        };
    }

    // The height is the source height scaled by width / source width, rounded to the nearest
    // pixel. For example, 333 × 900 / 1000 = 299.7 gives 300, and 1203 × 900 / 1601 = 676.26 gives
    // 676. Smaller pictures are enlarged.
    void resizeToWidth_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("bytes");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QSize>("size"); // invalid: nothing
        QTest::addColumn<int>("dcQuantizer");

        const QByteArray wide = encoded(quadrants({2000, 1000}), "PNG");
        const std::optional<QByteArray> none;
        QTest::newRow("300x200 PNG, defaults: enlarged to 900x600, quality 70")
            << std::optional(encoded(quadrants({300, 200}), "PNG")) << 900 << 70 << QSize(900, 600) << 10;
        QTest::newRow("2000x1000 at 512, quality 60") << std::optional(wide) << 512 << 60 << QSize(512, 256) << 13;
        QTest::newRow("2000x1000 at 1200, quality 55") << std::optional(wide) << 1200 << 55 << QSize(1200, 600) << 14;
        QTest::newRow("height rounds to nearest: 1000x333 -> 900x300")
            << std::optional(encoded(quadrants({1000, 333}), "PNG")) << 900 << 70 << QSize(900, 300) << 10;
        QTest::newRow("large JPEG, decoded at a reduced scale")
            << std::optional(encoded(quadrants({1600, 1200}), "JPEG")) << 900 << 70 << QSize(900, 675) << 10;
        QTest::newRow("large JPEG of odd size")
            << std::optional(encoded(quadrants({1601, 1203}), "JPEG")) << 900 << 70 << QSize(900, 676) << 10;
        const QByteArray camera = encoded(quadrants({1632, 1224}), "JPEG");
        // Half of a 1632×1224 JPEG still yields the full 900×675 result, with no error.
        QTest::newRow("cut short JPEG: the part read, the rest filled")
            << std::optional(camera.left(camera.size() / 2)) << 900 << 70 << QSize(900, 675) << 10;
        QTest::newRow("grey JPEG") << std::optional(encoded(
                                          quadrants({1200, 800}).convertToFormat(QImage::Format_Grayscale8), "JPEG"))
                                   << 900 << 70 << QSize(900, 600) << 10;
        // A missing optional, empty bytes and unrecognised bytes all give an empty result without
        // an error, unlike brokenPng, which raises.
        QTest::newRow("no bytes: nothing") << none << 900 << 70 << QSize() << 0;
        QTest::newRow("empty bytes: nothing") << std::optional(QByteArray()) << 900 << 70 << QSize() << 0;
        QTest::newRow("not a picture: nothing") << std::optional(notAPicture) << 900 << 70 << QSize() << 0;
    }
    void resizeToWidth()
    {
        QFETCH(std::optional<QByteArray>, bytes);
        QFETCH(int, width);
        QFETCH(int, quality);
        QFETCH(QSize, size);
        QFETCH(int, dcQuantizer);

        // The outcome records whether the task finished, the text of any exception in error, and
        // the task's result in value.
        auto outcome = runTask(PickerImage::resizeImagesBase64(bytes, width, quality));
        QVERIFY2(outcome->done && outcome->error.empty(), outcome->error.c_str());
        QCOMPARE(outcome->value->has_value(), size.isValid());
        if (!size.isValid())
            return;
        // The first dereference unwraps the outcome's value and the second unwraps the optional
        // text.
        const QByteArray jpeg = jpegOfText(**outcome->value);
        QByteArray format;
        QCOMPARE(decoded(jpeg, &format).size(), size);
        QCOMPARE(format, QByteArray("jpeg"));
        // The quantiser shows that the quality argument reached the encoder: 70 gives 10, 60 gives
        // 13 and 55 gives 14.
        QCOMPARE(lumaDcQuantizer(jpeg), dcQuantizer);
    }

    // A JPEG decoded at a reduced scale, with or without an EXIF turn, must come
    // out upright and look like nearest neighbour from the full-size picture.
    void resizeTurnsUprightAndMatchesFullSizeSampling_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRgb>("topLeft");
        // topLeft is the colour expected inside the upper-left quadrant of the upright result. For
        // orientation 6, the stored bottom-left blue turns to the top left, and the upright
        // picture is 1200×1600, so a width of 300 gives 300×400.
        QTest::newRow("1: as stored") << 1 << 400 << QSize(400, 300) << qRgb(200, 40, 40);
        QTest::newRow("3: half turn") << 3 << 400 << QSize(400, 300) << qRgb(220, 200, 40);
        QTest::newRow("6: quarter turn clockwise") << 6 << 300 << QSize(300, 400) << qRgb(40, 60, 200);
        QTest::newRow("8: quarter turn anticlockwise") << 8 << 300 << QSize(300, 400) << qRgb(40, 180, 60);
        // Upright, the picture is 1200 wide, so 1500 enlarges it, and the height becomes 1600 ×
        // 1500 / 1200 = 2000.
        QTest::newRow("6: then enlarged") << 6 << 1500 << QSize(1500, 2000) << qRgb(40, 60, 200);
        QTest::newRow("2: mirrored") << 2 << 400 << QSize(400, 300) << qRgb(40, 180, 60);
        QTest::newRow("4: flipped") << 4 << 400 << QSize(400, 300) << qRgb(40, 60, 200);
        QTest::newRow("5: transposed") << 5 << 300 << QSize(300, 400) << qRgb(200, 40, 40);
        QTest::newRow("7: transversed") << 7 << 300 << QSize(300, 400) << qRgb(220, 200, 40);
        // 1000 lies between half (800) and the full width (1600) of the source.
        QTest::newRow("1: between half and full size") << 1 << 1000 << QSize(1000, 750) << qRgb(200, 40, 40);
    }
    void resizeTurnsUprightAndMatchesFullSizeSampling()
    {
        QFETCH(int, orientation);
        QFETCH(int, width);
        QFETCH(QSize, size);
        QFETCH(QRgb, topLeft);
        const QByteArray source = withOrientation(encoded(quadrants({1600, 1200}), "JPEG"), orientation);

        // Quality 100 keeps the encoder's loss low, so the mean difference below mostly measures
        // how the pixels were sampled.
        auto outcome = runTask(PickerImage::resizeImagesBase64(source, width, 100));
        QVERIFY2(outcome->done && outcome->error.empty(), outcome->error.c_str());
        const QImage result = decoded(jpegOfText(outcome->value->value()));
        QCOMPARE(result.size(), size);
        // The sample point is the middle of the top-left quadrant, for example (75, 100) in a
        // 300×400 result, away from quadrant borders and JPEG edge ringing.
        QVERIFY(near(result.pixel(size.width() / 4, size.height() / 4), topLeft));
        // The threshold is a mean of 4 per channel on a 0–255 scale, against the nearest-neighbour
        // reference.
        const double difference = meanDifference(result, fullSizeNearest(source, size));
        QVERIFY2(difference < 4.0, qPrintable(QString::number(difference)));
    }

    // A recognised format that fails to decode ends the task with an error, while unrecognised
    // bytes give an empty result.
    void resizeRaisesWhenARecognisedPictureFailsToDecode()
    {
        auto outcome = runTask(PickerImage::resizeImagesBase64(brokenPng));
        QVERIFY(outcome->done);
        QVERIFY(!outcome->error.empty());
    }

    void transparentPicturesLieOnWhite()
    {
        QImage clear(40, 20, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(clear.save(&buffer, "PNG"));
        auto outcome = runTask(PickerImage::resizeImagesBase64(png, 40, 90));
        QVERIFY(outcome->value && outcome->value->has_value());
        const QImage jpeg = QImage::fromData(jpegOfText(**outcome->value), "JPEG");
        QVERIFY(!jpeg.isNull());
        // JPEG has no alpha channel. A near-white centre pixel shows that transparent areas are
        // laid on white, not left black.
        QVERIFY(qRed(jpeg.pixel(20, 10)) > 245 && qGreen(jpeg.pixel(20, 10)) > 245);
    }

    // Both rows drop the bad second picture, whether it is unrecognised or fails to decode, so
    // only two sizes come back. The 200×400 third picture becomes 900×1800.
    void resizeList_data()
    {
        QTest::addColumn<QList<QByteArray>>("pictures");
        QTest::addColumn<QList<QSize>>("sizes");
        const QByteArray first = encoded(quadrants({300, 200}), "PNG");
        const QByteArray third = encoded(quadrants({200, 400}), "JPEG");
        QTest::newRow("second is not a picture")
            << QList<QByteArray>{first, notAPicture, third} << QList<QSize>{{900, 600}, {900, 1800}};
        QTest::newRow("second fails to decode")
            << QList<QByteArray>{first, brokenPng, third} << QList<QSize>{{900, 600}, {900, 1800}};
        QTest::newRow("empty list") << QList<QByteArray>{} << QList<QSize>{};
    }
    void resizeList()
    {
        QFETCH(QList<QByteArray>, pictures);
        QFETCH(QList<QSize>, sizes);
        // Only the list is passed. The expected 900 width and a quantiser of 10 (quality 70) show
        // the values used when none are given.
        auto outcome = runTask(PickerImage::resizeImagesListBase64(pictures));
        QVERIFY2(outcome->done && outcome->error.empty(), outcome->error.c_str());
        QCOMPARE(outcome->value->size(), sizes.size());
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const QByteArray jpeg = jpegOfText(outcome->value->at(i));
            QCOMPARE(decoded(jpeg).size(), sizes[i]);
            QCOMPARE(lumaDcQuantizer(jpeg), 10);
        }
    }

    // Four large photos are encoded while the event loop keeps turning: a timer
    // on this thread fires in between, and every photo still comes back.
    void encodingLeavesTheEventLoopFree()
    {
        // Each 3000×2000 photo comes back as 900×600.
        const QByteArray photo = encoded(quadrants({3000, 2000}), "PNG");
        const QList<QByteArray> photos(4, photo);
        int ticks = 0;
        QTimer timer;
        // The 1 ms timer can only fire while this thread's event loop runs, so ticks show whether
        // the loop was free during encoding.
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();

        auto outcome = std::make_shared<Outcome<QStringList>>();
        // Unlike runTask, capture starts the task without waiting for it, which the check on the
        // next line relies on.
        detail::capture(PickerImage::resizeImagesListBase64(photos), outcome);
        QVERIFY(!outcome->done); // handed to workers, not done before returning
        // qWaitFor keeps the event loop turning for up to 60 seconds, which lets both the timer
        // and the task's completion run.
        QVERIFY(QTest::qWaitFor([&] { return outcome->done; }, 60000));
        QVERIFY2(outcome->error.empty(), outcome->error.c_str());
        QCOMPARE(outcome->value->size(), 4);
        for (const QString& text : *outcome->value)
            QCOMPARE(decoded(jpegOfText(text)).size(), QSize(900, 600));
        QVERIFY2(ticks > 0, "the timer never fired while the photos were encoded");
    }

    // The rows imply a fit within 1080 wide and 1920 tall with the ratio kept. For example,
    // 2400×1200 scales by 0.45 to 1080×540, and 1000×4000 scales by 0.48 to 480×1920. Extensions
    // match regardless of case, and .gif is refused whatever its content.
    void pickPicture_data()
    {
        QTest::addColumn<QString>("fileName"); // empty: the dialog is cancelled
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // "jpeg", "unchanged" or "nothing"
        QTest::addColumn<QSize>("size");

        const QByteArray photo = encoded(quadrants({800, 600}), "JPEG");
        QTest::newRow(".jpeg 800x600: same size") << "photo.jpeg" << photo << "jpeg" << QSize(800, 600);
        QTest::newRow("camera name in capitals") << "IMG_0001.JPG" << photo << "jpeg" << QSize(800, 600);
        QTest::newRow(".png becomes JPEG")
            << "logo.png" << encoded(quadrants({300, 200}), "PNG") << "jpeg" << QSize(300, 200);
        QTest::newRow("too wide: fitted, ratio kept")
            << "wide.png" << encoded(quadrants({2400, 1200}), "PNG") << "jpeg" << QSize(1080, 540);
        QTest::newRow("too tall: fitted, ratio kept")
            << "tall.jpg" << encoded(quadrants({1000, 4000}), "JPEG") << "jpeg" << QSize(480, 1920);
        // With orientation 6, the 1200×800 picture is 800×1200 upright, which is within the
        // limits, so its size is unchanged.
        QTest::newRow("EXIF quarter turn, within limits")
            << "turned.jpg" << withOrientation(encoded(quadrants({1200, 800}), "JPEG"), 6) << "jpeg"
            << QSize(800, 1200);
        QTest::newRow("EXIF quarter turn, fitted")
            << "turned-big.jpg" << withOrientation(encoded(quadrants({4000, 1000}), "JPEG"), 6) << "jpeg"
            << QSize(480, 1920);
        QTest::newRow(".gif refused") << "anim.gif" << photo << "nothing" << QSize();
        QTest::newRow(".png that is no picture: bytes unchanged")
            << "broken.png" << notAPicture << "unchanged" << QSize();
        QTest::newRow("cancelled") << "" << QByteArray() << "nothing" << QSize();
    }
    void pickPicture()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QFETCH(QSize, size);

        FakePlatform platform;
        auto picker = std::make_shared<FakeFilePicker>();
        // Registering the fake in the platform registry is how getImageMac reaches it in place of
        // a real dialog.
        platform.registry.provide<FilePicker>(picker);
        if (!fileName.isEmpty()) {
            const QString path = m_files.filePath(fileName);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.close();
            // The file gets the row's exact name, so its extension is what decides between JPEG
            // output, refusal and unchanged bytes.
            picker->answer = QStringList{path};
        }

        auto outcome = runTask(PickerImage::getImageMac());
        QVERIFY2(outcome->done && outcome->error.empty(), outcome->error.c_str());
        // There must be exactly one pickFiles call, for a single file, with the three patterns
        // listed in this order.
        QCOMPARE(picker->calls, 1);
        QVERIFY(!picker->askedMultiple);
        QVERIFY(picker->askedFilters.join(' ').contains("*.jpg *.png *.jpeg"));

        const std::optional<QByteArray>& picked = *outcome->value;
        QCOMPARE(picked.has_value(), expected != "nothing");
        // A .png that holds no picture is returned as the original bytes, not re-encoded.
        if (expected == "unchanged")
            QCOMPARE(*picked, content);
        if (expected == "jpeg") {
            QByteArray format;
            QCOMPARE(decoded(*picked, &format).size(), size);
            QCOMPARE(format, QByteArray("jpeg"));
            // A quantiser of 1 means the picked picture is re-encoded at quality 100.
            QCOMPARE(lumaDcQuantizer(*picked), 1);
        }
    }

    void pickPictureRaisesWhenTheFileCannotBeRead()
    {
        FakePlatform platform;
        auto picker = std::make_shared<FakeFilePicker>();
        // The subdirectory does not exist, so the picked file cannot be read, and this must end in
        // an error, not an empty result.
        picker->answer = QStringList{m_files.filePath("gone/missing.png")};
        platform.registry.provide<FilePicker>(picker);
        auto outcome = runTask(PickerImage::getImageMac());
        QVERIFY(outcome->done);
        QVERIFY(!outcome->error.empty());
    }

    void downloadOne_data()
    {
        // Every failure row expects an empty result, with no error raised.
        QTest::addColumn<QString>("url"); // "-": no URL at all
        QTest::addColumn<std::optional<QByteArray>>("body");
        const QString base = m_server.baseUrl();
        const std::optional<QByteArray> none;
        QTest::newRow("200: the body") << base + "/first.jpg" << std::optional(QByteArray("first-bytes"));
        QTest::newRow("404: nothing") << base + "/missing.jpg" << none;
        QTest::newRow("500: nothing") << base + "/broken.jpg" << none;
        QTest::newRow("no URL: nothing") << "-" << none;
        QTest::newRow("malformed URL: nothing") << "http://" << none;
        QTest::newRow("not an address: nothing") << "foto sem endereço" << none;
        // The silent listener accepts the connection but never replies, so only the 300 ms limit
        // passed below ends the request.
        QTest::newRow("server that never answers: nothing")
            << QStringLiteral("http://127.0.0.1:%1/slow.jpg").arg(m_mute.serverPort()) << none;
    }
    void downloadOne()
    {
        QFETCH(QString, url);
        QFETCH(std::optional<QByteArray>, body);
        // "-" becomes an empty optional, so a call with no URL at all is tested.
        const std::optional<QString> given = url == "-" ? std::nullopt : std::optional(url);

        // getImagesFromString gets a 300 ms limit, which the row with the silent server depends
        // on.
        auto outcome = runTask(getImagesFromString(given, 300ms), 5000);
        QVERIFY(outcome->done);
        QVERIFY(outcome->error.empty());
        QCOMPARE(*outcome->value, body);
        // Only requests that reached the recording server are checked. Each must be a GET and
        // carry no Authorization header.
        for (const RecordedRequest& request : m_server.requests) {
            QCOMPARE(request.method, QByteArray("GET"));
            QVERIFY(!request.hasHeader("Authorization"));
        }
    }

    // Failed downloads are dropped, and the remaining bodies keep the order of the input URLs.
    void downloadList_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QList<QByteArray>>("bodies");
        QTest::newRow("second answers 404: first and third, in order")
            << QStringList{"/first.jpg", "/missing.jpg", "/third.jpg"}
            << QList<QByteArray>{"first-bytes", "third-bytes"};
        QTest::newRow("input order kept")
            << QStringList{"/third.jpg", "/first.jpg"} << QList<QByteArray>{"third-bytes", "first-bytes"};
        QTest::newRow("empty list") << QStringList{} << QList<QByteArray>{};
    }
    void downloadList()
    {
        QFETCH(QStringList, paths);
        QFETCH(QList<QByteArray>, bodies);
        QStringList urls;
        for (const QString& path : paths)
            urls << m_server.baseUrl() + path;

        auto outcome = runTask(getImagesFromList(urls));
        QVERIFY(outcome->done);
        QVERIFY(outcome->error.empty());
        QCOMPARE(*outcome->value, bodies);
        // The server sees as many requests as there are URLs, the 404 one included, and none for
        // an empty list.
        QCOMPARE(m_server.requests.size(), paths.size());
        for (const RecordedRequest& request : m_server.requests)
            QVERIFY(!request.hasHeader("Authorization"));
    }

private:
    RecordingServer m_server;
    QTcpServer m_mute; // accepts connections and never answers
    // Files written by pickPicture rows stay here until the whole test case ends, since the
    // directory lives as long as the test object.
    QTemporaryDir m_files;
};

// QTEST_GUILESS_MAIN provides the QCoreApplication event loop that the timers, sockets and
// coroutines here need.
QTEST_GUILESS_MAIN(TestPictures)
#include "test_pictures.moc"
