#include "helpers/jpeg_nearest.h"

#include <QImageReader>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Corrupt-data warnings are not failures: libjpeg fills what it cannot read,
// as the image reader does.
void quiet(j_common_ptr) {}

// Only plain data crosses the setjmp below, so a jump out of libjpeg skips no destructor.
struct Rows
{
    const QByteArray* bytes;
    QSize target;
    uchar* out;       // target rows, 32 bits a pixel
    qsizetype stride; // bytes from one target row to the next
    std::vector<quint32>* row;
    std::vector<int>* columns;
};

// 0: decoded; 1: not taken (caller decodes another way).
int decodeRows(Rows rows)
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leave;
    errors.base.output_message = quiet;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return 1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(rows.bytes->constData()),
                 static_cast<unsigned long>(rows.bytes->size()));
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return 1;
    }
    // The image reader refuses pictures beyond its allocation limit; so does this path.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (limit > 0 && qint64(info.image_width) * info.image_height * 4 > limit) {
        jpeg_destroy_decompress(&info);
        return 1;
    }
    const int width = rows.target.width();
    const int height = rows.target.height();
    // 1/8, 2/8 and 4/8 run on SIMD and read less; anything between is slower than full size.
    info.scale_denom = 8;
    for (const unsigned int eighths : {1u, 2u, 4u, 8u}) {
        info.scale_num = eighths;
        jpeg_calc_output_dimensions(&info);
        if (int(info.output_width) >= width && int(info.output_height) >= height)
            break;
    }
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    const int sourceWidth = int(info.output_width);
    const int sourceHeight = int(info.output_height);
    rows.row->resize(size_t(sourceWidth));
    rows.columns->resize(size_t(width));
    // Each target pixel takes the source pixel under its centre.
    for (int x = 0; x < width; ++x)
        (*rows.columns)[size_t(x)] = int((2 * qint64(x) + 1) * sourceWidth / (2 * qint64(width)));
    int y = 0;
    while (info.output_scanline < info.output_height) {
        const int sourceY = int(info.output_scanline);
        JSAMPROW line = reinterpret_cast<JSAMPROW>(rows.row->data());
        jpeg_read_scanlines(&info, &line, 1);
        while (y < height && int((2 * qint64(y) + 1) * sourceHeight / (2 * qint64(height))) == sourceY) {
            auto* target = reinterpret_cast<quint32*>(rows.out + y * rows.stride);
            const quint32* source = rows.row->data();
            const int* columns = rows.columns->data();
            for (int x = 0; x < width; ++x)
                target[x] = source[columns[x]];
            ++y;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return y == height ? 0 : 1;
}

} // namespace

std::optional<QImage> decodeJpegNearest(const QByteArray& bytes, QSize target)
{
    if (!target.isValid() || target.isEmpty())
        return std::nullopt;
    QImage image(target, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    // One source row and the column map per worker thread, reused picture after picture.
    thread_local std::vector<quint32> row;
    thread_local std::vector<int> columns;
    const Rows rows{&bytes, target, image.bits(), image.bytesPerLine(), &row, &columns};
    if (decodeRows(rows) != 0)
        return std::nullopt;
    // Each 0xffRRGGBB pixel: libjpeg left the padding byte at 0xff.
    return image;
}
