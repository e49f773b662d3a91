// Turning a camera photo into the text form the server keeps: a 12-megapixel
// JPEG read from disk, scaled to a fixed width, encoded as JPEG and Base64.
//
// The photo is VORAK_BENCH_PHOTO when that file exists, else a generated
// 4000 × 3000 photo-like JPEG (quality 90) written once to the temporary
// folder; its path is printed so other tools can be timed on the same file.

#include "helpers/picker_image.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <benchmark/benchmark.h>

#include <QCoroTask>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Smooth sky and ground gradients, soft shapes and sensor-like noise: close
// enough to a real photo for the entropy decoder, unlike a flat colour.
QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double hill = 0.55 + 0.08 * std::sin(u * 9.0) + 0.04 * std::sin(u * 31.0 + 1.3);
            double r, g, b;
            if (v < hill) {
                r = 90 + 100 * v;
                g = 140 + 80 * v;
                b = 230 - 40 * v;
            } else {
                const double leaf = 0.5 + 0.5 * std::sin(u * 300.0 + std::sin(v * 120.0) * 3.0);
                r = 70 + 50 * leaf;
                g = 100 + 70 * leaf;
                b = 40 + 20 * leaf;
            }
            const double dx = u - 0.7, dy = v - 0.25;
            if (dx * dx + dy * dy < 0.004) { // the sun
                r = 255;
                g = 240;
                b = 200;
            }
            seed = seed * 1664525u + 1013904223u;
            const int noise = int((seed >> 24) % 13) - 6;
            line[x] =
                qRgb(qBound(0, int(r) + noise, 255), qBound(0, int(g) + noise, 255), qBound(0, int(b) + noise, 255));
        }
    }
    return image;
}

QString cameraPhotoPath()
{
    const QString given = qEnvironmentVariable("VORAK_BENCH_PHOTO");
    if (!given.isEmpty() && QFile::exists(given))
        return given;
    const QString path = QDir::temp().filePath(QStringLiteral("vorak-camera-12mp.jpg"));
    if (!QFile::exists(path))
        photoLike(4000, 3000).save(path, "JPEG", 90);
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void cameraPhotoToText(benchmark::State& state)
{
    const QString path = cameraPhotoPath();
    const int width = int(state.range(0));
    const int quality = int(state.range(1));
    for (auto _ : state) {
        auto task = PickerImage::resizeImagesBase64(readAll(path), width, quality);
        std::optional<QString> text = QCoro::waitFor(task);
        if (!text) {
            state.SkipWithError("the photo was not encoded");
            break;
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetLabel(path.toStdString());
}

// A knife's four photos as the editor saves them. The encoding runs on the
// worker pool, so this thread's CPU time says little: read the real time.
void fourCameraPhotosToTexts(benchmark::State& state)
{
    const QByteArray photo = readAll(cameraPhotoPath());
    const QList<QByteArray> photos(4, photo);
    for (auto _ : state) {
        auto task = PickerImage::resizeImagesListBase64(photos);
        QStringList texts = QCoro::waitFor(task);
        if (texts.size() != 4) {
            state.SkipWithError("a photo was not encoded");
            break;
        }
        benchmark::DoNotOptimize(texts);
    }
}

// The same work with a full-size decode, for comparison with the reduced-scale decode.
void cameraPhotoFullDecode(benchmark::State& state)
{
    const QString path = cameraPhotoPath();
    const int width = int(state.range(0));
    const int quality = int(state.range(1));
    for (auto _ : state) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage full = reader.read();
        const int height = int(std::lround(double(full.height()) * width / full.width()));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        full.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(&buffer, "JPEG", quality);
        QString text = QString::fromLatin1(jpeg.toBase64());
        benchmark::DoNotOptimize(text);
    }
}

} // namespace

// Widths and qualities the screens use: photos, store banner, store logo.
BENCHMARK(cameraPhotoToText)
    ->Args({900, 70})
    ->Args({1200, 55})
    ->Args({512, 60})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(fourCameraPhotosToTexts)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(cameraPhotoFullDecode)->Args({900, 70})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("photo: %s\n", qPrintable(cameraPhotoPath()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
