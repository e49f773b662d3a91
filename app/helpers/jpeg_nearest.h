#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

// Decodes a JPEG straight to `target` by nearest neighbour, one stored row at
// a time: the full-size picture is never held, and libjpeg's SIMD paths do
// the work (its scaled IDCTs between 5/8 and 7/8 are plain C and slower than
// a full decode). `target` is in stored orientation; no EXIF turn is applied.
// Nothing when the bytes are not a JPEG this path takes (CMYK, damaged
// header, too large to allow): the caller then decodes them another way.
std::optional<QImage> decodeJpegNearest(const QByteArray& bytes, QSize target);
