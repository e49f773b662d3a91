#pragma once

#include <QByteArray>

// Compressed answers: JSON and PDF bodies go out gzipped to clients that
// accept it. Tiny bodies are not worth the header.
namespace ContentCoding {

inline constexpr qsizetype minimumBytes = 1024;

// Whether an Accept-Encoding value admits gzip ("gzip;q=0" refuses it).
bool acceptsGzip(const QByteArray& acceptEncoding);
// Whether answers of this content type are compressed.
bool compressible(const QByteArray& contentType);
// The gzip form (RFC 1952) of `bytes`.
QByteArray gzip(const QByteArray& bytes);

// Whether an If-None-Match value names `tag` (weak forms and "*" included).
bool tagMatches(const QByteArray& ifNoneMatch, const QByteArray& tag);

} // namespace ContentCoding
